// The nine doors' content against the layout each door is drawn to: handle
// lengths and places, each page's end key, rules and title, its body rows by
// kind, where they begin and how wide they run, and the shape of every row.
// The expected numbers are written out here, not worked out from the content.
#include "literature/content.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace {

using literature::LiteratureContent;
using literature::VersePage;

constexpr uint8_t esc = 27;
constexpr uint8_t enter = 13;
constexpr size_t screen_columns = 80;
// The most rows a page may take, its rules and title included.
constexpr size_t screen_rows_without_scrolling = 28;
const std::string blank_row = "  ";

// What one page must measure. The tables fill it by position, so the order of the fields matters.
struct PageLayout {
  uint8_t end_key;
  int top_rule_length;
  int closing_rule_length;
  size_t title_row_length;  // two blanks and the title
  size_t verse_rows;
  size_t blank_rows;
  size_t credit_rows;
  size_t first_column;  // of the body rows that start furthest left
  size_t widest_row;    // leading blanks included
};

// Holds functions rather than finished contents, so each test builds the content it checks.
struct DoorLayout {
  const char* name;
  LiteratureContent (*content)();
  size_t header_handle_length;
  int handle_indent;
  LiteratureContent (*sign_off_handle_from)();  // the door whose header handle signs off
  std::vector<PageLayout> pages;
};

// Failure lines name the door rather than dump the record.
void PrintTo(const DoorLayout& door, std::ostream* out) { *out << door.name; }

const std::vector<DoorLayout>& door_layouts() {
  using namespace literature;
  // Read QUILLA01's page as: closed by Esc, top rule 79, closing rule 80, title row 29, then 21
  // verse rows, 1 blank and 1 credit, starting in column 3 and at most 79 wide. Its 23 body rows
  // and 4 others make 27. QUILLA04 and QUILLA06 have 24 body rows and reach the limit of 28
  // exactly.
  static const std::vector<DoorLayout> layouts = {
      {"QUILLA01", quilla01_content, 8, 33, quilla01_content, {{esc, 79, 80, 29, 21, 1, 1, 3, 79}}},
      {"QUILLA02", quilla02_content, 6, 35, quilla02_content,
       {{enter, 62, 62, 23, 14, 7, 0, 3, 60}, {esc, 62, 62, 23, 6, 7, 0, 3, 57}}},
      {"QUILLA03", quilla03_content, 8, 33, quilla03_content, {{esc, 79, 80, 18, 12, 1, 1, 1, 80}}},
      {"QUILLA04", quilla04_content, 11, 32, quilla04_content, {{esc, 48, 48, 14, 24, 0, 0, 3, 36}}},
      {"QUILLA05", quilla05_content, 8, 33, quilla05_content, {{esc, 48, 48, 26, 23, 0, 0, 3, 52}}},
      {"QUILLA06", quilla06_content, 11, 32, quilla06_content, {{esc, 48, 48, 16, 24, 0, 0, 3, 34}}},
      {"QUILLA07", quilla07_content, 20, 28, quilla01_content, {{esc, 79, 80, 7, 16, 0, 0, 3, 49}}},
      {"QUILLA08", quilla08_content, 6, 35, quilla08_content, {{esc, 63, 63, 10, 10, 5, 0, 3, 66}}},
      {"QUILLA09", quilla09_content, 6, 35, quilla09_content, {{esc, 56, 56, 10, 9, 4, 0, 3, 53}}},
  };
  return layouts;
}

// A row of nothing but blanks counts its whole length, so "  " gives 2 and an empty row 0;
// blanks_only relies on this.
size_t leading_blanks(const std::string& row) {
  const size_t first = row.find_first_not_of(' ');
  return first == std::string::npos ? row.size() : first;
}

// True for an empty row as well, where both sides are 0.
bool blanks_only(const std::string& row) { return leading_blanks(row) == row.size(); }

// Only the last body row can be a credit, and its first non-blank must be a hyphen. A verse row
// that opens with a hyphen higher up stays a verse row.
bool is_credit(const VersePage& page, size_t index) {
  const std::string& row = page.body_rows[index];
  return index + 1 == page.body_rows.size() && !blanks_only(row) && row[leading_blanks(row)] == '-';
}

// The name a credit row gives: what follows its hyphen, blanks dropped.
std::string credited_name(const std::string& row) {
  // Expects a row whose first non-blank is the hyphen. With three blanks, a hyphen and a blank in
  // front, the search starts at index 4 and the name at 5. A hyphen with nothing after it gives an
  // empty name.
  const size_t after_hyphen = leading_blanks(row) + 1;
  const size_t name = row.find_first_not_of(' ', after_hyphen);
  return name == std::string::npos ? std::string() : row.substr(name);
}

std::string page_label(const DoorLayout& door, size_t page) {
  return std::string(door.name) + " page " + std::to_string(page + 1);
}

// A row as stored: printable ASCII only, no trailing blank, within the screen.
void expect_row_shape(const std::string& row, const std::string& where) {
  EXPECT_LE(row.size(), screen_columns) << where << " is wider than the screen: \"" << row << '"';
  // The empty test comes first because back() may not be called on an empty string.
  EXPECT_TRUE(row.empty() || row.back() != ' ') << where << " ends in a blank: \"" << row << '"';
  for (const char c : row) {
    // Plain char may be signed, which would turn bytes above 127 negative; the unsigned value
    // keeps the range test and the printed number right.
    const auto byte = static_cast<unsigned char>(c);
    EXPECT_TRUE(byte >= 32 && byte <= 126) << where << " holds byte " << static_cast<int>(byte);
  }
}

class DoorContent : public ::testing::TestWithParam<DoorLayout> {};

TEST_P(DoorContent, HeaderHandleHasItsLengthAndIndentAndTheSignOffItsHandle) {
  const DoorLayout& door = GetParam();
  const LiteratureContent content = door.content();
  EXPECT_EQ(content.header_handle.size(), door.header_handle_length) << door.name << ": header handle length";
  EXPECT_EQ(content.handle_indent, door.handle_indent) << door.name << ": handle indent";
  // The indent is stored apart from the handle, so a blank at its front would shift the handle
  // further than handle_indent says.
  EXPECT_EQ(leading_blanks(content.header_handle), 0U) << door.name << ": header handle begins with a blank";
  expect_row_shape(content.header_handle, std::string(door.name) + ": header handle");
  EXPECT_LE(static_cast<size_t>(content.handle_indent) + content.header_handle.size(), screen_columns)
      << door.name << ": header handle row";
  // Compared with the header handle of the door named in the table: the door itself, except that
  // QUILLA07 takes QUILLA01's.
  EXPECT_EQ(content.sign_off_handle, door.sign_off_handle_from().header_handle)
      << door.name << ": sign-off handle";
  // The 1 is the slash between handle and series name: an 8-character handle gives 8 + 1 + 13 = 22
  // columns.
  EXPECT_LE(content.sign_off_handle.size() + 1 + std::strlen(literature::series_name), screen_columns)
      << door.name << ": sign-off row";
}

TEST_P(DoorContent, PagesHaveTheirEndKeysRulesAndTitleRows) {
  const DoorLayout& door = GetParam();
  const LiteratureContent content = door.content();
  // An ASSERT, since the loop below indexes the content's pages by the table's count and would run
  // past the end if there were fewer.
  ASSERT_EQ(content.pages.size(), door.pages.size()) << door.name << ": number of pages";
  for (size_t p = 0; p < door.pages.size(); ++p) {
    const VersePage& page = content.pages[p];
    const PageLayout& expected = door.pages[p];
    const std::string where = page_label(door, p);
    EXPECT_EQ(page.end_key, expected.end_key) << where << ": end key";
    EXPECT_EQ(page.top_rule_length, expected.top_rule_length) << where << ": top rule length";
    EXPECT_EQ(page.closing_rule_length, expected.closing_rule_length) << where << ": closing rule length";
    EXPECT_EQ(page.title_row.size(), expected.title_row_length) << where << ": title row length";
    EXPECT_EQ(leading_blanks(page.title_row), 2U) << where << ": title row's two blanks in front";
    expect_row_shape(page.title_row, where + ": title row");
  }
}

TEST_P(DoorContent, BodyRowsCountByKindAsTheLayoutGives) {
  const DoorLayout& door = GetParam();
  const LiteratureContent content = door.content();
  ASSERT_EQ(content.pages.size(), door.pages.size()) << door.name << ": number of pages";
  for (size_t p = 0; p < door.pages.size(); ++p) {
    const VersePage& page = content.pages[p];
    const PageLayout& expected = door.pages[p];
    const std::string where = page_label(door, p);
    size_t verse = 0;
    size_t blank = 0;
    size_t credit = 0;
    for (size_t r = 0; r < page.body_rows.size(); ++r) {
      const std::string& row = page.body_rows[r];
      // Blank is tested before credit and verse takes the rest, so each row is counted exactly
      // once and the three counts add up to the number of body rows.
      if (blanks_only(row)) {
        EXPECT_EQ(row, blank_row) << where << ": body row " << r + 1 << " is a blank row but not two blanks";
        ++blank;
      } else if (is_credit(page, r)) {
        EXPECT_FALSE(credited_name(row).empty()) << where << ": credit row names no one";
        ++credit;
      } else {
        ++verse;
      }
    }
    EXPECT_EQ(verse, expected.verse_rows) << where << ": verse rows";
    EXPECT_EQ(blank, expected.blank_rows) << where << ": blank rows";
    EXPECT_EQ(credit, expected.credit_rows) << where << ": credit rows";
    // The 4 are the rule above the title, the title, the rule below it and the closing rule.
    EXPECT_LE(page.body_rows.size() + 4, screen_rows_without_scrolling)
        << where << ": rows with rules and title";
  }
}

TEST_P(DoorContent, BodyRowsBeginInTheirColumnAndRunToTheirWidestRow) {
  const DoorLayout& door = GetParam();
  const LiteratureContent content = door.content();
  ASSERT_EQ(content.pages.size(), door.pages.size()) << door.name << ": number of pages";
  for (size_t p = 0; p < door.pages.size(); ++p) {
    const VersePage& page = content.pages[p];
    const std::string where = page_label(door, p);
    // Starts at the screen width so that the first row with text lowers it. A page without such a
    // row would keep 80 and fail the column check with 81.
    size_t least_indent = screen_columns;
    size_t widest = 0;
    for (size_t r = 0; r < page.body_rows.size(); ++r) {
      const std::string& row = page.body_rows[r];
      // A blank row's two blanks are its whole text; every other row ends in a non-blank.
      if (row != blank_row) expect_row_shape(row, where + ": body row " + std::to_string(r + 1));
      widest = std::max(widest, row.size());
      if (!blanks_only(row)) least_indent = std::min(least_indent, leading_blanks(row));
    }
    // Indents count from 0 and columns from 1: two leading blanks mean column 3, and QUILLA03,
    // with none, begins in column 1.
    EXPECT_EQ(least_indent + 1, door.pages[p].first_column) << where << ": column the body rows begin in";
    EXPECT_EQ(widest, door.pages[p].widest_row) << where << ": widest body row";
    // The empty test must come first, because size() - 1 on an empty page would wrap round to a
    // huge index.
    if (!page.body_rows.empty() && is_credit(page, page.body_rows.size() - 1)) {
      // The credit has to start level with the body rows furthest left, not be indented beyond
      // them.
      EXPECT_EQ(leading_blanks(page.body_rows.back()), least_indent) << where << ": credit row indent";
    }
  }
}

// GoogleTest adds this to the test's name, which must be unique and made of letters, digits and
// underscores, so a door's name in the table has to keep to that.
std::string door_name(const ::testing::TestParamInfo<DoorLayout>& door) { return door.param.name; }

INSTANTIATE_TEST_SUITE_P(EveryDoor, DoorContent, ::testing::ValuesIn(door_layouts()), door_name);

TEST(SharedContent, DoorsByOneWriterCarryOneHeaderHandleAndTheOthersTheirOwn) {
  using namespace literature;
  const std::string handle01 = quilla01_content().header_handle;
  const std::string handle02 = quilla02_content().header_handle;
  const std::string handle04 = quilla04_content().header_handle;
  EXPECT_EQ(quilla03_content().header_handle, handle01) << "QUILLA03: header handle is QUILLA01's";
  EXPECT_EQ(quilla08_content().header_handle, handle02) << "QUILLA08: header handle is QUILLA02's";
  EXPECT_EQ(quilla09_content().header_handle, handle02) << "QUILLA09: header handle is QUILLA02's";
  EXPECT_EQ(quilla06_content().header_handle, handle04) << "QUILLA06: header handle is QUILLA04's";

  // One handle for each writer: 01 stands for 03 too, 02 for 08 and 09, and 04 for 06, while 05
  // and 07 stand alone.
  const std::vector<std::string> own = {handle01, handle02, handle04, quilla05_content().header_handle,
                                        quilla07_content().header_handle};
  for (size_t a = 0; a < own.size(); ++a) {
    // Starting b after a compares each pair once, ten pairs for five handles, and never a handle
    // with itself.
    for (size_t b = a + 1; b < own.size(); ++b) {
      EXPECT_NE(own[a], own[b]) << "header handles of different writers are the same: " << own[a];
    }
  }
}

TEST(SharedContent, Quilla07SignsOffUnderQuilla01sHeaderHandleNotItsOwn) {
  const LiteratureContent door07 = literature::quilla07_content();
  EXPECT_EQ(door07.sign_off_handle, literature::quilla01_content().header_handle)
      << "QUILLA07: sign-off handle";
  // Needed beside the check above, which would also pass if QUILLA07's own header handle were the
  // same as QUILLA01's.
  EXPECT_NE(door07.sign_off_handle, door07.header_handle) << "QUILLA07: sign-off handle";
}

TEST(SharedContent, Quilla01AndQuilla03CreditTheSamePoet) {
  const LiteratureContent door01 = literature::quilla01_content();
  const LiteratureContent door03 = literature::quilla03_content();
  // The || stops at an empty page list, so pages[0] is looked at only when it exists; back() below
  // needs at least one body row.
  ASSERT_FALSE(door01.pages.empty() || door01.pages[0].body_rows.empty()) << "QUILLA01: body rows";
  ASSERT_FALSE(door03.pages.empty() || door03.pages[0].body_rows.empty()) << "QUILLA03: body rows";
  const std::string credit01 = credited_name(door01.pages[0].body_rows.back());
  const std::string credit03 = credited_name(door03.pages[0].body_rows.back());
  // Without this, two rows that name no one would count as the same poet.
  EXPECT_FALSE(credit01.empty()) << "QUILLA01: credit row";
  EXPECT_EQ(credit03, credit01) << "QUILLA03: credit row names QUILLA01's poet";
}

TEST(SharedContent, Quilla02sTwoPagesCarryOneTitle) {
  const LiteratureContent door02 = literature::quilla02_content();
  // Stops here if a page is absent, as pages[1] is read next.
  ASSERT_EQ(door02.pages.size(), 2U) << "QUILLA02: number of pages";
  EXPECT_EQ(door02.pages[1].title_row, door02.pages[0].title_row) << "QUILLA02: page 2 title row";
}

TEST(SharedContent, SeriesTextsAreTheSeriesTitleAndNameWithItsTrailingBlank) {
  EXPECT_EQ(std::strlen(literature::series_title), 23U) << "series_title length";
  EXPECT_STREQ(literature::series_title, "Starlingfold Literature") << "series_title";
  // Twelve letters and the trailing blank; the length check makes a lost blank show up as a
  // number.
  EXPECT_EQ(std::strlen(literature::series_name), 13U) << "series_name length";
  EXPECT_STREQ(literature::series_name, "Starlingfold ") << "series_name";
}

}  // namespace
