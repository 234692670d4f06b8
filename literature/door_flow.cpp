#include "literature/door_flow.h"

#include <string>

#include "literature/palette.h"
#include "literature/run_time_error.h"
#include "pc/program_end.h"
#include "trelkin/pause.h"

namespace literature {
namespace {

// The PC palette's colours the layout uses.
constexpr uint8_t cyan = 3;
constexpr uint8_t light_grey = 7;
constexpr uint8_t dark_grey = 8;
constexpr uint8_t light_cyan = 11;
constexpr uint8_t white = 15;

constexpr int header_indent = 26;
constexpr int header_rule_length = 23;

// Lines printed piece by piece, each piece in its own colour.
class Lines {
 public:
  explicit Lines(vga::Adapter& screen) : screen_(screen) {}

  void piece(const std::string& text, uint8_t colour) {
    screen_.print(text, colour);
    colour_ = colour;
  }
  void end() { screen_.line_end(); }
  uint8_t colour() const { return colour_; }

  // The first and last characters light cyan, the second and second-last
  // cyan, the rest dark grey; the blanks in front go with the first piece.
  void shaded(int indent, const std::string& text) {
    const size_t length = text.size();
    if (length < 4) {  // too short to shade; the contents never hold one
      piece(std::string(static_cast<size_t>(indent), ' ') + text, light_cyan);
      end();
      return;
    }
    piece(std::string(static_cast<size_t>(indent), ' ') + text.substr(0, 1), light_cyan);
    piece(text.substr(1, 1), cyan);
    piece(text.substr(2, length - 4), dark_grey);
    piece(text.substr(length - 2, 1), cyan);
    piece(text.substr(length - 1, 1), light_cyan);
    end();
  }

  // A rule of hyphens: white and light grey at each end, dark grey between.
  void rule(int indent, int length) {
    if (length < 4) length = 4;  // the shortest rule has its four coloured ends
    piece(std::string(static_cast<size_t>(indent), ' ') + "-", white);
    piece("-", light_grey);
    piece(std::string(static_cast<size_t>(length - 4), '-'), dark_grey);
    piece("-", light_grey);
    piece("-", white);
    end();
  }

 private:
  vga::Adapter& screen_;
  uint8_t colour_ = light_grey;
};

void switch_to_mode_12h(pc::Machine& machine, vga::Adapter& screen) {
  pc::Registers in, out;
  in.ax = vga::mode_12h;  // AH=00h: set the video mode
  machine.interrupt(0x10, in, out);
  in.ax = 0x0F00;  // and read back the one in force
  machine.interrupt(0x10, in, out);
  if (out.al() != vga::mode_12h) stop_with_error(machine, screen, "Illegal function call");
}

void draw_header(Lines& lines, const LiteratureContent& content) {
  lines.rule(header_indent, header_rule_length);
  lines.shaded(header_indent, series_title);
  lines.rule(header_indent, header_rule_length);
  lines.shaded(content.handle_indent, content.header_handle);
  lines.rule(header_indent, header_rule_length);
}

void draw_page(Lines& lines, const VersePage& page) {
  lines.rule(0, page.top_rule_length);
  lines.piece(page.title_row, lines.colour());  // still white from the rule's last piece
  lines.end();
  lines.rule(0, page.top_rule_length);
  for (const auto& row : page.body_rows) {
    lines.piece(row, light_grey);
    lines.end();
  }
  lines.rule(0, page.closing_rule_length);
}

void draw_sign_off(Lines& lines, const LiteratureContent& content) {
  lines.piece(content.sign_off_handle, light_grey);
  lines.piece("/", white);
  lines.piece(series_name, light_grey);
  lines.end();
}

// Reads the local keyboard until a key yields exactly `end_key`; every other
// key, and every key without a character, is read and dropped.
void wait_for_key(pc::Machine& machine, uint8_t end_key) {
  pc::Registers in, out;
  for (;;) {
    in.ax = 0x0100;  // key status
    machine.interrupt(0x16, in, out);
    if (out.zero()) continue;
    in.ax = 0x0000;  // read the key
    machine.interrupt(0x16, in, out);
    if (out.al() != 0 && out.al() == end_key) return;
  }
}

void pause(pc::Machine& machine, int16_t seconds) {
  int16_t n = seconds;
  trelkin::pause_seconds(machine, n);
}

}  // namespace

void run_literature_door(pc::Machine& machine, vga::Adapter& screen, const LiteratureContent& content) {
  switch_to_mode_12h(machine, screen);
  Palette palette(machine);
  Lines lines(screen);

  palette.fade_palette_out();
  screen.clear_screen();
  draw_header(lines, content);
  palette.fade_palette_in();
  pause(machine, 2);

  for (const auto& page : content.pages) {
    palette.fade_palette_out();
    screen.clear_screen();
    draw_page(lines, page);
    palette.fade_palette_in();
    wait_for_key(machine, page.end_key);
  }

  palette.fade_palette_out();
  screen.clear_screen();
  draw_sign_off(lines, content);
  palette.fade_palette_in();
  pause(machine, 1);
  throw pc::ProgramEnd {0};
}

}  // namespace literature
