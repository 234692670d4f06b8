// A door made of the kit alone, for the end-to-end test of the kit on a real
// line. It starts the kit from WALLSCRL's tables for a caller on port 1 with
// an ANSI terminal, draws a screen of colours, cursor moves, boxes, centred
// text and block characters, asks for a name in a field, greets the caller by
// it and returns to the board. Just before the return it writes rows 1 to 23
// of its local text screen (character, then attribute, of every cell) to the
// file that KIT_SCREEN_DUMP names, so the test can set what the sysop saw
// beside what the caller saw.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

#include "kit/fexist.h"
#include "kit/kit.h"
#include "pc/host/host_machine.h"
#include "pc/program_end.h"
#include "portavex/tty_port.h"
#include "wall/door_tables.h"

namespace {

constexpr int16_t window_rows = 23;
constexpr int16_t row_bytes = 160;
const std::string blocks = "\xB0\xB1\xB2\xDB\xDC\xDD\xDE\xDF";

wallscrl::CallerInfo caller_on_port_one() {
  wallscrl::CallerInfo info;
  info.user_name = "Kit Caller";
  info.city = "Testing";
  info.speed_text = "38400";
  info.port_text = "1";
  info.graphics_text = "1";
  info.minutes_text = "60";
  info.bbs_name = "KIT BBS";
  return info;
}

void draw_title(hatchtpl::Kit& kit) {
  kit.set_text_colour(15, 1);
  kit.move_cursor(2, 1);
  kit.write_line(kit.centred_text("The Kit On A Real Line"));
  kit.set_text_colour(7, 0);
  kit.write_line(kit.centred_text("what the caller sees, the sysop sees"));
}

void draw_boxes(hatchtpl::Kit& kit) {
  kit.set_text_colour(14, 0);
  kit.draw_box(10, 5, 68, 9, 4, 1);
  kit.set_text_colour(11, 0);
  kit.move_cursor(6, 14);
  kit.write_text("A double box with a shadow to the right and below");
  kit.set_text_colour(10, 2);
  kit.move_cursor(8, 14);
  kit.write_text("green on green, then");
  kit.cursor_right(3);
  kit.set_text_colour(12, 7);
  kit.write_text("red on white");
  kit.cursor_left(5);
  kit.write_text("W");
  kit.set_text_colour(13, 4);
  kit.draw_box(3, 12, 30, 16, 0, 0);
  kit.move_cursor(14, 6);
  kit.write_text("single box " + blocks);
  kit.set_text_colour(9, 0);
  kit.draw_box(40, 12, 76, 15, 3, 0);
  kit.move_cursor(13, 43);
  kit.write_text("style three, no shadow");
}

// Every foreground on a changing background, in blocks and shades.
void draw_blocks(hatchtpl::Kit& kit) {
  kit.move_cursor(18, 3);
  for (int16_t fg = 1; fg <= 15; ++fg) {
    const auto bg = static_cast<int16_t>((fg + 3) % 8);
    kit.set_text_colour(fg, bg);
    kit.write_text(blocks.substr(static_cast<size_t>(fg % 4), 4));
  }
  kit.reset_colour();
  kit.write_line("");
}

void ask_name(hatchtpl::Kit& kit, std::string& name) {
  kit.move_cursor(20, 1);
  kit.set_text_colour(3, 0);
  int16_t max_len = 20;
  kit.read_field("Your name: ", name, 15, 4, max_len);
  kit.set_text_colour(12, 0);
  kit.write_line(kit.centred_text("Hello, " + name + "!"));
}

// Rows 1 to 23 of video memory as they stand, 160 bytes a row.
std::string local_window_bytes(pc::Machine& machine) {
  std::string bytes;
  for (uint16_t offset = 0; offset < static_cast<uint16_t>(window_rows * row_bytes); ++offset)
    bytes += static_cast<char>(machine.peek8(pc::colour_text_segment, offset));
  return bytes;
}

void run_kit_door(pc::Machine& machine, portavex::SerialPort& line,
                  const std::function<void(const std::string&)>& keep_local_window) {
  fexist::Fexist files(machine);
  hatchtpl::Kit kit(machine, line, files);
  wallscrl::DoorTables tables = wallscrl::build_kit_tables(kit, caller_on_port_one());
  kit.start_kit(tables.texts, tables.settings, tables.method, tables.handshake, tables.irq);
  draw_title(kit);
  draw_boxes(kit);
  draw_blocks(kit);
  std::string name;
  ask_name(kit, name);
  keep_local_window(local_window_bytes(machine));
  kit.exit_to_bbs();
}

}  // namespace

int main(int argc, char** argv) {
  pc::HostMachine machine(argc, argv);
  portavex::TtyPortOptions options;
  options.environment = [&machine](const std::string& name) { return machine.environment(name); };
  options.on_input_fd = [&machine](int fd) { machine.add_wake_fd(fd); };
  portavex::TtyPort line(std::move(options));
  const char* dump_path = std::getenv("KIT_SCREEN_DUMP");
  const auto keep = [dump_path](const std::string& bytes) {
    if (!dump_path) return;
    std::ofstream out(dump_path, std::ios::binary | std::ios::trunc);
    out << bytes;
  };
  try {
    run_kit_door(machine, line, keep);
  } catch (const pc::ProgramEnd& end) {
    return end.exit_code;
  }
  return 0;
}
