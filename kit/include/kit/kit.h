// The door kit: everything a door asks of the caller's line, the local screen
// and the supervision of the call, once start_kit has run. One object holds
// the kit's state; its routines call each other freely (an output refreshes
// the status area, a key wait serves the sysop's keys, any of them may end the
// program through exit_to_bbs).
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "kit/fexist.h"
#include "kit/kit_state.h"
#include "kit/kit_tables.h"
#include "kit/local_terminal.h"
#include "kit/supervisor_state.h"
#include "pc/machine.h"
#include "portavex/serial_port.h"

namespace hatchtpl {

class Kit {
 public:
  Kit(pc::Machine& machine, portavex::SerialPort& line, fexist::Fexist& files);

  Kit(const Kit&) = delete;
  Kit& operator=(const Kit&) = delete;

  KitState& state() { return state_; }
  LocalTerminal& local() { return local_; }
  SupervisorState& supervisor() { return supervisor_; }
  pc::Machine& machine() { return machine_; }
  portavex::SerialPort& line() { return line_; }
  fexist::Fexist& files() { return files_; }

  // Clock seconds now (tick count / 18), as the call clock counts them:
  // growing across midnight for the length of the call.
  int32_t call_clock_now();

  // --- start-up
  void start_kit(const KitTexts& texts, const KitSettings& settings, int16_t& method,
                 const int16_t& handshake, uint16_t& irq);
  int16_t detect_network();

  // --- caller output and colour
  void write_text(const std::string& text);
  void write_line(const std::string& text);
  void send_and_show(const std::string& text);
  void send_to_caller(const std::string& text);
  void send_attention();
  void set_attention_text(const int16_t& flag);
  void clear_display();
  void set_text_colour(const int16_t& fg, const int16_t& bg);
  void reset_colour();
  void move_cursor(const int16_t& row, const int16_t& col);
  std::string centred_text(const std::string& text);
  void cursor_left(const int16_t& n);
  void cursor_right(const int16_t& n);
  void send_backspaces(const int16_t& n);
  void send_new_lines(const int16_t& n);
  void draw_box(const int16_t& left, const int16_t& top, const int16_t& right, const int16_t& bottom,
                const int16_t& style, const int16_t& shadow);
  int16_t current_emulation();
  void set_emulation(const int16_t& n);

  // --- call clock, status area, inactivity
  void start_call_clock();
  void set_minutes_allowed(const int16_t& n);
  int16_t minutes_left();
  void set_inactivity_minutes(int16_t& n);
  void update_status(const int16_t& mode);
  void status_message(const std::string& text);
  void clear_status_area();
  void wait_for_input();
  [[noreturn]] void time_limit_exit();

  // --- key and line input
  int16_t input_waiting();
  std::string read_key_now();
  std::string wait_key();
  std::string read_key_translated();
  void read_field(const std::string& prompt, std::string& result, const int16_t& fg, const int16_t& bg,
                  int16_t& max_len);
  void purge_input();
  void purge_output();
  int16_t wait_input_ticks(const int16_t& ticks);
  std::string timed_response(const int16_t& count);
  int16_t detect_rip();

  // --- sysop keys, chat, DOS shell, hang-up, exits
  void poll_sysop_keys();
  void sysop_chat();
  void on_chat_start();
  void on_chat_end();
  void hang_up();
  [[noreturn]] void carrier_lost_exit();
  [[noreturn]] void exit_to_bbs();
  [[noreturn]] void fatal_exit(const std::string& message);

  // --- display engine
  // After a supervision of an output (the status refresh and, while a display
  // may be stopped, the key check) that found nothing, a file display may
  // send its pieces in runs: a run goes to the caller and the local screen
  // as one text, and the supervision owed after each of its pieces is
  // skipped while the answers stand. True when runs may go: the emulator's
  // window keeps clear of the status row, which the skipped refreshes would
  // have written over it.
  bool runs_may_go();
  // True when neither the machine's nor the line's answers can have changed
  // since the last supervision of an output: one made now would find what
  // that one found.
  bool answers_stand();
  // How many keys poll_sysop_keys has taken while Alt was held, so far.
  uint32_t hot_keys_taken() const { return hot_keys_taken_; }
  void run_display(const std::string& source, int16_t& mode, std::string& keys);
  void display_file(const std::string& path, const int16_t& flag);
  void display_file_paged(const std::string& path, const int16_t& flag);
  void display_art_file(const std::string& base, const std::string& keys, std::string& answer,
                        const int16_t& flag);
  void prompt_key_from_list(const std::string& prompt, std::string& keys, std::string& answer,
                            const int16_t& flag);
  void file_missing_notice();
  void send_file_raw(const std::string& path);
  std::string program_directory();

  // --- masked input and text editor
  // Shows the mask at the caller's cursor (its literals as they are, a blank
  // at each input position) and lets the user fill it; returns on Enter once
  // every input position is filled. result becomes the mask with each input
  // position replaced by what was typed there. Sends no line end, sets no colour.
  // A "9" position takes a digit; an "x" position any character from 32 to
  // 126 or 128 to 255 (a blank typed there leaves it counted as unfilled).
  void masked_input(const std::string& mask, std::string& result);
  // Lets the user type up to max_lines lines of at most width characters, each
  // from column left_col, with word wrap; entry 1 is lines[0]. Every entry is
  // emptied first. Ends when max_lines lines are done, the last line is full,
  // or Esc is pressed while esc_ignored is 0. No more lines are taken than
  // the array holds.
  void edit_text(std::span<std::string> lines, const int16_t& max_lines, const int16_t& left_col,
                 const int16_t& width, const int16_t& esc_ignored);

  // --- menus
  // A vertical list of items 1 to count (item 1 is items[0]) centred in a box
  // from top_row, with markers at the selection, wrap-around, first-letter
  // hot keys and keypad digits; writes the chosen index into selected and
  // gives back the colour from before the call. A count beyond the array
  // counts as the array's size; with no item nothing is drawn and selected is 0.
  void box_menu(const std::string& title, std::span<const std::string> items, const int16_t& count,
                int16_t& selected, const int16_t& fg, const int16_t& hot_colour, const int16_t& bg,
                const int16_t& top_row, const int16_t& box_style, const int16_t& shadow);
  // A horizontal bar of the ";"-separated items (at most 10) at the cursor,
  // starting at item initial (kept within the items), the selection in
  // brackets; writes the chosen index into selected and leaves the colour at
  // 14 on 1. An empty item text draws nothing and gives 0.
  void bar_menu(const std::string& item_text, const int16_t& initial, int16_t& selected);

 private:
  pc::Machine& machine_;
  portavex::SerialPort& line_;
  fexist::Fexist& files_;
  KitState state_;
  LocalTerminal local_;
  SupervisorState supervisor_;
  uint32_t hot_keys_taken_ = 0;
};

// 1 when the mask character at pos is "9" (a digit) or "x" (a typed
// character), or when pos lies past the end of the mask; 0 for a literal
// (and for a pos below 1, where there is no position).
int16_t is_mask_position(const std::string& mask, const int16_t& pos);

// Cuts text at each delimiter into items 1 to count (item 1 is items[0]):
// "a;b;" gives "a", "b" and "", an empty text gives no item. Items beyond
// the array's room are dropped and count says how many were stored. A longer
// delimiter is matched and skipped whole; an empty one matches nowhere.
void split_items(const std::string& text, std::span<std::string> items, int16_t& count,
                 const std::string& delimiter);

}  // namespace hatchtpl
