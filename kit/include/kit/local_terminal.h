// The local terminal emulator and the window it writes to. Every byte sent to
// the caller is replayed here so that the sysop's screen shows what the
// caller's terminal shows: plain control characters, ANSI sequences (cursor,
// erase, colour, music skipped) and, when `local_avatar` is set, the AVATAR
// commands. Cells go straight into the text screen; the BIOS is used only to
// scroll, to clear and to place the hardware cursor.
//
// The bytes are untrusted (the caller's own typing is echoed through here), so
// whatever arrives, nothing is written outside the window, the cursor stays
// inside it, and one repeat-pattern command costs bounded memory and time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "pc/machine.h"

namespace hatchtpl {

// What the kit chooses at its start and the emulator only reads.
struct LocalTerminalSettings {
  uint16_t screen_segment = pc::colour_text_segment;
  int16_t page_length = 23;  // the line count a scroll of 0 lines stands for
  int16_t local_avatar = 0;  // not 0: act on bytes 22 and 25
};

class LocalTerminal {
 public:
  explicit LocalTerminal(pc::Machine& machine, LocalTerminalSettings settings = {});
  LocalTerminal(const LocalTerminal&) = delete;
  LocalTerminal& operator=(const LocalTerminal&) = delete;

  // The cursor is placed through the kit's shared register record, which
  // keeps whatever earlier calls left in the registers this call does not load.
  void share_register_records(pc::Registers& in, pc::Registers& out);

  // --- the emulator
  void write_local(const std::string& text);
  void emulate_char(const int16_t& code);
  void reset_local_screen();
  void avatar_repeat(const std::string& pattern, int16_t count);

  // --- the window
  void set_local_window(int16_t left, int16_t top, int16_t right, int16_t bottom);
  void clamp_local_cursor(int16_t& col, int16_t& row) const;
  void cursor_video_offset();
  void clear_local_window();
  void scroll_window_up();
  // Works on its arguments in place: lines 0 becomes `page_length`, the
  // corners become 0-based. Callers pass copies.
  void scroll_region(int16_t direction, int16_t& top, int16_t& left, int16_t& bottom, int16_t& right,
                     int16_t& lines, int16_t attribute);
  void place_hardware_cursor(int16_t row, int16_t col);

  // --- settings the kit gives
  uint16_t screen_segment;
  int16_t page_length;
  int16_t local_avatar;

  // --- the caller-side picture the rest of the kit reads
  int16_t cursor_row = 0, cursor_col = 0;
  int16_t cursor_offset = 0;
  int16_t window_left = 0, window_top = 0, window_right = 0, window_bottom = 0;
  int16_t saved_row = 0, saved_col = 0;
  int16_t current_attribute = 0;

  // --- parser state
  int16_t escape_state = 0;       // 0 ordinary, 1 after ESC, 2 inside a sequence
  std::array<int16_t, 11> csi_params {};
  int16_t csi_count = 0;          // 0 to 10
  int16_t csi_value = 0;          // 0 to 1989
  int16_t csi_digit_seen = 0;
  int16_t music_state = 0;        // 0 none, 1 after "[M", 2 inside a music string
  int16_t avatar_wanted = 0;      // 0 none, -1 command byte awaited, n operand bytes in all
  std::string avatar_operands;    // at most 255 bytes
  int16_t avatar_command = 0;     // an AVATAR command number, or one of the repeat steps below
  std::string repeat_pattern;     // 1 to 255 bytes, from its last byte until its count is handled
  int16_t insert_mode = 0;
  std::array<int16_t, 8> colour_map {};

  // The steps of the repeat commands, kept in `avatar_command` beside the
  // plain command numbers (which stay below 32).
  static constexpr int16_t step_repeat_character = 100;
  static constexpr int16_t step_pattern_bytes = 101;
  static constexpr int16_t step_pattern_count = 102;

  // The bounds of one repeat-pattern command, whatever its bytes: the bytes
  // its copies may feed and the cells its repeated characters may draw, all
  // together (the cells that a scroll, a clear or a fill writes are not
  // counted: each byte fed causes at most one window of them, so the work
  // stays bounded by the bytes); the bytes its expanded pattern may hold, the
  // nested commands expanded, and the bytes their copies may add up to.
  static constexpr int32_t repeat_work_limit = 8000;
  static constexpr size_t expansion_limit = 8000;
  static constexpr int expansion_step_limit = 1024;
  static constexpr size_t expansion_copy_limit = 65536;

 private:
  // ordinary bytes and glyphs
  void feed(const uint8_t* p, const uint8_t* end);
  void run_bytes(const uint8_t* p, const uint8_t* end);
  const uint8_t* run_ordinary(const uint8_t* p, const uint8_t* end);
  void ordinary_byte(uint8_t b);
  void after_escape(uint8_t b);
  void begin_sequence();
  void draw_glyph(uint8_t b);
  void draw_glyphs(const uint8_t* glyphs, size_t step, int n);
  void wrap_at_bottom(const uint8_t* glyphs, size_t step, int n);
  uint8_t* deferred_row(int number, uint8_t attribute);
  void scroll_in_deferred(int count);
  void wrap_after_glyph();
  int next_row();
  void place_cursor(int row, int col);
  void back_space();
  void tab();
  // ANSI
  void sequence_byte(uint8_t b);
  void sequence_digit(uint8_t b);
  void store_parameter();
  int stored_parameter(int index);
  void sequence_final(uint8_t b);
  void select_graphic_rendition();
  int attribute_after(int attribute, int p) const;
  void build_colour_table();
  void music_byte(uint8_t b);
  // AVATAR
  void avatar_byte(uint8_t b);
  void avatar_command_byte(uint8_t c);
  void avatar_operand(uint8_t b);
  void run_avatar_command();
  void avatar_scroll_area(int16_t direction);
  void avatar_clear_area();
  void avatar_fill_area();
  void avatar_delete_char();
  void repeat_character(uint8_t ch, int count);
  void expand_pattern(const std::string& pattern);
  size_t push_copies(size_t k);
  static size_t plain_bytes_on_top(const std::string& rest);
  // cell work
  uint8_t* cell(int row, int col) { return screen_ + (row - 1) * 160 + (col - 1) * 2; }
  void erase_to_end_of_row();
  void fill_rectangle(int top, int left, int bottom, int right, uint8_t ch, uint8_t attribute);
  void insert_shift();
  void bios_scroll(bool down, uint8_t lines, uint8_t attribute, int top0, int left0, int bottom0, int right0);
  void target_screen();

  pc::Machine& machine_;
  uint8_t* screen_ = nullptr;
  pc::Registers own_in_ {}, own_out_ {};
  pc::Registers* interrupt_in_ = &own_in_;
  pc::Registers* interrupt_out_ = &own_out_;
  bool repeating_ = false;
  int32_t repeat_budget_ = 0;
  std::string expansion_;  // the expanded pattern being drawn
  std::string pending_;    // while expanding: the bytes still to scan, last first
  std::string scratch_;    // while expanding: the bytes of one nested command
  // The colour changes of parameters 0 to 48 (48 standing for all above it)
  // but 7, as masks: attribute AND `and` OR `or`; made from the `colour_map`
  // kept beside them, and made again when it no longer matches.
  std::array<int16_t, 8> colour_table_map_ {};
  std::array<int16_t, 49> colour_and_ {};
  std::array<int16_t, 49> colour_or_ {};
  // Rows scrolled in while scrolls are put off, the last window's worth.
  std::array<uint8_t, pc::screen_bytes> deferred_rows_ {};
};

}  // namespace hatchtpl
