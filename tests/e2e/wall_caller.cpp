/*
 * Drives a call from the caller's end by waiting for a prompt, comparing screen cells and typing
 * the answer. Reading and posting start with the menu waiting for a key and return before it is
 * checked again, so `see_menu` belongs between them. A failed wait ends only the step it is in,
 * and the caller has to check for that.
 */
#include "wall_caller.h"

#include <gtest/gtest.h>

namespace e2e {
namespace {

constexpr int option_indent = 27;
constexpr int name_column = 21;
constexpr int message_column = 3;
constexpr int first_message_row = 4;
constexpr int continue_row = 21;
constexpr int last_row = 25;
// The message field is painted blank and the cursor sent back over it.
const std::string line_field_painted = "\x1b[75D";
const std::string first_art_glyph = "\u2584";  // the sample art's top edge

// Columns count from 1, so text starting in column 21 has 20 spaces before it.
std::string centred_row(const std::string& text) {
  return full_row(std::string(static_cast<size_t>(centred_column(text) - 1), ' ') + text);
}

// The 27 spaces put the opening bracket in column 28 and the key in column 29.
std::string option_row(const std::string& key, const std::string& rest) {
  return full_row(std::string(option_indent, ' ') + "(" + key + ")" + rest);
}

}  // namespace

void see_title(WatchedTerminal& screen) {
  ASSERT_TRUE(screen.wait_for(title_text)) << screen.recent();
  EXPECT_EQ(screen.row(11), centred_row(title_text));
}

void expect_menu_rows(const WatchedTerminal& screen, const std::string& bbs_name) {
  EXPECT_EQ(screen.row(1), centred_row(menu_header));
  EXPECT_EQ(screen.row(2), full_row(""));
  EXPECT_EQ(screen.row(3), option_row("R", "ead The Wallscrawl"));
  EXPECT_EQ(screen.row(4), option_row("P", "ost A Message"));
  EXPECT_EQ(screen.row(5), option_row("Q", "uit To " + bbs_name));
  EXPECT_EQ(screen.row(6), full_row(""));
  EXPECT_EQ(screen.row(7), centred_row(menu_prompt));
}

// The blank rows below the prompt matter: art or message text left from an earlier screen fails
// here.
void see_menu(WatchedTerminal& screen, const std::string& bbs_name) {
  ASSERT_TRUE(screen.wait_for(menu_prompt)) << screen.recent();
  expect_menu_rows(screen, bbs_name);
  for (int row = 8; row <= last_row; ++row) EXPECT_EQ(screen.row(row), full_row("")) << "row " << row;
}

void read_wall(WatchedTerminal& screen, const std::string& name, const std::vector<std::string>& lines) {
  screen.type("r\r");
  ASSERT_TRUE(screen.wait_for(continue_prompt)) << screen.recent();
  EXPECT_EQ(screen.row(1), full_row(art_header));
  EXPECT_EQ(screen.cells(3, 1, 1), first_art_glyph);
  // 20 spaces and one more put the name's first letter in column 22; the rest of the row must be
  // blank.
  EXPECT_EQ(screen.row(2), full_row(std::string(name_column - 1, ' ') + " " + name));
  // The first line is expected on row 4. The width is the line's byte count, so the lines must be
  // plain ASCII, and cells after the text go unchecked.
  for (size_t i = 0; i < lines.size(); ++i)
    EXPECT_EQ(screen.cells(first_message_row + static_cast<int>(i), message_column, lines[i].size()), lines[i])
        << "message row " << i + 1;
  EXPECT_EQ(screen.cells(continue_row, centred_column(continue_prompt), continue_prompt.size()), continue_prompt);
  screen.type(" ");  // any key, not only Enter
}

void post_message(WatchedTerminal& screen, const Post& post, const std::string& enter) {
  screen.type("p" + enter);
  ASSERT_TRUE(screen.wait_for(name_prompt)) << screen.recent();
  screen.type(post.name + enter);
  ASSERT_TRUE(screen.wait_for(message_prompt)) << screen.recent();
  EXPECT_EQ(screen.row(1), full_row(name_prompt + post.name));
  // Each line is typed only after its field is painted. Three lines take four waits, the last for
  // the blank line, and an empty string among the lines would end the post early.
  for (const std::string& line : post.lines) {
    ASSERT_TRUE(screen.wait_for(line_field_painted)) << screen.recent();
    screen.type(line + enter);
  }
  ASSERT_TRUE(screen.wait_for(line_field_painted)) << screen.recent();
  screen.type(enter);
}

// The typed lines are also the rows expected back, so a line that the wall splits at a comma does
// not fit here.
void post_and_read_back(WatchedTerminal& screen, const std::string& bbs_name, const Post& post) {
  ASSERT_NO_FATAL_FAILURE(post_message(screen, post));
  ASSERT_NO_FATAL_FAILURE(see_menu(screen, bbs_name));
  ASSERT_NO_FATAL_FAILURE(read_wall(screen, post.name, post.lines));
  ASSERT_NO_FATAL_FAILURE(see_menu(screen, bbs_name));
}

}  // namespace e2e
