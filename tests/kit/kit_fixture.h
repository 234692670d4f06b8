// A started kit on the scripted machine and the recording line, with the
// tables WALLSCRL hands the kit. A test may change `texts`, `settings` or the
// three line variables before it calls start(); after start() the line's
// record is emptied, so a test reads only the bytes its own calls sent.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "kit/fexist.h"
#include "kit/kit.h"
#include "kit/kit_tables.h"
#include "support/recording_line.h"
#include "support/scratch_dir.h"
#include "support/scripted_machine.h"

namespace kit_test {

inline const std::string crlf = "\r\n";
inline const std::string esc = "\x1b";

// WALLSCRL's texts for a caller; entries 33 to 35 are filled in by start().
inline hatchtpl::KitTexts wallscrl_texts(const std::string& user_name = "Jane Caller",
                                         const std::string& speed_text = "38400") {
  const std::string ff = "\f";
  const std::string texts[] = {
      ff + crlf + crlf + "Sysop Chat Mode Entered...",
      std::string(1, '\xFE') + " ESC to End Chat Mode" + crlf,
      crlf + "Hello " + user_name + ", this is the Sysop." + crlf,
      "",
      "",
      crlf + crlf + "Sysop Chat Mode Ended." + crlf,
      crlf + crlf + "**** Warning - User inactivity timeout in 30 seconds.",
      crlf + "**** User inactivity timeout, Hanging Up...",
      "ERROR: ",
      ff + "Press S to Stop or P to Pause" + crlf,
      ff + "Press P to Pause" + crlf,
      "P",
      "S",
      " Hanging Up...",
      "No Carrier, Communication Lost.",
      crlf + crlf + "Data file not found." + crlf,
      "  Returning to BBS...",
      "Exceeded  ",
      crlf + crlf + "**** Time Limit Exceeded. Call Back Tomorrow ****" + crlf + crlf,
      "More Y/N ? ",
      "Y",
      "N",
      std::string(12, '\b'),
      " Hatchwerk v2.50" + std::string(64, ' '),
      " Paused   ",
      crlf + "The Sysop has shelled to DOS...",
      "Sysop DOS Shell Function:" + crlf + crlf + "Type EXIT to return to door",
      crlf + "The Sysop has Returned from DOS, Thanks for Waiting!",
      crlf + "**** Warning: Less than 2 minutes remaining this call." + crlf,
      user_name,
      "Springfield",
      speed_text,
      "",
      "",
      "",
      "Local Mode",
      " min. ",
  };
  hatchtpl::KitTexts table;
  int16_t i = 1;
  for (const auto& t : texts) table.set(i++, t);
  return table;
}

inline hatchtpl::KitSettings wallscrl_settings() {
  const int16_t values[] = {55, 15, 120, 18, 72, 23, 1, 1 * 16 + 11, 1, 0,
                            5,  1,  120, 1,  0,  0,  1, 42,          1, 1};
  hatchtpl::KitSettings table;
  int16_t i = 1;
  for (int16_t v : values) table.set(i++, v);
  return table;
}

// The banner's emulation tag (columns 66 to 72) as the door chooses it from
// the graphics text, and the multitasker tag of a plain DOS machine.
inline std::string wallscrl_banner(const std::string& graphics_text) {
  std::string banner = " Hatchwerk v2.50" + std::string(64, ' ');
  std::string tag;
  if (graphics_text == "0")
    tag = "(ASCII)";
  else if (graphics_text == "1")
    tag = " (ANSI)";
  else if (graphics_text >= "2")
    tag = "  (AVT)";
  if (!tag.empty()) banner.replace(65, 7, tag);
  banner.replace(73, 6, " (DOS)");
  return banner;
}

// Everything one kit needs, in the order it must be built.
struct KitRig {
  support::ScratchDir dir;
  support::ScriptedMachine machine {dir.path()};
  support::RecordingLine line;
  fexist::Fexist files {machine};
  hatchtpl::Kit kit {machine, line, files};

  hatchtpl::KitTexts texts = wallscrl_texts();
  hatchtpl::KitSettings settings = wallscrl_settings();
  hatchtpl::CommMethod method = hatchtpl::comm_fossil;
  hatchtpl::HandshakeMode handshake = hatchtpl::handshake_rts_cts;
  hatchtpl::IrqWord irq = 0;

  KitRig() {
    line.clock = [this] { return machine.now(); };
  }

  // Starts the kit as WALLSCRL does, with the drop file's port, graphics and
  // minutes texts; then forgets what the start sent.
  void start(const std::string& port_text = "1", const std::string& graphics_text = "1",
             const std::string& minutes_text = "60") {
    texts.set(24, wallscrl_banner(graphics_text));
    texts.set(33, port_text);
    texts.set(34, graphics_text);
    texts.set(35, minutes_text);
    kit.start_kit(texts, settings, method, handshake, irq);
    forget_output();
  }

  // Empties the line's record of sends and calls, and the interrupt log.
  void forget_output() {
    line.sent.clear();
    line.sends.clear();
    line.calls.clear();
    machine.interrupt_log.clear();
  }

  hatchtpl::KitState& state() { return kit.state(); }
  hatchtpl::LocalTerminal& local() { return kit.local(); }
};

// The same as a gtest fixture, for TEST_F.
class KitFixture : public ::testing::Test, public KitRig {};

}  // namespace kit_test
