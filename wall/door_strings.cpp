/*
 * Loads the door's texts from "string.dat", and holds the item read that turns a failure into the
 * end of the call, so callers need no error checks of their own.
 */
#include "wall/door_strings.h"

#include "kit/dos_messages.h"
#include "wall/dos_file.h"

namespace wallscrl {

void take_item(hatchtpl::Kit& kit, DosFile& file, ItemReader& reader, std::string& item) {
  const ItemStatus status = reader.read_item(item);
  if (status == ItemStatus::read) return;
  file.close();
  kit.fatal_exit(status == ItemStatus::past_end ? input_past_end_message
                                                : hatchtpl::dos_error_message(reader.error()));
}

DoorStrings read_door_strings(hatchtpl::Kit& kit) {
  DosFile file(kit.machine());
  if (const uint16_t error = file.open("string.dat", pc::OpenMode::read); error != 0)
    kit.fatal_exit(hatchtpl::dos_error_message(error));
  ItemReader reader(kit.machine(), file.handle());
  DoorStrings strings;
  // Only the order of the items ties a text to its field, so these calls must keep the file's
  // order.
  take_item(kit, file, reader, strings.message_dir);
  take_item(kit, file, reader, strings.menu_header);
  take_item(kit, file, reader, strings.menu_prompt);
  file.close();
  return strings;
}

}  // namespace wallscrl
