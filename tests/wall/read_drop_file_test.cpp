/*
 * Checks how a drop file left by a BBS becomes a CallerInfo, one test per file layout and a last
 * one for calls that must fail. The tables hand raw file bytes and the expected caller to `check`,
 * which passes each through `read`: the bytes go to a scratch directory, `read_drop_file` opens
 * them through the scripted machine, and the result is compared as a whole. A usable file thus has
 * to give the right value in every field, and an unusable one has to give nothing. Each test
 * starts from a good file and changes one thing per case.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "drop_file_fixtures.h"
#include "support/scratch_dir.h"
#include "support/scripted_machine.h"
#include "wall/drop_files.h"

namespace {

using fixtures::Lines;
using fixtures::text_file;
using wallscrl::CallerInfo;
using wallscrl::DropFileKind;

// The board name defaults to empty because DORINFO is the one layout here whose expected caller
// has one.
CallerInfo caller(std::string user, std::string speed, std::string port, std::string graphics,
                  std::string minutes, std::string bbs = "") {
  CallerInfo info;
  info.user_name = std::move(user);
  info.speed_text = std::move(speed);
  info.port_text = std::move(port);
  info.graphics_text = std::move(graphics);
  info.minutes_text = std::move(minutes);
  info.bbs_name = std::move(bbs);
  return info;
}

// One drop file and what reading it gives: nothing when it is unusable.
struct DropCase {
  // Shown by SCOPED_TRACE when the case fails, so the table row can be found.
  std::string what;
  std::string bytes;
  std::optional<CallerInfo> expected;
};

class ReadDropFile : public ::testing::Test {
 protected:
  // Reads `bytes` as a drop file of `kind`; the file is closed again either way.
  std::optional<CallerInfo> read(DropFileKind kind, const std::string& name, const std::string& bytes) {
    // Rewrites the same name for each case, so no bytes of the case before may remain.
    dir.write(name, bytes);
    // A fresh caller for each read: a field the reader leaves alone compares as its default, not
    // as a leftover of the last case.
    CallerInfo info;
    const bool ok = wallscrl::read_drop_file(machine, kind, name, info);
    // DOS keeps handles 0 to 4 for the standard devices, so the first file a program opens gets 5.
    // The check is an EXPECT because an ASSERT returns without a value, which does not compile in
    // a function that returns one.
    EXPECT_FALSE(machine.disk().handle_path(5)) << "the drop file was left open";
    if (!ok) return std::nullopt;
    return info;
  }

  void check(DropFileKind kind, const std::string& name, const std::vector<DropCase>& cases) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      const auto got = read(kind, name, c.bytes);
      // Must be an ASSERT: it guarantees that `expected` holds a value when `got` does, before
      // both are dereferenced below. A mismatch leaves `check`, so the later cases of that table
      // do not run.
      ASSERT_EQ(got.has_value(), c.expected.has_value());
      if (got) {
        EXPECT_EQ(*got, *c.expected);
      }
    }
  }

  // Declared before the machine, which takes its path; members are built in this order, so
  // swapping them would use the directory before it exists.
  support::ScratchDir dir;
  support::ScriptedMachine machine {dir.path()};
};

TEST_F(ReadDropFile, GivenDorinfoFilesWhenReadThenBoardPortSpeedNameGraphicsAndMinutes) {
  const Lines base = {"THE WALL BBS", "SYSOP", "NAME", "COM2", "2400 BAUD,N,8,1", "0",
                      "JOHN", "DOE", "NEW YORK", "1", "100", "45"};
  // "COM2" becomes port "2", while the speed line is kept whole, with its parity and bits. First
  // and last name are joined by one blank, which stays even when the last name is empty.
  const CallerInfo full = caller("JOHN DOE", "2400 BAUD,N,8,1", "2", "1", "45", "THE WALL BBS");
  auto changed = [&](auto change) {
    CallerInfo info = full;
    change(info);
    return info;
  };
  check(wallscrl::drop_dorinfo, "DORINFO1.DEF",
        {
            {"a DOS file", text_file(base), full},
            {"line feeds alone", text_file(base, "\n"), full},
            {"carriage returns alone", text_file(base, "\r"), full},
            {"no line end after the last line", text_file(base).substr(0, text_file(base).size() - 2), full},
            {"longer than needed", text_file(fixtures::with_extra(base, 5)), full},
            {"one line short", text_file(fixtures::without_last(base)), std::nullopt},
            {"empty", "", std::nullopt},
            {"end mark before line 12", text_file(fixtures::without_last(base)) + "\x1A" "45\r\n", std::nullopt},
            {"end mark after line 12", text_file(base) + "\x1A", full},
            {"end mark inside line 12", text_file(fixtures::without_last(base)) + "4\x1A" "5\r\n",
             changed([](CallerInfo& i) { i.minutes_text = "4"; })},
            {"empty last name", text_file(fixtures::with_line(base, 8, "")),
             changed([](CallerInfo& i) { i.user_name = "JOHN "; })},
            {"port COM0", text_file(fixtures::with_line(base, 4, "COM0")),
             changed([](CallerInfo& i) { i.port_text = "0"; })},
            {"empty port line", text_file(fixtures::with_line(base, 4, "")),
             changed([](CallerInfo& i) { i.port_text = ""; })},
            {"blanks kept, bytes 0 dropped", text_file(fixtures::with_line(base, 12, std::string(" 4\0" "5 ", 5))),
             changed([](CallerInfo& i) { i.minutes_text = " 45 "; })},
            {"commas and quotes have no meaning", text_file(fixtures::with_line(base, 1, "\"A, B\" BBS")),
             changed([](CallerInfo& i) { i.bbs_name = "\"A, B\" BBS"; })},
            {"an empty dropped line", text_file(fixtures::with_line(base, 9, "")), full},
        });
}

TEST_F(ReadDropFile, GivenDoorSysFilesWhenReadThenPortCharacterSpeedInBaudAndGraphicsFromTheMode) {
  const Lines base = fixtures::numbered_lines(20, {{1, "COM1:"}, {2, "19200"}, {10, "JANE SMITH"}, {19, "30"},
                                                   {20, "GR"}});
  const CallerInfo full = caller("JANE SMITH", "19200 Baud", "1", "1", "30");
  auto with = [&](size_t n, const std::string& text) { return text_file(fixtures::with_line(base, n, text)); };
  auto changed = [&](auto change) {
    CallerInfo info = full;
    change(info);
    return info;
  };
  const auto no_graphics = changed([](CallerInfo& i) { i.graphics_text = ""; });
  check(wallscrl::drop_door_sys, "DOOR.SYS",
        {
            {"a DOS file", text_file(base), full},
            {"line feeds alone", text_file(base, "\n"), full},
            {"longer than needed", text_file(fixtures::with_extra(base, 30)), full},
            {"one line short", text_file(fixtures::without_last(base)), std::nullopt},
            {"mode RIP", with(20, "RIP"), full},
            {"mode NG", with(20, "NG"), no_graphics},
            {"mode in lower case", with(20, "gr"), no_graphics},
            {"mode with a blank", with(20, "GR "), no_graphics},
            {"port COM0:", with(1, "COM0:"), changed([](CallerInfo& i) { i.port_text = "0"; })},
            {"port line too short", with(1, "COM"), changed([](CallerInfo& i) { i.port_text = ""; })},
            {"port without colon", with(1, "COM4"), changed([](CallerInfo& i) { i.port_text = "4"; })},
            {"empty speed", with(2, ""), changed([](CallerInfo& i) { i.speed_text = " Baud"; })},
        });
}

TEST_F(ReadDropFile, GivenInfoBbsFilesWhenReadThenTheLocalFlagMakesThePortZero) {
  const Lines base = fixtures::numbered_lines(9, {{1, "BOB JONES"}, {2, "9600"}, {3, "2"}, {5, "FALSE"},
                                                  {7, "60"}, {8, "TRUE"}});
  // Unlike DOOR.SYS, the speed is taken as it stands, without " Baud".
  const CallerInfo full = caller("BOB JONES", "9600", "2", "1", "60");
  auto with = [&](size_t n, const std::string& text) { return text_file(fixtures::with_line(base, n, text)); };
  auto changed = [&](auto change) {
    CallerInfo info = full;
    change(info);
    return info;
  };
  check(wallscrl::drop_info_bbs, "INFO.BBS",
        {
            {"a DOS file", text_file(base), full},
            {"line feeds alone", text_file(base, "\n"), full},
            {"longer than needed", text_file(fixtures::with_extra(base, 1)), full},
            {"one line short", text_file(fixtures::without_last(base)), std::nullopt},
            {"local", with(5, "TRUE"), changed([](CallerInfo& i) { i.port_text = "0"; })},
            {"local in lower case", with(5, "true"), full},
            {"no graphics", with(8, "FALSE"), changed([](CallerInfo& i) { i.graphics_text = ""; })},
            {"graphics in lower case", with(8, "true"), changed([](CallerInfo& i) { i.graphics_text = ""; })},
        });
}

TEST_F(ReadDropFile, GivenCallinfoFilesWhenReadThenTheSpeedCodeSelectsTheSpeedText) {
  const Lines base = fixtures::numbered_lines(29, {{1, "ALICE COOPER"}, {2, "2"}, {5, "25"}, {6, "COLOR"},
                                                   {28, "REMOTE"}, {29, "COM3"}});
  const CallerInfo full = caller("ALICE COOPER", "1200 Baud", "3", "1", "25");
  auto with = [&](size_t n, const std::string& text) { return text_file(fixtures::with_line(base, n, text)); };
  auto speed = [&](const std::string& text) {
    CallerInfo info = full;
    info.speed_text = text;
    return info;
  };
  // A board on Linux writes the first 16 lines with CR LF and the rest with LF alone.
  const std::string mixed = text_file(Lines(base.begin(), base.begin() + 16)) +
                            text_file(Lines(base.begin() + 16, base.end()), "\n");
  // The codes do not rise with the speed: 3 is 9600 and 4 is 2400. Another number becomes the text
  // itself, as "9" does. The line is read as a leading number, rounded ("1.5" gives 2, so 1200)
  // and held to 16 bits, so "-40000" becomes "-32768"; text without a number counts as 0.
  check(wallscrl::drop_callinf, "CALLINFO.BBS",
        {
            {"a DOS file", text_file(base), full},
            {"line feeds alone after line 16", mixed, full},
            {"line feeds alone", text_file(base, "\n"), full},
            {"longer than needed", text_file(fixtures::with_extra(base, 3)), full},
            {"one line short", text_file(fixtures::without_last(base)), std::nullopt},
            {"code 1", with(2, "1"), speed("300 Baud")},
            {"code 2 with a leading blank", with(2, " 2"), speed("1200 Baud")},
            {"code 3", with(2, "3"), speed("9600 Baud")},
            {"code 4", with(2, "4"), speed("2400 Baud")},
            {"code 5", with(2, "5"), speed("5")},
            {"code 9", with(2, "9"), speed("9")},
            {"empty code", with(2, ""), speed("0")},
            {"no number", with(2, "FAST"), speed("0")},
            {"number then text", with(2, "4 X"), speed("2400 Baud")},
            {"rounded down", with(2, "2.4"), speed("1200 Baud")},
            {"rounded up at a half", with(2, "1.5"), speed("1200 Baud")},
            {"negative", with(2, "-7"), speed("-7")},
            {"far too large saturates", with(2, "99999999999999999999"), speed("32767")},
            {"far too small saturates", with(2, "-40000"), speed("-32768")},
            {"mono display", with(6, "MONO"), [&] {
               CallerInfo info = full;
               info.graphics_text = "";
               return info;
             }()},
            {"mono in lower case", with(6, "mono"), full},
            {"local", with(28, "LOCAL"), [&] {
               CallerInfo info = full;
               info.port_text = "0";
               return info;
             }()},
        });
}

TEST_F(ReadDropFile, GivenSfDatFilesWhenReadThenSpeedInBaudAndTheGraphicsFlag) {
  // Port and graphics both come out as "1" here, but from different lines: 6 is copied, while 10
  // has to be "TRUE".
  const Lines base = fixtures::numbered_lines(11, {{2, "CAROL KING"}, {5, "14400"}, {6, "1"}, {7, "90"},
                                                   {10, "TRUE"}});
  const CallerInfo full = caller("CAROL KING", "14400 Baud", "1", "1", "90");
  check(wallscrl::drop_sf_dat, "SFDOORS.DAT",
        {
            {"a DOS file", text_file(base), full},
            {"line feeds alone", text_file(base, "\n"), full},
            {"longer than needed", text_file(fixtures::with_extra(base, 2)), full},
            {"one line short", text_file(fixtures::without_last(base)), std::nullopt},
            {"no graphics", text_file(fixtures::with_line(base, 10, "FALSE")), [&] {
               CallerInfo info = full;
               info.graphics_text = "";
               return info;
             }()},
        });
}

// The file gives seconds, so the minutes are worked out: round to a whole second, divide by 60,
// drop the fraction. Results of zero or more get a leading blank where a minus sign would stand,
// hence " 60" for 3600.
TEST_F(ReadDropFile, GivenChainTxtFilesWhenReadThenSecondsLeftBecomeWholeMinutes) {
  const Lines base = fixtures::numbered_lines(32, {{3, "DAVE GROHL"}, {14, "1"}, {16, "3600"}, {20, "38400"},
                                                   {21, "2"}});
  const CallerInfo full = caller("DAVE GROHL", "38400", "2", "1", " 60");
  auto minutes = [&](const std::string& seconds, const std::string& text) {
    return DropCase{"", text_file(fixtures::with_line(base, 16, seconds)), [&] {
                      CallerInfo info = full;
                      info.minutes_text = text;
                      return info;
                    }()};
  };
  std::vector<DropCase> cases = {
      {"a DOS file", text_file(base), full},
      {"line feeds alone", text_file(base, "\n"), full},
      {"longer than needed", text_file(fixtures::with_extra(base, 4)), full},
      {"one line short", text_file(fixtures::without_last(base)), std::nullopt},
  };
  // "119.5" shows that rounding comes before the division: 120 seconds make 2 minutes, where 119.5
  // / 60 cut off would give 1. In the same way "-59.6" becomes -60 and then "-1", while "-30" is
  // cut towards zero to " 0". Values beyond 32 bits are held at the limit: 2147483647 / 60 gives
  // 35791394.
  for (const auto& [seconds, text] : std::vector<std::pair<std::string, std::string>>{
           {"7200", " 120"}, {"30", " 0"}, {"59", " 0"}, {"  89.5", " 1"}, {"89.4", " 1"}, {"119.5", " 2"},
           {"", " 0"}, {"LOTS", " 0"}, {"-61", "-1"}, {"-30", " 0"}, {"-59.6", "-1"},
           {"99999999999", " 35791394"}, {"-99999999999", "-35791394"}}) {
    DropCase c = minutes(seconds, text);
    c.what = "seconds '" + seconds + "'";
    cases.push_back(c);
  }
  check(wallscrl::drop_chain_txt, "CHAIN.TXT", cases);
}

// This layout is a binary record, not lines, so its rules differ: fields have fixed places, 127
// bytes are the least that will do, and byte 26 does not end the file.
TEST_F(ReadDropFile, GivenPcboardRecordsWhenReadThenTheBinaryFieldsFillTheCaller) {
  using fixtures::PcboardRecord;
  const CallerInfo full = caller("ERIN PCB", "9600", "1", "1", "300");
  // Changes the fields first and turns the record into bytes afterwards, so each case touches one
  // field of an otherwise good record.
  auto record = [](auto change) {
    PcboardRecord r;
    change(r);
    return r.bytes();
  };
  auto changed = [&](auto change) {
    CallerInfo info = full;
    change(info);
    return info;
  };
  // Name and speed lose blanks and bytes 0 at their end, in any mixture, but keep leading blanks.
  // The name cases fill 25 bytes (8 + 17, 12 + 13 and 6 + 19) and the speed cases 5, so "38400"
  // leaves no room for padding.
  check(wallscrl::drop_pcboard, "PCBOARD.SYS",
        {
            {"127 bytes", PcboardRecord{}.bytes(), full},
            {"longer than needed", PcboardRecord{}.bytes(300), full},
            {"one byte short", PcboardRecord{}.bytes(126), std::nullopt},
            {"no graphics", record([](PcboardRecord& r) { r.graphics = 'N'; }),
             changed([](CallerInfo& i) { i.graphics_text = ""; })},
            {"graphics in lower case", record([](PcboardRecord& r) { r.graphics = 'y'; }),
             changed([](CallerInfo& i) { i.graphics_text = ""; })},
            {"name padded with bytes 0", record([](PcboardRecord& r) { r.name = "ERIN PCB" + std::string(17, '\0'); }),
             full},
            {"name padded with blanks and bytes 0",
             record([](PcboardRecord& r) { r.name = std::string("ERIN PCB \0 \0", 12) + std::string(13, ' '); }),
             full},
            {"leading blanks kept", record([](PcboardRecord& r) { r.name = "  ERIN" + std::string(19, ' '); }),
             changed([](CallerInfo& i) { i.user_name = "  ERIN"; })},
            {"full speed field", record([](PcboardRecord& r) { r.speed = "38400"; }),
             changed([](CallerInfo& i) { i.speed_text = "38400"; })},
            {"speed padded with bytes 0", record([](PcboardRecord& r) { r.speed = std::string("2400\0", 5); }),
             changed([](CallerInfo& i) { i.speed_text = "2400"; })},
            {"byte 26 is data", record([](PcboardRecord& r) {
               // Byte 26 would end a text layout; here it is the low half of the minutes, 26 + 0 *
               // 256.
               r.minutes_low = 26;
               r.minutes_high = 0;
             }),
             changed([](CallerInfo& i) { i.minutes_text = "26"; })},
            {"negative minutes", record([](PcboardRecord& r) {
               // The two bytes form a signed 16-bit number, so FFFF is -1 and not 65535.
               r.minutes_low = 0xFF;
               r.minutes_high = 0xFF;
             }),
             changed([](CallerInfo& i) { i.minutes_text = "-1"; })},
            {"lowest minutes", record([](PcboardRecord& r) {
               // Low byte first: 00 then 80 is 8000 hex, the smallest signed value. Swapped halves
               // would give 128.
               r.minutes_low = 0x00;
               r.minutes_high = 0x80;
             }),
             changed([](CallerInfo& i) { i.minutes_text = "-32768"; })},
            {"local port", record([](PcboardRecord& r) { r.port = '0'; }),
             changed([](CallerInfo& i) { i.port_text = "0"; })},
        });
}

TEST_F(ReadDropFile, GivenAFileThatCannotBeOpenedOrNoKindWhenReadThenFailure) {
  // Shared by all the calls below and compared with a default caller at the end, so a failing read
  // must not leave half a caller behind.
  CallerInfo info;
  EXPECT_FALSE(wallscrl::read_drop_file(machine, wallscrl::drop_door_sys, "MISSING.SYS", info));
  dir.write("NODE1/DOOR.SYS/keep", "x");  // a directory where the file should be
  EXPECT_FALSE(wallscrl::read_drop_file(machine, wallscrl::drop_door_sys, "NODE1\\DOOR.SYS", info));
  // A file with enough lines for DOOR.SYS, so the next two refusals come from the kind and not
  // from the content.
  dir.write("DOOR.SYS", text_file(fixtures::numbered_lines(20, {})));
  EXPECT_FALSE(wallscrl::read_drop_file(machine, wallscrl::drop_unrecognised, "DOOR.SYS", info));
  EXPECT_FALSE(wallscrl::read_drop_file(machine, wallscrl::drop_local, "DOOR.SYS", info));
  // Comes last, since the calls before it need the file without a fault. The kind is valid again,
  // which leaves the fault as the reason for the failure.
  machine.inject_disk_fault(dir.file("DOOR.SYS"), pc::DiskFault{});
  EXPECT_FALSE(wallscrl::read_drop_file(machine, wallscrl::drop_door_sys, "DOOR.SYS", info));
  EXPECT_EQ(info, CallerInfo{});
  EXPECT_FALSE(machine.disk().handle_path(5));
}

}  // namespace
