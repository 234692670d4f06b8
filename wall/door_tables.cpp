/*
 * Turns a CallerInfo into the tables the kit is started with: texts, settings and the choice of
 * line driver. Entries are known by their number, counted from 1, so the order of the arrays is
 * what gives them meaning. build_kit_tables fills both tables first, then adds the setting that
 * depends on the network and writes two tags into the status banner, which it takes from the
 * filled texts and puts back.
 */
#include "wall/door_tables.h"

#include <array>

#include "kit/machine_routines.h"

namespace wallscrl {
namespace {

const std::string crlf = "\r\n";
const std::string form_feed = "\f";

// The 7-character emulation tag covers columns 66 to 72 and the 6-character multitasker tag 74 to
// 79 of the 80-column banner, so a longer tag would run into its neighbour.
constexpr size_t emulation_tag_column = 66;
constexpr size_t multitasker_tag_column = 74;

void fill_texts(hatchtpl::KitTexts& texts, const CallerInfo& info) {
  // An entry added or dropped midway renumbers all that follow. build_kit_tables relies on the
  // banner being text 24 and the graphics text being 34; the two empty strings keep numbers 4 and
  // 5 filled.
  const std::array<std::string, 37> entries = {
      form_feed + crlf + crlf + "Sysop Chat Mode Entered...",
      std::string(1, static_cast<char>(254)) + " ESC to End Chat Mode" + crlf,
      crlf + "Hello " + info.user_name + ", this is the Sysop." + crlf,
      "",
      "",
      crlf + crlf + "Sysop Chat Mode Ended." + crlf,
      crlf + crlf + "**** Warning - User inactivity timeout in 30 seconds.",
      crlf + "**** User inactivity timeout, Hanging Up...",
      "ERROR: ",
      form_feed + "Press S to Stop or P to Pause" + crlf,
      form_feed + "Press P to Pause" + crlf,
      "P",
      "S",
      " Hanging Up...",
      "No Carrier, Communication Lost.",
      crlf + crlf + "Data file not found." + crlf,
      "  Returning to BBS...",
      "Exceeded  ",
      crlf + crlf + "**** Time Limit Exceeded. Call Back Tomorrow ****" + crlf + crlf,
      std::string("More ") + "Y" + "/" + "N" + " ? ",
      "Y",
      "N",
      std::string(12, '\b'),
      plain_status_banner(),
      " Paused   ",
      crlf + "The Sysop has shelled to DOS...",
      "Sysop DOS Shell Function:" + crlf + crlf + "Type EXIT to return to door",
      crlf + "The Sysop has Returned from DOS, Thanks for Waiting!",
      crlf + "**** Warning: Less than 2 minutes remaining this call." + crlf,
      info.user_name,
      info.city,
      info.speed_text,
      info.port_text,
      info.graphics_text,
      info.minutes_text,
      "Local Mode",
      " min. ",
  };
  for (int16_t i = 1; i <= hatchtpl::KitTexts::size; ++i) texts.set(i, entries[static_cast<size_t>(i - 1)]);
}

void fill_settings(hatchtpl::KitSettings& settings) {
  // A PC text attribute, background times 16 plus foreground: 1 * 16 + 11 = 27, light cyan on
  // blue.
  const int16_t status_attribute = 1 * 16 + 11;
  const std::array<int16_t, 19> entries = {55, 15, 120, 18, 72, 23, 1, status_attribute, 1, 0,
                                           5,  1,  120, 1,  0,  0,  1, 42,               1};
  for (int16_t i = 1; i <= 19; ++i) settings.set(i, entries[static_cast<size_t>(i - 1)]);
}

// Writes `tag` over the banner from `column` (1-based), keeping its length.
void put_tag(std::string& banner, size_t column, const std::string& tag) { banner.replace(column - 1, tag.size(), tag); }

}  // namespace

// The name takes 16 characters and the blanks 64, which makes the 80 columns that the tags are
// written into.
std::string plain_status_banner() { return " Hatchwerk v2.50" + std::string(64, ' '); }

std::string emulation_tag(const std::string& graphics_text) {
  if (graphics_text == "0") return "(ASCII)";
  if (graphics_text == "1") return " (ANSI)";
  // Byte codes from the left, a text sorting before any longer one it begins:
  // std::string compares its characters as unsigned bytes.
  if (graphics_text.compare("2") >= 0) return "  (AVT)";
  // Left for an empty text and for those sorting before "2", such as "10". put_tag then replaces
  // nothing and the banner keeps its blanks.
  return "";
}

// Shorter names are padded on the left to six characters, so the closing bracket stays in the same
// column for each kind.
std::string multitasker_tag(hatchtpl::MultitaskerKind kind) {
  switch (kind) {
    case hatchtpl::multitasker_windows: return " (WIN)";
    case hatchtpl::multitasker_desqview: return "  (DV)";
    case hatchtpl::multitasker_doubledos: return "(DDOS)";
    case hatchtpl::multitasker_pcmos: return " (PCM)";
    case hatchtpl::multitasker_os2: return "(OS/2)";
    default: return " (DOS)";
  }
}

DoorTables build_kit_tables(hatchtpl::Kit& kit, const CallerInfo& info) {
  DoorTables tables;
  fill_texts(tables.texts, info);
  fill_settings(tables.settings);
  // fill_settings stops at 19; number 20 is the reverse of the network check, 0 when one is
  // detected and 1 otherwise.
  tables.settings.set(20, static_cast<int16_t>(kit.detect_network() == 1 ? 0 : 1));

  std::string banner = tables.texts[24];
  put_tag(banner, emulation_tag_column, emulation_tag(tables.texts[34]));
  put_tag(banner, multitasker_tag_column, multitasker_tag(hatchtpl::detect_multitasker(kit.machine(), kit.state())));
  tables.texts.set(24, banner);

  tables.method = hatchtpl::comm_fossil;
  tables.handshake = hatchtpl::handshake_rts_cts;
  tables.irq = 0;
  return tables;
}

}  // namespace wallscrl
