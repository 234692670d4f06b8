// Splitting a delimited text into items, the box menu (layout, markers,
// wrap-around, hot letters, keypad digits) and the bar menu (fields,
// highlight, colours, wrap-around).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <vector>

#include "kit_fixture.h"
#include "pc/bios_keys.h"

namespace {

using kit_test::esc;
using kit_test::KitRig;
using support::extended_key;

// These are the byte sequences a caller's cursor keys arrive as. The tests queue them on the line,
// while the sysop's own cursor keys are pressed on the machine as extended keys.
const std::string up = esc + "[A";
const std::string down = esc + "[B";
const std::string right = esc + "[C";
const std::string left = esc + "[D";
const std::string home = esc + "[H";
// As input, ESC [ K stands for the End key here. The same bytes sent to an ANSI terminal would
// erase to the end of the line.
const std::string end = esc + "[K";

// Builds the ANSI cursor position sequence, row first and both counted from 1: at(5, 36) gives ESC
// [5;36H.
std::string at(int row, int col) { return esc + "[" + std::to_string(row) + ";" + std::to_string(col) + "H"; }
// n must not be negative, because the cast to size_t would turn it into a huge length.
std::string repeated(int n, char c) { return std::string(static_cast<size_t>(n), c); }

// ------------------------------------------------------------ splitting

TEST(SplitItems, GivenDelimitedTextsWhenSplittingThenEveryTextBetweenDelimitersIsAnItem) {
  // A delimiter at either end yields an empty item there, so ";" gives two empty items, but an
  // empty text gives no item at all rather than one empty item.
  const struct {
    std::string text;
    std::string delimiter;
    std::vector<std::string> items;
  } cases[] = {
      {"a;b;", ";", {"a", "b", ""}},
      {"", ";", {}},
      {"abc", ";", {"abc"}},
      {"a;;b", ";", {"a", "", "b"}},
      {";", ";", {"", ""}},
      {";x", ";", {"", "x"}},
      {"Yes;No;Maybe", ";", {"Yes", "No", "Maybe"}},
      {"a,b;c", ",", {"a", "b;c"}},
      {"a::b:c", "::", {"a", "b:c"}},  // a longer delimiter is matched whole
      {"a;b", "", {"a;b"}},             // an empty one matches nowhere
      {"", "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("\"" + c.text + "\" by \"" + c.delimiter + "\"");
    // Ten slots are more than the longest case needs, so the count is not cut short by the array
    // here; the next test covers that limit.
    std::array<std::string, 10> items;
    // The filler differs from an empty string, so a slot that received an empty item can be told
    // from one that was not written.
    items.fill("untouched");
    int16_t count = -1;
    hatchtpl::split_items(c.text, items, count, c.delimiter);
    // This has to stop the test on a mismatch, since the next line uses count as an offset into
    // the array and a wrong value could run past its end.
    ASSERT_EQ(count, static_cast<int16_t>(c.items.size()));
    EXPECT_EQ(std::vector<std::string>(items.begin(), items.begin() + count), c.items);
    for (size_t i = c.items.size(); i < items.size(); ++i) EXPECT_EQ(items[i], "untouched");
  }
}

TEST(SplitItems, GivenMoreItemsThanTheArrayHoldsThenOnlyTheArrayIsWrittenAndCountSaysHowMany) {
  std::array<std::string, 5> storage;
  storage.fill("outside");
  // The span covers slots 1 to 3 of the five, so a write before or after it would show up in slot
  // 0 or slot 4.
  const std::span<std::string> middle(storage.data() + 1, 3);
  int16_t count = 0;
  hatchtpl::split_items("a;b;c;d;e", middle, count, ";");
  // The text has five items, but count reports the three that were stored, not the five that were
  // found.
  EXPECT_EQ(count, 3);
  EXPECT_EQ(storage, (std::array<std::string, 5> {"outside", "a", "b", "c", "outside"}));

  // A span without elements leaves no room for any item. count still holds 3 from the call above,
  // so the 0 shows that it is set even then.
  hatchtpl::split_items("a;b", std::span<std::string>(), count, ";");
  EXPECT_EQ(count, 0);
}

// ------------------------------------------------------------ the box menu

// An ANSI call; the box starts at row 5.
void start_call(KitRig& rig) {
  rig.start("1", "1");
  // Drops what starting the call sent, so that the checks on the sent bytes see the menu's output
  // and nothing older.
  rig.forget_output();
}

// A screen attribute is background * 16 + foreground, so 7 on 1 reads back as 0x17 and the hot
// colour 14 on 1 as 0x1E.
constexpr int16_t menu_fg = 7, menu_hot = 14, menu_bg = 1, menu_top = 5;

// Runs a box menu with the shared title, colours and top row, and returns the choice. Keys must be
// queued beforehand, because the menu reads them before it returns.
int16_t run_box(KitRig& rig, const std::vector<std::string>& items, int16_t count = -1, int16_t style = 0,
                int16_t shadow = 0) {
  // A negative count is taken to mean the length of the list, so this helper cannot pass a
  // negative count on to the menu; the test for that case calls box_menu itself.
  if (count < 0) count = static_cast<int16_t>(items.size());
  int16_t selected = -1;
  rig.kit.box_menu("Menu", items, count, selected, menu_fg, menu_hot, menu_bg, menu_top, style, shadow);
  return selected;
}

// The widest item has w = 6, so left = (80 - 6) / 2 = 37 and right = 37 + 6 = 43. The box spans
// columns 34 to 47, the markers stand at 36 and 45, and item texts start at 38. Row 5 holds the
// title, 6 and 10 are blank, 7 to 9 hold the items and 11 is the bottom.
TEST(BoxMenu, GivenItemsOfFourSixAndFiveAtRowFiveThenTheBoxItemsAndMarkersStandWhereComputed) {
  KitRig rig;
  start_call(rig);
  // A colour unlike any the menu uses, so that the end of the test can tell whether the menu put
  // the earlier colour back.
  rig.kit.set_text_colour(2, 0);
  rig.forget_output();
  rig.line.queue_input("\r");
  EXPECT_EQ(run_box(rig, {"Four", "Sixsix", "Fives"}), 1);

  // Columns count from 1 and substr from 0, so column 34 is offset 33; the 14 characters are the
  // whole width of the box.
  const auto cols_34_to_47 = [&](int row) { return rig.machine.row_text(row).substr(33, 14); };
  const std::string v = "\xB3";
  EXPECT_EQ(cols_34_to_47(5), "\xDA\xC4Menu" + repeated(7, '\xC4') + "\xBF");
  EXPECT_EQ(cols_34_to_47(6), v + repeated(12, ' ') + v);
  EXPECT_EQ(cols_34_to_47(7), v + " > Four   < " + v);
  EXPECT_EQ(cols_34_to_47(8), v + "   Sixsix   " + v);
  EXPECT_EQ(cols_34_to_47(9), v + "   Fives    " + v);
  EXPECT_EQ(cols_34_to_47(10), v + repeated(12, ' ') + v);
  EXPECT_EQ(cols_34_to_47(11), "\xC0" + repeated(12, '\xC4') + "\xD9");
  // With shadow 0 the row under the box stays blank.
  EXPECT_EQ(rig.machine.row_text(12).substr(33, 14), repeated(14, ' '));

  EXPECT_EQ(rig.machine.attribute_at(6, 35), 0x17);
  EXPECT_EQ(rig.machine.attribute_at(7, 38), 0x1E);  // the hot letter
  EXPECT_EQ(rig.machine.attribute_at(7, 39), 0x17);
  EXPECT_EQ(rig.machine.attribute_at(8, 38), 0x1E);
  EXPECT_EQ(rig.machine.attribute_at(7, 36), 0x17);  // the markers in fg on bg
  EXPECT_EQ(rig.machine.attribute_at(7, 45), 0x17);

  const std::string& sent = rig.line.sent;
  EXPECT_NE(sent.find(at(5, 36) + "Menu"), std::string::npos);
  EXPECT_NE(sent.find(at(6, 35) + repeated(12, ' ')), std::string::npos);
  // Leaving the bright hot letter takes ESC [0m, which also drops the background, so foreground
  // and background are both sent again before the rest of the item. The row adds up to 3 blanks +
  // F + "our" + 5 blanks = 12 columns.
  EXPECT_NE(sent.find(at(7, 35) + "   " + esc + "[1m" + esc + "[33mF" + esc + "[0m" + esc + "[37m" + esc +
                      "[44mour     "),
            std::string::npos);
  EXPECT_NE(sent.find(at(10, 35) + repeated(12, ' ')), std::string::npos);
  // The markers, the cursor left on the "<", then the colour from before.
  const std::string tail = at(6, 36) + " " + at(6, 45) + " " + at(7, 36) + ">" + at(7, 45) + "<" + esc + "[D" +
                           esc + "[32m" + esc + "[40m";
  // Without this check a short output would make the unsigned subtraction below wrap around, and
  // substr would throw instead of the test failing clearly. The tail itself starts by blanking the
  // marker places on row 6, one row above item 1.
  ASSERT_GE(sent.size(), tail.size());
  EXPECT_EQ(sent.substr(sent.size() - tail.size()), tail);
  // Attribute 2 is colour 2 on background 0, as set before the menu ran.
  EXPECT_EQ(rig.local().current_attribute, 2);
  EXPECT_EQ(rig.local().cursor_row, 7);
  // Printing "<" at column 45 moves the cursor to 46, and the cursor-left sequence brings it back
  // to 45.
  EXPECT_EQ(rig.local().cursor_col, 45);
}

TEST(BoxMenu, GivenABoxStyleAndAShadowThenTheyReachTheBox) {
  KitRig rig;
  start_call(rig);
  rig.line.queue_input("\r");
  run_box(rig, {"Four", "Sixsix", "Fives"}, -1, 4, 1);
  // Style 4 draws the double-line corners of code page 437, where style 0 draws single-line ones.
  EXPECT_EQ(rig.machine.char_at(5, 34), '\xC9');
  EXPECT_EQ(rig.machine.char_at(11, 47), '\xBC');
  // The box ends at column 47, so column 48 on the second box row is the first cell of the shadow:
  // a solid block in colour 8 on 0.
  EXPECT_EQ(rig.machine.char_at(6, 48), '\xDB');
  EXPECT_EQ(rig.machine.attribute_at(6, 48), 0x08);
  EXPECT_EQ(rig.machine.row_text(7).substr(35, 10), "> Four   <");
}

TEST(BoxMenu, GivenAnAsciiCallThenNoBoxOrColourGoesOutButTheMarkersStillEndWithTheCursorLeftSequence) {
  KitRig rig;
  // The second argument "0" makes this an ASCII call. Down moves the markers once, so they are
  // drawn for item 1 and again for item 2.
  rig.start("1", "0");
  rig.line.queue_input(down + "\r");
  EXPECT_EQ(run_box(rig, {"Four", "Sixsix", "Fives"}), 2);
  const std::string& sent = rig.line.sent;
  // A failure prints the character's code; the step through unsigned char shows it as 0 to 255
  // instead of a negative number.
  for (char box_char : {'\xDA', '\xC4', '\xBF', '\xB3', '\xC0', '\xD9'})
    EXPECT_EQ(sent.find(box_char), std::string::npos) << static_cast<int>(static_cast<unsigned char>(box_char));
  // The only sequences are the two cursor-left moves after the "<" markers.
  EXPECT_EQ(std::count(sent.begin(), sent.end(), '\x1b'), 2);
  const std::string back = "<" + esc + "[D";
  const size_t first = sent.find(back);
  ASSERT_NE(first, std::string::npos);
  // The search resumes one past the first match, so it takes a second marker with its own
  // cursor-left to satisfy it.
  EXPECT_NE(sent.find(back, first + 1), std::string::npos);
  EXPECT_EQ(sent.substr(sent.size() - back.size()), back);
  EXPECT_NE(sent.find("Menu"), std::string::npos);
  EXPECT_NE(sent.find("   Sixsix   "), std::string::npos);
}

// Where the markers stand: the item whose row holds ">" and "<"; 0 for none.
int marker_item(KitRig& rig, const std::vector<std::string>& items) {
  size_t w = 0;
  for (const auto& item : items) w = std::max(w, item.size());
  // Repeats the layout sum of the menu. For "Apple", "banana" and "Cherry" w is 6, so left is 37,
  // right is 43, and the markers are looked for in columns 36 and 45.
  const int left_col = (80 - static_cast<int>(w)) / 2;
  const int right_col = left_col + static_cast<int>(w);
  int found = 0;
  for (int i = 1; i <= static_cast<int>(items.size()); ++i) {
    // The title row and a blank row come first, so with the top at 5 item 1 stands on row 7.
    const int row = menu_top + i + 1;
    const bool left_marker = rig.machine.char_at(row, left_col - 1) == '>';
    const bool right_marker = rig.machine.char_at(row, right_col + 2) == '<';
    // Both markers or neither must be on a row; half a pair means that a move did not clear or
    // draw completely.
    EXPECT_EQ(left_marker, right_marker) << "row " << row;
    if (left_marker) {
      EXPECT_EQ(found, 0) << "a second marker at row " << row;
      found = i;
    }
  }
  return found;
}

TEST(BoxMenu, GivenKeysWhenChoosingThenMovesWrapAroundAndHotLettersChooseAtOnce) {
  // selected and markers_at differ where a hot letter chooses an item without moving the markers.
  // A digit can be both: "1" first acts as End and moves the markers to item 3, then chooses "1
  // One" as its hot letter. If two items share a letter, the earlier one is chosen wherever the
  // markers stand.
  const struct {
    const char* what;
    std::vector<std::string> items;
    std::string typed;
    int16_t selected;
    int markers_at;
  } cases[] = {
      {"Enter at once", {"Apple", "banana", "Cherry"}, "\r", 1, 1},
      {"Up on item 1 selects the last", {"Apple", "banana", "Cherry"}, up + "\r", 3, 3},
      {"Down twice", {"Apple", "banana", "Cherry"}, down + down + "\r", 3, 3},
      {"Down past the last selects the first", {"Apple", "banana", "Cherry"}, down + down + down + "\r", 1, 1},
      {"End then Down selects item 1 again", {"Apple", "banana", "Cherry"}, end + down + "\r", 1, 1},
      {"Home", {"Apple", "banana", "Cherry"}, down + down + home + "\r", 1, 1},
      {"keypad 2, 2 and 8", {"Apple", "banana", "Cherry"}, "228\r", 2, 2},
      {"keypad 8 on item 1", {"Apple", "banana", "Cherry"}, "8\r", 3, 3},
      {"keypad 1", {"Apple", "banana", "Cherry"}, "1\r", 3, 3},
      {"keypad 7", {"Apple", "banana", "Cherry"}, "27\r", 1, 1},
      {"a hot letter chooses at once, the markers stay", {"Apple", "banana", "Cherry"}, "C", 3, 1},
      {"a hot letter after a move", {"Apple", "banana", "Cherry"}, down + "b", 2, 2},
      {"a small hot letter", {"Apple", "banana", "Cherry"}, "b", 2, 1},
      {"hot letters match in case", {"Apple", "banana", "Cherry"}, "caB\r", 1, 1},
      {"other keys do nothing", {"Apple", "banana", "Cherry"}, "x5" + esc + "[Z" + left + right + "\r", 1, 1},
      {"a digit item: 1 is also End, the markers moved there stay", {"1 One", "2 Two", "3 Three"}, "1", 1, 3},
      {"a digit item: 2 is also Down", {"1 One", "2 Two", "3 Three"}, "2", 2, 2},
      {"a digit item that is no movement key", {"1 One", "2 Two", "3 Three"}, "3", 3, 1},
      {"the first of two items with one letter", {"Apple", "Avocado", "Berry"}, down + down + "A", 1, 3},
      {"a single item", {"Only"}, down + up + "\r", 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    KitRig rig;
    start_call(rig);
    rig.line.queue_input(c.typed);
    EXPECT_EQ(run_box(rig, c.items), c.selected);
    EXPECT_EQ(marker_item(rig, c.items), c.markers_at);
    // Nothing may be left on the line: the menu has read each typed key and returned on the last
    // one.
    EXPECT_EQ(rig.line.waiting(), "");
  }
}

TEST(BoxMenu, GivenLocalCursorKeysThenTheyMoveTheSelectionAsTheCallersDo) {
  KitRig rig;
  start_call(rig);
  // Up from item 1 wraps to 3, the second Up goes to 2, F1 changes nothing, and Enter chooses 2.
  rig.machine.press(extended_key(pc::scan::up));
  rig.machine.press(extended_key(pc::scan::up));
  rig.machine.press(extended_key(pc::scan::f1));
  rig.machine.type("\r");
  EXPECT_EQ(run_box(rig, {"Apple", "banana", "Cherry"}), 2);
  EXPECT_EQ(marker_item(rig, {"Apple", "banana", "Cherry"}), 2);
}

TEST(BoxMenu, GivenACountBeyondTheArrayThenOnlyTheArraysItemsAreShownAndChosen) {
  KitRig rig;
  start_call(rig);
  // Up from item 1 must wrap to item 2. If the wrap used the given count of 5, it would land on an
  // item that does not exist.
  rig.line.queue_input(up + "\r");
  const std::vector<std::string> items {"One", "Two"};
  EXPECT_EQ(run_box(rig, items, 5), 2);
  // w = 3, left = 38, right = 41: the box spans columns 35 to 45, rows 5 to 10.
  EXPECT_EQ(rig.machine.char_at(10, 35), '\xC0');
  // Two items put the bottom edge on row 5 + 2 + 3 = 10; five would have put it on row 13.
  EXPECT_EQ(rig.machine.char_at(10, 45), '\xD9');
  EXPECT_EQ(rig.machine.row_text(8).substr(36, 8), "> Two < ");
}

TEST(BoxMenu, GivenNoItemThenNothingIsDrawnOrReadAndNothingIsChosen) {
  const struct {
    const char* what;
    std::vector<std::string> items;
    int16_t count;
  } cases[] = {{"a count of 0", {"One"}, 0}, {"a negative count", {"One"}, -3}, {"an empty array", {}, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    KitRig rig;
    start_call(rig);
    rig.line.queue_input("\r");
    // A starting value other than 0 shows that the menu sets selected even when it has nothing to
    // offer.
    int16_t selected = 7;
    // Called directly because run_box would replace the count of -3 by the length of the list.
    rig.kit.box_menu("Menu", c.items, c.count, selected, 7, 14, 1, 5, 0, 0);
    EXPECT_EQ(selected, 0);
    EXPECT_EQ(rig.line.sent, "");
    // The Enter is still waiting, so the menu returned without reading a key that belongs to
    // whatever comes next.
    EXPECT_EQ(rig.line.waiting(), "\r");
  }
}

// ------------------------------------------------------------ the bar menu

// An ANSI call with the cursor on row 4, column 10.
void start_at_row_4_column_10(KitRig& rig) {
  rig.start("1", "1");
  rig.kit.move_cursor(4, 10);
  rig.forget_output();
}

const std::string bar_items = "Four;Sixsix;Tw";
// The column of "[" for each item; entry 0 is a filler so that item numbers index directly. A
// field is the item with two blanks on either side, followed by a separating blank: "Four" fills
// 10 to 17, the separator is 18, and the next field starts at 19 with its "[" at 20.
const int highlight_column[] = {0, 11, 20, 31};
const int item_length[] = {0, 4, 6, 2};

int16_t run_bar(KitRig& rig, const std::string& items, int16_t initial) {
  int16_t selected = -1;
  rig.kit.bar_menu(items, initial, selected);
  return selected;
}

TEST(BarMenu, GivenItemsOfFourSixAndTwoAtColumnTenThenFieldsAndHighlightsStandWhereComputed) {
  const struct {
    int16_t initial;
    std::string row;  // columns 10 to 36
  } cases[] = {
      {1, " [Four]    Sixsix     Tw   "},
      {2, "  Four    [Sixsix]    Tw   "},
      {3, "  Four     Sixsix    [Tw]  "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.initial);
    KitRig rig;
    start_at_row_4_column_10(rig);
    rig.line.queue_input("\r");
    const int16_t initial = c.initial;
    EXPECT_EQ(run_bar(rig, bar_items, initial), c.initial);
    EXPECT_EQ(initial, c.initial);
    // The 27 columns are the three fields with their separators: 4 + 5, 6 + 5 and 2 + 5.
    EXPECT_EQ(rig.machine.row_text(4).substr(9, 27), c.row);

    const int h = highlight_column[c.initial];
    // For item 2 this is 20 + 6 + 1 = 27, the column of "]"; the cursor then rests on 28.
    const int close = h + item_length[c.initial] + 1;
    EXPECT_EQ(rig.machine.attribute_at(4, h), 0x1E);      // "["
    EXPECT_EQ(rig.machine.attribute_at(4, h + 1), 0x1F);  // the item
    EXPECT_EQ(rig.machine.attribute_at(4, close), 0x1E);  // "]"
    EXPECT_EQ(rig.local().cursor_row, 4);
    EXPECT_EQ(rig.local().cursor_col, close + 1);
    // The colour of the closing "]" stays in force. Unlike the box menu, the bar menu does not
    // return to the colour from before.
    EXPECT_EQ(rig.local().current_attribute, 0x1E);  // left at 14 on 1
  }
}

TEST(BarMenu, GivenTheDrawnBarThenFieldsAndTheBlanksBetweenThemHaveTheirColours) {
  KitRig rig;
  start_at_row_4_column_10(rig);
  rig.line.queue_input("\r");
  // Item 2 is the highlighted one, so the columns listed below belong to plain fields or lie
  // outside the brackets of field 2.
  run_bar(rig, bar_items, 2);
  for (int col : {10, 11, 12, 15, 16, 17, 19, 30, 31, 32, 33, 34, 35})
    EXPECT_EQ(rig.machine.attribute_at(4, col), 0x17) << col;
  // The separators keep the colour the call had before the menu, 7 on 0.
  for (int col : {18, 29, 36}) EXPECT_EQ(rig.machine.attribute_at(4, col), 0x07) << col;
}

TEST(BarMenu, GivenKeysWhenChoosingThenTheSelectionMovesAndWrapsAround) {
  // The arrows Up and Down act like Left and Right, but the digits 8 and 2, which move in the box
  // menu, do nothing here. An initial outside the list is brought to the nearest end: 0 becomes 1
  // and 9 becomes 3.
  const struct {
    const char* what;
    int16_t initial;
    std::string typed;
    int16_t selected;
  } cases[] = {
      {"Right on the third selects the first", 3, right + "\r", 1},
      {"a blank moves to the next", 1, " \r", 2},
      {"keypad 6", 1, "6\r", 2},
      {"Down", 2, down + "\r", 3},
      {"Left on the first selects the last", 1, left + "\r", 3},
      {"keypad 4", 2, "4\r", 1},
      {"Up", 1, up + "\r", 3},
      {"Home", 3, home + "\r", 1},
      {"keypad 7", 2, "7\r", 1},
      {"End", 1, end + "\r", 3},
      {"keypad 1", 1, "1\r", 3},
      {"other keys do nothing", 2, "x82" + esc + "[Z\r", 2},
      {"an initial below 1 starts at the first", 0, "\r", 1},
      {"an initial past the last starts at the last", 9, "\r", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    KitRig rig;
    start_at_row_4_column_10(rig);
    rig.line.queue_input(c.typed);
    EXPECT_EQ(run_bar(rig, bar_items, c.initial), c.selected);
    // Only the chosen item is highlighted; the others have their plain look.
    for (int k = 1; k <= 3; ++k) {
      const int h = highlight_column[k];
      // Leaving an item must overwrite its brackets with blanks and restore its colour, so the
      // items passed on the way are checked as well as the chosen one.
      const bool chosen = k == c.selected;
      EXPECT_EQ(rig.machine.char_at(4, h), chosen ? '[' : ' ') << "item " << k;
      EXPECT_EQ(rig.machine.char_at(4, h + item_length[k] + 1), chosen ? ']' : ' ') << "item " << k;
      EXPECT_EQ(rig.machine.attribute_at(4, h + 1), chosen ? 0x1F : 0x17) << "item " << k;
    }
    EXPECT_EQ(rig.line.waiting(), "");
  }
}

TEST(BarMenu, GivenTwoItemsWhenMovingOnceThenTheCallerGetsExactlyTheseBytes) {
  KitRig rig;
  rig.start("1", "1");
  rig.kit.move_cursor(2, 1);
  // The expected bytes start from 7 on 0. As the foreground already is 7, drawing the first field
  // needs just the background sequence; another starting colour would change the bytes.
  ASSERT_EQ(rig.local().current_attribute, 7);
  rig.forget_output();
  rig.line.queue_input(right + "\r");
  EXPECT_EQ(run_bar(rig, "A;Bc", 1), 2);
  const std::string drawn = esc + "[44m" + "  A  " + esc + "[40m" + " " + esc + "[44m" + "  Bc  " + esc + "[40m" +
                            " " + esc + "[1m" + esc + "[37m" + esc + "[44m";
  // Bright is still on from the end of the drawing, so switching between the bracket colour 14 and
  // the text colour 15 takes only a foreground sequence.
  const std::string first = at(2, 2) + esc + "[33m" + "[" + esc + "[37m" + "A" + esc + "[33m" + "]";
  // Going from bright back to 7 needs the full reset, after which both colours are sent again; " A
  // " then covers the old brackets.
  const std::string plain_again = esc + "[0m" + esc + "[37m" + esc + "[44m" + at(2, 2) + " A ";
  // Field "A" takes columns 1 to 5 and its separator 6, so the second field starts at 7 and its
  // "[" stands at 8.
  const std::string second = at(2, 8) + esc + "[1m" + esc + "[33m" + "[" + esc + "[37m" + "Bc" + esc + "[33m" + "]";
  EXPECT_EQ(rig.line.sent, drawn + first + plain_again + second);
  EXPECT_EQ(rig.machine.row_text(2).substr(0, 12), "  A    [Bc] ");
}

TEST(BarMenu, GivenLocalCursorKeysThenTheyMoveTheSelectionAsTheCallersDo) {
  KitRig rig;
  start_at_row_4_column_10(rig);
  // Left from item 1 wraps to 3, the next Left goes to 2, Page Up is ignored, and Enter chooses 2.
  rig.machine.press(extended_key(pc::scan::left));
  rig.machine.press(extended_key(pc::scan::left));
  rig.machine.press(extended_key(pc::scan::page_up));
  rig.machine.type("\r");
  EXPECT_EQ(run_bar(rig, bar_items, 1), 2);
}

TEST(BarMenu, GivenMoreThanTenItemsThenTheFirstTenMakeTheBar) {
  KitRig rig;
  rig.start("1", "1");
  rig.kit.move_cursor(2, 1);
  rig.forget_output();
  // End goes to item 10, Right wraps to 1 and End returns to 10, so both keys treat the tenth item
  // as the last.
  rig.line.queue_input(end + right + end + "\r");
  EXPECT_EQ(run_bar(rig, "a;b;c;d;e;f;g;h;i;j;k;l", 1), 10);
  const std::string row = rig.machine.row_text(2);
  EXPECT_NE(row.find("[j]"), std::string::npos);
  // Twelve one-letter items would need 12 * 6 = 72 columns and still fit on the row, so the
  // missing letters come from the limit of ten, not from the screen edge.
  EXPECT_EQ(row.find('k'), std::string::npos);
  EXPECT_EQ(row.find('l'), std::string::npos);
}

TEST(BarMenu, GivenAnEmptyItemTextThenNothingIsDrawnOrReadAndNothingIsChosen) {
  KitRig rig;
  start_at_row_4_column_10(rig);
  rig.line.queue_input("\r");
  // An empty text splits into no items. run_bar starts from -1, so the 0 was set by the menu.
  EXPECT_EQ(run_bar(rig, "", 1), 0);
  EXPECT_EQ(rig.line.sent, "");
  EXPECT_EQ(rig.line.waiting(), "\r");
}

}  // namespace
