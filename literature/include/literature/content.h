// What one literature door shows: its handles and its page or pages of verse.
// The layout (rules, shading, where each row goes) is the program's; the words
// are each door's own, kept in literature/content/.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace literature {

struct VersePage {
  int top_rule_length = 4;      // characters, at least 4
  int closing_rule_length = 4;  // characters, at least 4
  std::string title_row;        // the poem's title after two blanks, printed as stored
  // Verse rows, blank rows (two blanks each) and, last, perhaps a credit row
  // beginning with a hyphen; each printed as stored, leading blanks included.
  std::vector<std::string> body_rows;
  uint8_t end_key = 27;  // 27 (Esc) or 13 (Enter): the character that closes the page
};

struct LiteratureContent {
  std::string header_handle;    // at least 4 characters, shown under the series title
  int handle_indent = 0;        // blanks in front of the handle on the header's handle row
  std::string sign_off_handle;  // in front of the series name on the sign-off row
  std::vector<VersePage> pages;  // one or two
};

// The series texts, the same in every door.
inline constexpr const char* series_title = "Starlingfold Literature";
inline constexpr const char* series_name = "Starlingfold ";

// Each door's content, one content file each.
LiteratureContent quilla01_content();
LiteratureContent quilla02_content();
LiteratureContent quilla03_content();
LiteratureContent quilla04_content();
LiteratureContent quilla05_content();
LiteratureContent quilla06_content();
LiteratureContent quilla07_content();
LiteratureContent quilla08_content();
LiteratureContent quilla09_content();

}  // namespace literature
