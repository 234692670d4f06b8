// "string.dat": the three texts a sysop sets for the door, read once at the
// start of the call; and the item read that ends the call on a failure, which
// the message file's reader shares.
#pragma once

#include <string>

#include "kit/kit.h"
#include "wall/dos_file.h"
#include "wall/item_reader.h"

namespace wallscrl {

struct DoorStrings {
  std::string message_dir;  // put before the message file's name as it stands: empty or ending in "\"
  std::string menu_header;
  std::string menu_prompt;
  bool operator==(const DoorStrings&) const = default;
};

// Reads items 1 to 3 of "string.dat" in the current directory. A file that
// cannot be opened or read, or holds fewer than three items, ends the call
// through the kit's fatal_exit, the file closed first.
DoorStrings read_door_strings(hatchtpl::Kit& kit);

// One item of `reader` into `item`; on failure closes `file` and ends the
// call through fatal_exit with the message that names the failure.
void take_item(hatchtpl::Kit& kit, DosFile& file, ItemReader& reader, std::string& item);

}  // namespace wallscrl
