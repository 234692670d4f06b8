#include <gtest/gtest.h>

#include <string>

#include "wall/drop_files.h"

namespace {

using namespace wallscrl;

struct KindCase {
  const char* path;
  DropFileKind kind;
};

TEST(DetectDropKind, GivenAnUpperCasedPathWhenTestedInOrderThenTheLastMatchingTestWins) {
  const KindCase cases[] = {
      {"C:\\BBS\\DORINFO1.DEF", drop_dorinfo},
      {"DORINFO", drop_dorinfo},
      {"DOOR.SYS", drop_door_sys},
      {"C:\\DORINFO\\DOOR.SYS", drop_door_sys},         // a directory name decides too; test 2 after 1
      {"C:\\DOOR.SYS\\DORINFO1.DEF", drop_door_sys},
      {"INFO.BBS", drop_info_bbs},
      {"C:\\BBS\\INFO.BBS", drop_info_bbs},
      {"INFO.BBS.OLD", drop_unrecognised},               // test 3 looks at the end only
      {"INFO.BBS ", drop_unrecognised},                  // a trailing blank is part of the path
      {"NFO.BBS", drop_unrecognised},                    // shorter than the text it looks for
      {"CALLINFO.BBS", drop_callinf},                    // tests 3 and 4 match; 4 comes later
      {"C:\\CALLINF\\X", drop_callinf},
      {"SFDOORS.DAT", drop_sf_dat},
      {"C:\\SF\\USERS.DAT", drop_sf_dat},
      {"X.DAT\\SF", drop_sf_dat},                        // either order
      {"SFDOORS.TXT", drop_unrecognised},
      {"DOORS.DAT", drop_unrecognised},
      {"C:\\SFDOORS\\DOOR.SYS.DAT", drop_sf_dat},        // test 5 after test 2
      {"CHAIN.TXT", drop_chain_txt},
      {"C:\\SF\\CHAIN.TXT.DAT", drop_chain_txt},         // test 6 after test 5
      {"CHAIN.TX", drop_unrecognised},
      {"PCBOARD.SYS", drop_pcboard},
      {"C:\\PCBOARD\\DOOR.SYS", drop_pcboard},           // whatever the file name
      {"C:\\PCBOARD\\CHAIN.TXT", drop_pcboard},
      {"door.sys", drop_unrecognised},                   // the tests are exact: the path comes upper-cased
      {"README.TXT", drop_unrecognised},
      {"", drop_unrecognised},
  };
  for (const auto& c : cases) EXPECT_EQ(detect_drop_kind(c.path), c.kind) << c.path;
}

TEST(DetectDropKind, GivenTheNamedKindsThenTheirValuesAreTheNumbersTheDoorUses) {
  EXPECT_EQ(drop_unrecognised, -1);
  EXPECT_EQ(drop_local, 0);
  EXPECT_EQ(drop_dorinfo, 1);
  EXPECT_EQ(drop_door_sys, 2);
  EXPECT_EQ(drop_info_bbs, 3);
  EXPECT_EQ(drop_callinf, 4);
  EXPECT_EQ(drop_sf_dat, 5);
  EXPECT_EQ(drop_chain_txt, 6);
  EXPECT_EQ(drop_pcboard, 7);
  EXPECT_EQ(sizeof(DropFileKind), 2u);
}

TEST(DropFilePath, GivenACommandTailWhenTakenThenLeadingBlanksGoLettersRiseAndTheCarriageReturnCuts) {
  struct Case {
    std::string tail;
    std::string path;
  };
  const Case cases[] = {
      {"", ""},
      {"    ", ""},
      {"c:\\bbs\\door.sys", "C:\\BBS\\DOOR.SYS"},
      {"   node1\\Dorinfo1.Def", "NODE1\\DORINFO1.DEF"},
      {"door.sys  ", "DOOR.SYS  "},  // trailing blanks kept
      {"door.sys\rjunk", "DOOR.SYS"},
      {"\r", ""},
      {"\x84" "bc\x81", "\x84" "BC\x81"},  // only a to z change
      {"my door.sys", "MY DOOR.SYS"},
      {"\tdoor.sys", "\tDOOR.SYS"},  // only blanks are leading blanks
  };
  for (const auto& c : cases) EXPECT_EQ(drop_file_path(c.tail), c.path) << c.tail;
}

}  // namespace
