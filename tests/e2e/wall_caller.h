// What a caller does and sees in a call of the door, step by step, against
// the sample files: each step waits for its prompt on the line, answers it,
// and checks the caller's screen. Use with ASSERT_NO_FATAL_FAILURE.
#pragma once

#include <string>
#include <vector>

#include "watched_terminal.h"

namespace e2e {

inline const std::string title_text = "Ostrevane's First Official Door Release";
inline const std::string menu_header = "The Wall of This Board";  // from the sample's string.dat
inline const std::string menu_prompt = "Your Choice: ";
inline const std::string name_prompt = "Your Name (Start With A @ For Private, ie. @John Doe): ";
inline const std::string message_prompt = "Message (blank line quits):";
inline const std::string art_header = "Press S to Stop or P to Pause";
inline const std::string continue_prompt = "Press (ENTER) To Continue";
inline const std::string sample_poster = "The Sysop";
inline const std::string sample_first_line = "Welcome to the wall of this board!";

struct Post {
  std::string name;
  std::vector<std::string> lines;
};

// The first title text, centred on row 11.
void see_title(WatchedTerminal& screen);
// Rows 1 to 7 of the screen hold the menu.
void expect_menu_rows(const WatchedTerminal& screen, const std::string& bbs_name);
// The menu, drawn on a cleared screen, waiting at its prompt.
void see_menu(WatchedTerminal& screen, const std::string& bbs_name);
// R at the menu: the art, the message drawn over it, any key back.
void read_wall(WatchedTerminal& screen, const std::string& name, const std::vector<std::string>& lines);
// P at the menu: the name, the lines and the blank line that ends them,
// each answer ended with `enter` (CR, or CR LF as telnet clients send it).
void post_message(WatchedTerminal& screen, const Post& post, const std::string& enter = "\r");
// From the menu: the post, the menu again, the post read back over the art,
// and the menu once more.
void post_and_read_back(WatchedTerminal& screen, const std::string& bbs_name, const Post& post);

}  // namespace e2e
