// The sysop's chat (Alt-C): the local keyboard and the caller's line typed
// into one shared line, echoed to both screens, with a word wrap at 80
// characters. It polls in a tight loop, without waiting, so both sides'
// characters show at once; the sysop ends it with Esc.
#include <string>

#include "kit/kit.h"
#include "kit/machine_routines.h"

namespace hatchtpl {

namespace {

enum class Typist : uint8_t { none, sysop, caller };

constexpr size_t line_width = 80;
constexpr char carriage_return = 13;
constexpr char backspace = 8;
constexpr char escape = 27;

struct Chat {
  Typist last_typist = Typist::none;
  std::string line;  // what was echoed since the last line end
};

// One key: a single character, or none for a key without one (the sysop's
// cursor and function keys), which only changes the typist.
struct ChatKey {
  Typist typist = Typist::none;
  bool has_character = false;
  char character = 0;
};

// The local keyboard belongs to the hot keys while Alt is held.
ChatKey next_key(Kit& kit) {
  if (alt_released(kit.machine()) != 0) {
    const int16_t local = read_local_key(kit.machine());
    if (local > 0) return {Typist::sysop, true, static_cast<char>(local)};
    if (local < 0) return {Typist::sysop, false, 0};
  }
  if (kit.line().serial_bytes_waiting() != 0)
    return {Typist::caller, true, static_cast<char>(kit.line().serial_read_byte())};
  return {};
}

void change_typist(Kit& kit, Chat& chat, Typist typist) {
  if (chat.last_typist == typist) return;
  kit.write_text(kit.state().kit_texts[typist == Typist::sysop ? 4 : 5]);
  chat.last_typist = typist;
}

// The 80th character: the unfinished word after the last blank moves to a
// new line on both screens; with no blank, the line simply starts again.
void wrap_line(Kit& kit, Chat& chat) {
  const size_t blank = chat.line.rfind(' ');
  if (blank == std::string::npos) {
    const std::string typed = chat.line.substr(chat.line.size() - 1);
    chat.line.clear();
    kit.write_text(typed);
    return;
  }
  const auto p = static_cast<int16_t>(blank + 1);  // 1 to 80
  kit.send_backspaces(static_cast<int16_t>(79 - p));
  kit.send_new_lines(1);
  chat.line = chat.line.substr(blank + 1);
  kit.write_text(chat.line);
}

// Returns false when the key ends the chat.
bool take_character(Kit& kit, Chat& chat, const ChatKey& key) {
  switch (key.character) {
    case carriage_return:
      chat.line.clear();
      kit.send_new_lines(1);
      return true;
    case backspace:
      if (!chat.line.empty()) {
        chat.line.pop_back();
        kit.send_backspaces(1);
      }
      return true;
    case escape: return key.typist != Typist::sysop;  // the caller's Esc is ignored
    default: break;
  }
  chat.line += key.character;
  if (chat.line.size() < line_width) kit.write_text(std::string(1, key.character));
  else wrap_line(kit, chat);
  return true;
}

// One pass; returns false when the chat ends.
bool chat_pass(Kit& kit, Chat& chat) {
  kit.poll_sysop_keys();
  const ChatKey key = next_key(kit);
  if (key.typist == Typist::none) return true;
  change_typist(kit, chat, key.typist);
  if (!key.has_character) return true;
  return take_character(kit, chat, key);
}

}  // namespace

void Kit::on_chat_start() {}

void Kit::on_chat_end() {}

void Kit::sysop_chat() {
  on_chat_start();
  state_.kit_settings.set(16, 1);
  Chat chat;
  write_line(state_.kit_texts[1]);
  local_.write_local(state_.kit_texts[2]);
  write_line(state_.kit_texts[3]);
  purge_input();
  while (chat_pass(*this, chat)) {
  }
  write_line(state_.kit_texts[6]);
  state_.kit_settings.set(15, 1);
  state_.kit_settings.set(16, 0);
  on_chat_end();
}

}  // namespace hatchtpl
