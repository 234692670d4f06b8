#include "wall/message_file.h"

#include <algorithm>
#include <cstdio>

#include "kit/dos_messages.h"
#include "wall/dos_file.h"

namespace wallscrl {
namespace {

const std::string line_end = "\r\n";
const std::string disk_full_message = "Disk full";

// WALLSCRL.000 to WALLSCRL.999: one per post in progress, so posts on two
// lines at once never write into the same file.
constexpr int temporary_names = 1000;
constexpr size_t largest_write = 0x8000;

std::string temporary_name(int n) {
  char extension[8];
  std::snprintf(extension, sizeof extension, ".%03d", n);
  return std::string("WALLSCRL") + extension;
}

// Creates the first temporary name that no file holds yet. The create is
// exclusive, so a name another post took a moment ago is passed over.
uint16_t create_temporary(DosFile& file, const std::string& dir, std::string& path) {
  for (int n = 0; n < temporary_names; ++n) {
    path = dir + temporary_name(n);
    const uint16_t error = file.create_new(path);
    if (error != pc::dos_error::file_exists) return error;
  }
  return pc::dos_error::access_denied;  // every name is taken
}

// A write into a file just created fails only for want of room (which DOS
// reports as a short write) or through a disk fault.
std::optional<std::string> write_all(pc::Machine& machine, int16_t handle, const std::string& bytes) {
  size_t at = 0;
  while (at < bytes.size()) {
    const auto count = static_cast<uint16_t>(std::min(bytes.size() - at, largest_write));
    uint16_t done = 0;
    const uint16_t error =
        machine.write_file(handle, reinterpret_cast<const uint8_t*>(bytes.data() + at), count, done);
    if (error == pc::dos_error::fail_on_int24) return hatchtpl::dos_error_message(error);
    if (error != 0 || done < count) return disk_full_message;
    at += done;
  }
  return std::nullopt;
}

std::optional<std::string> failure_of(uint16_t error) {
  if (error == 0) return std::nullopt;
  return hatchtpl::dos_error_message(error);
}

}  // namespace

std::string wall_message_bytes(const std::string& name, const WallLines& lines) {
  std::string bytes = name + line_end;
  for (const std::string& line : lines) bytes += line + line_end;
  return bytes;
}

std::optional<std::string> replace_file(pc::Machine& machine, const std::string& dir, const std::string& name,
                                        const std::string& bytes) {
  // A message file that could not be opened for writing (read-only: the
  // sysop froze the wall) is not replaced behind its back.
  {
    int16_t handle = 0;
    const uint16_t error = machine.open_file(dir + name, pc::OpenMode::write, handle);
    if (error == 0) machine.close_file(handle);
    else if (error == pc::dos_error::access_denied) return hatchtpl::dos_error_message(error);
  }
  DosFile file(machine);
  std::string temporary;
  if (const uint16_t error = create_temporary(file, dir, temporary); error != 0)
    return hatchtpl::dos_error_message(error);

  std::optional<std::string> failure = write_all(machine, file.handle(), bytes);
  if (!failure) failure = failure_of(machine.commit_file(file.handle()));
  const uint16_t close_error = file.close();
  if (!failure) failure = failure_of(close_error);
  // The rename replaces the old message in one step: a reader opens either.
  if (!failure) failure = failure_of(machine.rename_file(temporary, dir + name));
  if (failure) machine.delete_file(temporary);
  return failure;
}

}  // namespace wallscrl
