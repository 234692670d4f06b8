// One drop file of each of the seven kinds for a caller on serial port 1
// with an ANSI terminal and an hour left.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "../wall/drop_file_fixtures.h"

namespace e2e {

struct RemoteDropFile {
  std::string kind;      // for the test's name
  std::string path;      // as stored under the door's directory
  std::string command;   // the command line naming it, as a board may write it
  std::string bytes;
  std::string bbs_name;  // what the menu's quit line names
};

inline void PrintTo(const RemoteDropFile& file, std::ostream* out) { *out << file.path; }

inline std::vector<RemoteDropFile> remote_drop_files() {
  using fixtures::numbered_lines;
  using fixtures::text_file;
  return {
      {"Dorinfo", "node1/DORINFO1.DEF", "node1\\dorinfo1.def",
       text_file({"WALL BBS", "A", "B", "COM1", "2400 BAUD,N,8,1", "x", "JOHN", "DOE", "x", "1", "x", "60"}),
       "WALL BBS"},
      {"DoorSys", "node1/DOOR.SYS", "NODE1\\DOOR.SYS",
       text_file(numbered_lines(20, {{1, "COM1:"}, {2, "2400"}, {10, "JANE DOE"}, {19, "60"}, {20, "GR"}})), ""},
      {"InfoBbs", "node1/INFO.BBS", "node1/info.bbs",
       text_file(numbered_lines(9, {{1, "BOB"}, {2, "2400"}, {3, "1"}, {5, "FALSE"}, {7, "60"}, {8, "TRUE"}})), ""},
      {"Callinfo", "node1/CALLINFO.BBS", "Node1\\CallInfo.bbs",
       text_file(numbered_lines(29, {{1, "ALICE"}, {2, "4"}, {5, "60"}, {6, "COLOR"}, {28, "REMOTE"},
                                     {29, "COM1"}})),
       ""},
      {"SfDoors", "node1/SFDOORS.DAT", "node1/SFDOORS.DAT",
       text_file(numbered_lines(11, {{2, "CAROL"}, {5, "9600"}, {6, "1"}, {7, "60"}, {10, "TRUE"}})), ""},
      {"ChainTxt", "node1/CHAIN.TXT", "node1/chain.txt",
       text_file(numbered_lines(32, {{3, "DAVE"}, {14, "1"}, {16, "3600"}, {20, "9600"}, {21, "1"}})), ""},
      {"Pcboard", "node1/PCBOARD.SYS", "NODE1/PCBOARD.SYS",
       [] {
         fixtures::PcboardRecord record;  // port 1, graphics "Y", 300 minutes
         return record.bytes();
       }(),
       ""},
  };
}

inline RemoteDropFile remote_drop_file(const std::string& kind) {
  for (const auto& file : remote_drop_files())
    if (file.kind == kind) return file;
  return {};
}

}  // namespace e2e
