/*
 * Bytes read from the pty go through one path: they are appended unchanged to the received log,
 * turned into code page 437 for the terminal's kind, and fed to the reference screen. Waiting for
 * text on the line, waiting for it on the screen and draining differ only in when they stop
 * reading. Screen text comes back as UTF-8, so positions and lengths there are counted in glyphs,
 * not bytes.
 */
#include "watched_terminal.h"

#include <algorithm>
#include <cstdint>

#include "pc/host/cp437.h"

namespace e2e {
namespace {

constexpr int screen_columns = 80;
constexpr std::chrono::milliseconds screen_poll {100};
const std::string clear_screen = "\x1b[2J";
const std::string cursor_home = "\x1b[H";

bool continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

size_t sequence_length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 1;  // a stray byte stands for itself
}

size_t glyph_count(const std::string& text) {
  return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return !continuation(static_cast<unsigned char>(c));
  }));
}

uint32_t decode(const std::string& sequence) {
  const auto lead = static_cast<unsigned char>(sequence[0]);
  if (sequence.size() == 1) return lead;
  // The shift leaves just the lead byte's payload bits: 0x1F for two bytes, 0x0F for three, 0x07
  // for four. E2 95 90 gives 0x2, then 0x95, then 0x2550.
  uint32_t cp = lead & (0x7Fu >> sequence.size());
  for (size_t i = 1; i < sequence.size(); ++i) cp = (cp << 6) | (static_cast<unsigned char>(sequence[i]) & 0x3Fu);
  return cp;
}

}  // namespace

WatchedTerminal::WatchedTerminal(support::PtyPair& pty, Kind kind) : pty_(pty), kind_(kind) {}

// The reference terminal takes code page 437: the caller's bytes are that
// already; the local terminal's UTF-8 is turned back into it.
std::string WatchedTerminal::as_screen_bytes(const std::string& bytes) {
  std::string out;
  if (kind_ == Kind::bbs_caller) {
    for (char c : bytes) {
      if (c == '\f') {
        out += clear_screen + cursor_home;
        recent_tail_.clear();
        continue;
      }
      out += c;
      recent_tail_ += c;
      // The tail holds at most four bytes, the length of the clear sequence, and outlives the
      // call, so ESC [ in one read and 2J in the next still match.
      if (recent_tail_.size() > clear_screen.size()) recent_tail_.erase(0, 1);
      if (recent_tail_ == clear_screen) out += cursor_home;
    }
    return out;
  }
  utf8_pending_ += bytes;
  size_t at = 0;
  while (at < utf8_pending_.size()) {
    const size_t length = sequence_length(static_cast<unsigned char>(utf8_pending_[at]));
    if (at + length > utf8_pending_.size()) break;  // the rest comes with the next read
    const std::string sequence = utf8_pending_.substr(at, length);
    at += length;
    const uint32_t cp = decode(sequence);
    if (cp < 0x80) {
      out += static_cast<char>(cp);
      continue;
    }
    const auto code = pc::cp437_from_unicode(cp);
    out += code ? static_cast<char>(*code) : '?';
  }
  // Only whole characters are dropped; a cut one stays at the front for the next call.
  utf8_pending_.erase(0, at);
  return out;
}

void WatchedTerminal::take(const std::string& bytes) {
  received_ += bytes;
  screen_.feed(as_screen_bytes(bytes));
}

bool WatchedTerminal::wait_for(const std::string& text, std::chrono::milliseconds timeout) {
  const std::string got = pty_.read_until(text, timeout);
  take(got);
  // On a timeout the bytes that did come are already logged and drawn; success means they end with
  // the text.
  return got.size() >= text.size() && got.compare(got.size() - text.size(), text.size(), text) == 0;
}

bool WatchedTerminal::wait_for_screen(int row, int column, const std::string& text,
                                      std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // The screen is checked before any read, so text drawn earlier succeeds at once, even with a
    // zero timeout.
    if (cells(row, column, glyph_count(text)) == text) return true;
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline || pty_.line_closed()) return false;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
    take(pty_.read_available(std::min(left, screen_poll)));
  }
}

void WatchedTerminal::drain(std::chrono::milliseconds timeout) {
  // The timeout starts anew after each read that brings bytes, so the whole drain can last longer
  // than it.
  for (std::string got = pty_.read_available(timeout); !got.empty(); got = pty_.read_available(timeout)) take(got);
}

std::string WatchedTerminal::cells(int row, int column, size_t count) const {
  // A column below 1 would wrap to a huge index when cast to size_t.
  if (column < 1) return "";
  return utf8_glyphs(screen_.row_utf8(row), static_cast<size_t>(column - 1), count);
}

std::string WatchedTerminal::recent(size_t count) const {
  return received_.size() <= count ? received_ : received_.substr(received_.size() - count);
}

std::string utf8_glyphs(const std::string& text, size_t first, size_t count) {
  std::string out;
  size_t glyph = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // A glyph's continuation bytes keep its index, so it is copied whole or not at all.
    if (!continuation(c) && i > 0) ++glyph;
    if (glyph >= first + count) break;
    if (glyph >= first) out += text[i];
  }
  return out;
}

std::string full_row(const std::string& text) {
  std::string row = text;
  // Width is counted in bytes, so the padding suits ASCII text; longer text is returned uncut.
  if (row.size() < static_cast<size_t>(screen_columns)) row.append(screen_columns - row.size(), ' ');
  return row;
}

// A 20-character text starts at column 30; an odd remainder rounds down, so 21 characters start at
// 29.
int centred_column(const std::string& text) { return (screen_columns - static_cast<int>(text.size())) / 2; }

}  // namespace e2e
