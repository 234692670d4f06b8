/*
 * Runs Fexist on a ScriptedMachine whose disk is a scratch directory, and checks both the answer
 * of a file search and the state it leaves in public fields. Real files are written first, then
 * searched under DOS-style paths; disk faults, DOS versions and interrupt replies are scripted on
 * the machine. The fixture tests follow a search from name to transfer area, error number and
 * restored critical error handler. The later tests call the error tables, the sharing classifier
 * and the search block builder directly, each on a freshly built object.
 */
#include "kit/fexist.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "support/scratch_dir.h"
#include "support/scripted_machine.h"

namespace {

using fexist::Fexist;
using support::ScratchDir;
using support::ScriptedMachine;

// A handler standing for whatever was in force before the test: it counts
// the faults it was asked about and answers "fail".
struct PreviousHandler {
  // Stays 0 in the disk fault test, which shows that the fault was never passed on to the earlier
  // handler.
  int calls = 0;
  // Static so that it fits a plain function pointer; the object arrives through `context`, which
  // must therefore point to a PreviousHandler.
  static uint8_t answer(void* context, uint16_t, uint16_t) {
    ++static_cast<PreviousHandler*>(context)->calls;
    return 3;
  }
  // The result holds a bare pointer to this object, so the object must be alive whenever a fault
  // may reach the handler. Two results from the same object compare equal, which the tests use to
  // see that it is installed again.
  pc::CriticalErrorHandler handler() { return pc::CriticalErrorHandler{&PreviousHandler::answer, this}; }
};

// Compares the whole AX, so function and subfunction must both match: 0x3000 counts AH 0x30 with
// AL 0 and no other AL. The count runs from the last time the log was emptied.
int interrupts_with(const ScriptedMachine& machine, uint8_t vector, uint16_t ax) {
  int n = 0;
  for (const auto& call : machine.interrupt_log)
    if (call.vector == vector && call.in.ax == ax) ++n;
  return n;
}

class FileFound : public ::testing::Test {
 protected:
  // Order matters: the machine is built from the directory's path and Fexist from the machine, and
  // they are destroyed in reverse.
  ScratchDir dir;
  ScriptedMachine machine {dir.path()};
  Fexist fexist {machine};
};

struct PathCase {
  const char* path;
  int16_t found;
  int16_t last_error;
};

// One Fexist object serves the whole table, so a 0 in `last_error` after a failing row also shows
// that the old number was dropped: "*.XYZ" leaves 53 and ".hidden" right after it must leave 0. A
// missing plain name gives no number, while a pattern without a match gives 53 and a missing
// directory 76.
TEST_F(FileFound, GivenFilesAndDirectoriesWhenTestedThenOnlyFilesMatchAndTheErrorNumberTellsWhy) {
  dir.write("DOOR.SYS", "x");
  dir.write("Node1/dorinfo1.def", "x");
  dir.write(".hidden", "x");
  dir.write("RO.TXT", "x");
  ::chmod(dir.file("RO.TXT").c_str(), 0444);
  ::mkfifo(dir.file("PIPE").c_str(), 0600);  // neither a file nor a directory: a system entry
  const PathCase cases[] = {
      {"DOOR.SYS", 1, 0},
      {"door.sys", 1, 0},
      {"NODE1\\DORINFO1.DEF", 1, 0},
      {"C:node1/Dorinfo1.Def", 1, 0},
      {"NODE1", 0, 0},              // a directory's own path
      {"NODE1\\MISSING.DEF", 0, 0},  // DOS code 2 leaves no error number
      {"NOWHERE\\DOOR.SYS", 0, 76},
      {"*.SYS", 1, 0},
      {"D??R.*", 1, 0},
      {"NODE1\\DORINFO?.DEF", 1, 0},
      {"*.XYZ", 0, 53},              // no more files
      {".hidden", 1, 0},
      {"RO.TXT", 1, 0},
      {"PIPE", 1, 0},
      {"", 0, 64},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fexist.file_found(c.path), c.found) << c.path;
    // The same answer in another form: -1 for found where file_found gives 1.
    EXPECT_EQ(fexist.probe_file(c.path), c.found ? -1 : 0) << c.path;
    // Read after both calls, so it is the number that stands once the second search is over.
    EXPECT_EQ(fexist.last_error, c.last_error) << c.path;
    EXPECT_EQ(fexist.critical_seen, 0) << c.path;
  }
}

// Both names exist on disk, so the refusal of the 65-character one can come only from its length,
// not from a missing file.
TEST_F(FileFound, GivenAPathOfMoreThan64CharactersWhenTestedThenNotSearchedButItsFirst64Are) {
  const std::string long_name(65, 'N');
  dir.write(long_name, "x");
  dir.write(long_name.substr(0, 64), "x");
  EXPECT_EQ(fexist.file_found(long_name), 0);
  EXPECT_EQ(fexist.last_error, 64);
  EXPECT_EQ(fexist.file_found(long_name.substr(0, 64)), 1);
  EXPECT_EQ(fexist.last_error, 0);
  EXPECT_EQ(fexist.search_name[63], 'N');
  // Index 63 holds the 64th character and index 64 the closing zero, so the buffer needs 65 bytes
  // for the longest accepted name.
  EXPECT_EQ(fexist.search_name[64], 0);
}

TEST_F(FileFound, GivenASearchWhenDoneThenNameTransferAreaAndResumePointStayAsTheSearchLeftThem) {
  dir.write("Door.Sys", "hello");
  ASSERT_EQ(fexist.file_found("door.*"), 1);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(fexist.search_name.data())), "door.*");
  // The machine is left pointing into the Fexist object itself, not at a copy, so a later DOS
  // search writes into this member.
  EXPECT_EQ(machine.transfer_area(), &fexist.transfer_area);
  // The area carries the name as spelled on disk, while `search_name` above keeps the caller's
  // lower-case pattern.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&fexist.transfer_area[pc::transfer_area_layout::name])),
            "Door.Sys");
  EXPECT_EQ(fexist.transfer_area[pc::transfer_area_layout::size], 5);
  EXPECT_EQ(fexist.resume_point, fexist::ResumePoint::probe_release);
  // A later test (a file display after the drop-file test) keeps the same area.
  EXPECT_EQ(fexist.file_found("missing"), 0);
  EXPECT_EQ(machine.transfer_area(), &fexist.transfer_area);
}

TEST_F(FileFound, GivenATestWhenItRunsThenTheDosVersionIsReadAndThePreviousHandlerIsBack) {
  PreviousHandler previous;
  machine.set_critical_error_handler(previous.handler());
  // The low byte is the major version and the high byte the minor one, so 0x0005 is DOS 5.0.
  machine.set_dos_version(0x0005);
  fexist.file_found("anything");
  EXPECT_EQ(fexist.version_major, 5);
  EXPECT_EQ(interrupts_with(machine, 0x21, 0x3000), 1);
  EXPECT_EQ(fexist.saved_critical_vector, previous.handler());
  EXPECT_EQ(machine.critical_error_handler(), previous.handler());
}

struct FaultCase {
  uint8_t critical_code;
  uint16_t extended_error;
  // Minor version in the high byte, major in the low: 0x1606 is 6.22 and 0x0002 is 2.0.
  uint16_t dos_version;
  int16_t last_error;
};

// Two sources compete for the number. From DOS 3 on, extended error 32 or 33 wins, so code 12 with
// 32 gives 86; under DOS 2 the same pair falls back to critical code 12 and gives 57.
TEST_F(FileFound, GivenADiskFaultWhenTestedThenZeroWithNoPromptAndTheErrorNumberOfTheFault) {
  dir.write("DOOR.SYS", "x");
  const FaultCase cases[] = {
      {2, 21, 0x1606, 71},     // drive not ready
      {0, 19, 0x1606, 70},     // write-protected
      {1, 20, 0x1606, 68},     // invalid unit
      {4, 23, 0x1606, 57},     // data error
      {7, 26, 0x1606, 72},     // unknown media
      {9, 28, 0x1606, 27},     // out of paper
      {10, 29, 0x1606, 25},    // write fault
      {12, 31, 0x1606, 57},    // general failure
      {13, 31, 0x1606, 127},   // beyond the table
      {0x40, 31, 0x1606, 127},
      {12, 32, 0x1606, 86},    // sharing violation, told by the extended error
      {12, 33, 0x1606, 85},    // lock violation
      {12, 32, 0x0002, 57},    // DOS 2 has no extended error: the critical code tells
      {2, 33, 0x0002, 71},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "code " << int(c.critical_code) << " extended " << c.extended_error
                                    << " version " << c.dos_version);
    PreviousHandler previous;
    machine.set_critical_error_handler(previous.handler());
    machine.set_dos_version(c.dos_version);
    // Emptied on each pass so that the count of extended error requests below covers this search
    // alone.
    machine.interrupt_log.clear();
    machine.inject_disk_fault(dir.path(), pc::DiskFault{c.critical_code, c.extended_error});
    EXPECT_EQ(fexist.file_found("DOOR.SYS"), 0);
    EXPECT_EQ(fexist.last_error, c.last_error);
    EXPECT_EQ(fexist.critical_seen, 0);
    EXPECT_EQ(machine.prompts_shown(), 0);
    EXPECT_EQ(previous.calls, 0);
    EXPECT_EQ(machine.critical_error_handler(), previous.handler());
    // The extended error is asked for (BX = 0) only where DOS has it.
    int asked = 0;
    for (const auto& call : machine.interrupt_log)
      if (call.vector == 0x21 && call.in.ah() == 0x59 && call.in.bx == 0) ++asked;
    EXPECT_EQ(asked, (c.dos_version & 0xFF) >= 3 ? 1 : 0);
    // Removed before the next row injects its own fault, and so that the search after the loop can
    // succeed.
    machine.clear_disk_faults();
  }
  // The same object finds the same file once the fault is gone, so a failed search leaves no
  // lasting refusal behind.
  EXPECT_EQ(fexist.file_found("DOOR.SYS"), 1);
  EXPECT_EQ(fexist.last_error, 0);
}

TEST_F(FileFound, GivenAFaultOnOneDirectoryWhenAnotherIsTestedAfterwardsThenThatOneIsFoundAgain) {
  dir.write("FLOPPY/DOOR.SYS", "x");
  dir.write("HARD/DOOR.SYS", "x");
  machine.inject_disk_fault(dir.file("FLOPPY"), pc::DiskFault{});
  EXPECT_EQ(fexist.file_found("FLOPPY\\DOOR.SYS"), 0);
  EXPECT_EQ(fexist.last_error, 71);
  EXPECT_EQ(fexist.file_found("HARD\\DOOR.SYS"), 1);
  EXPECT_EQ(fexist.last_error, 0);
  EXPECT_EQ(machine.prompts_shown(), 0);
  // No handler was set in this test, so the empty one must be back in force.
  EXPECT_EQ(machine.critical_error_handler(), pc::CriticalErrorHandler{});
}

// The lambda plays a critical error in the middle of a call: it raises the flag yet returns 0, the
// success code. The guard must turn that into a nonzero code and lower the flag, or the last call
// here, a true success, would be reported as a failure.
TEST_F(FileFound, GivenNoResumePointWhenACriticalErrorCutsACallShortThenTheCallFailsAndReturns) {
  fexist.resume_point = fexist::ResumePoint::none;
  fexist.critical_seen = 0;
  uint16_t code = fexist.guarded_dos_call([&] {
    fexist.critical_seen = 1;
    return uint16_t{0};
  });
  EXPECT_NE(code, 0);
  EXPECT_EQ(fexist.critical_seen, 0);
  // Without a critical error the call's own code passes through unchanged.
  code = fexist.guarded_dos_call([] { return uint16_t{18}; });
  EXPECT_EQ(code, 18);
  code = fexist.guarded_dos_call([] { return uint16_t{0}; });
  EXPECT_EQ(code, 0);
}

struct CodeCase {
  uint16_t code;
  int16_t number;
};

// Codes without an entry of their own give 127, among them 1, 7, 14 and those above 32. Entries 30
// and 31 give 85 and 86, the numbers the disk fault test expects for a lock and a sharing
// violation.
TEST(FexistTables, GivenADosOrInternalCodeWhenTurnedIntoAnErrorNumberThenTheTableEntry) {
  support::ScratchDir dir;
  support::ScriptedMachine machine(dir.path());
  Fexist fexist(machine);
  const CodeCase cases[] = {
      {0, 0},    {1, 127},  {2, 53},   {3, 76},   {4, 78},   {5, 75},   {6, 52},  {7, 127}, {14, 127},
      {15, 77},  {16, 75},  {17, 74},  {18, 53},  {19, 64},  {20, 58},  {21, 61}, {22, 67}, {23, 62},
      {24, 80},  {28, 84},  {29, 73},  {30, 85},  {31, 86},  {32, 87},  {33, 127}, {83, 127}, {65535, 127},
  };
  for (const auto& c : cases) {
    fexist.error_from_dos_code(c.code);
    EXPECT_EQ(fexist.last_error, c.number) << c.code;
  }
}

// The high byte is ignored: 0x1202 selects entry 2 and gives 71, and 0xFF00 selects entry 0 and
// gives 70. Low bytes past 12 give 127.
TEST(FexistTables, GivenACriticalErrorCodeWhenTurnedIntoAnErrorNumberThenItsLowByteSelects) {
  support::ScratchDir dir;
  support::ScriptedMachine machine(dir.path());
  Fexist fexist(machine);
  const CodeCase cases[] = {
      {0, 70}, {1, 68}, {2, 71}, {3, 57}, {5, 57}, {6, 57}, {7, 72}, {8, 57}, {9, 27}, {10, 25},
      {11, 57}, {12, 57}, {13, 127}, {255, 127}, {0x1202, 71}, {0xFF00, 70},
  };
  for (const auto& c : cases) {
    fexist.error_from_critical_code(c.code);
    EXPECT_EQ(fexist.last_error, c.number) << c.code;
  }
}

TEST(FexistOffered, GivenAnErrorNumberWhenQueriedThenPendingAndNumberFollowIt) {
  support::ScratchDir dir;
  support::ScriptedMachine machine(dir.path());
  Fexist fexist(machine);
  EXPECT_EQ(fexist.error_pending(), 0);
  EXPECT_EQ(fexist.error_number(), 0);
  const int16_t n = 53;
  fexist.set_error_number(n);
  EXPECT_EQ(fexist.error_pending(), -1);
  EXPECT_EQ(fexist.error_number(), 53);
  fexist.file_found("missing.txt");  // each test starts with no error
  EXPECT_EQ(fexist.error_pending(), 0);
}

TEST(FexistOffered, GivenAnAccessErrorWhenClassifiedThenTheExtendedErrorTellsSharingFromLocking) {
  support::ScratchDir dir;
  support::ScriptedMachine machine(dir.path());
  Fexist fexist(machine);
  uint16_t extended = 0;
  // Answers only the extended error request and returns false for other interrupts. It captures
  // `extended` by reference, so a new value set in the loop changes the next reply.
  machine.answer = [&](uint8_t vector, const pc::Registers& in, pc::Registers& out) {
    if (vector != 0x21 || in.ah() != 0x59) return false;
    out.ax = extended;
    return true;
  };
  struct Case {
    uint16_t code, extended, result;
    bool sharing;
  };
  // Extended error 32 gives 29 for code 1 but 31 for code 5, and 33 gives 30. Where the extended
  // error is neither, the result is 5 whatever code came in, as the row with code 2 shows.
  const Case cases[] = {
      {1, 32, 29, true}, {5, 32, 31, true}, {5, 33, 30, true}, {5, 5, 5, false}, {2, 0, 5, false},
      {5, 21, 5, false},
  };
  for (const auto& c : cases) {
    extended = c.extended;
    EXPECT_EQ(fexist.classify_access_error(c.code), c.result) << c.code << " " << c.extended;
    const fexist::SharingAnswer answer = fexist.sharing_error_code();
    EXPECT_EQ(answer.sharing, c.sharing) << c.extended;
    // Without a sharing problem the raw extended error comes back: 21 stays 21 here, though the
    // classifier above turns it into 5.
    EXPECT_EQ(answer.code, c.sharing ? (c.extended == 32 ? 31 : 30) : c.extended);
  }
}

TEST(FexistOffered, GivenAnAttributeWhenTheSearchBlockIsBuiltThenAnExtendedBlockForEveryName) {
  support::ScratchDir dir;
  support::ScriptedMachine machine(dir.path());
  Fexist fexist(machine);
  // Filled with a nonzero pattern first, so a byte the builder fails to write shows up as 0xAA
  // instead of passing for a zero.
  fexist.search_fcb.fill(0xAA);
  fexist.build_search_fcb(0x27);
  // Layout of a DOS extended file control block: 0xFF marks it, byte 6 is the attribute, byte 7
  // the drive (0 is the current one), and bytes 8 to 18 are the 8 + 3 name characters, where "?"
  // matches any.
  for (size_t i = 0; i < fexist.search_fcb.size(); ++i) {
    uint8_t expected = 0;
    if (i == 0) expected = 0xFF;
    if (i == 6) expected = 0x27;
    if (i >= 8 && i <= 18) expected = '?';
    EXPECT_EQ(fexist.search_fcb[i], expected) << i;
  }
}

TEST(FexistState, GivenANewModuleWhenNothingRanThenEveryFieldIsZero) {
  support::ScratchDir dir;
  support::ScriptedMachine machine(dir.path());
  Fexist fexist(machine);
  EXPECT_EQ(fexist.saved_critical_vector, pc::CriticalErrorHandler{});
  EXPECT_EQ(fexist.resume_point, fexist::ResumePoint::none);
  EXPECT_EQ(fexist.last_error, 0);
  EXPECT_EQ(fexist.critical_seen, 0);
  EXPECT_EQ(fexist.version_major, 0);
  for (uint8_t b : fexist.search_name) EXPECT_EQ(b, 0);
  for (uint8_t b : fexist.transfer_area) EXPECT_EQ(b, 0);
}

}  // namespace
