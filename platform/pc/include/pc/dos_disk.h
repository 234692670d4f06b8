// The DOS file system over a host directory tree. DOS paths ("C:\BBS\DOOR.SYS",
// "door.sys", "..\x") become host paths: "\" and "/" both separate, a drive
// letter is dropped, and each component is matched case-blind against its
// directory, so names that differ only in case are one file, as on DOS. Where
// a directory holds several such names, the smallest in byte order is the one
// every path names, however it is spelt.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "pc/file_replacement.h"
#include "pc/machine.h"

namespace pc {

// One matched directory entry, in the terms find-first reports.
struct DosEntry {
  std::string host_path;
  std::string name;  // the host name, as found
  uint8_t attribute = 0;
  uint32_t size = 0;
  uint16_t time = 0;
  uint16_t date = 0;
};

class DosDisk {
 public:
  // `current_directory` is the host directory a relative DOS path starts from.
  explicit DosDisk(std::string current_directory);
  ~DosDisk() { close_all(); }
  DosDisk(const DosDisk&) = delete;
  DosDisk& operator=(const DosDisk&) = delete;

  const std::string& current_directory() const { return cwd_; }

  // The host path of an existing file or directory, or of a file to create
  // (an existing case-blind match is reused, else the last name as given).
  // On failure `error` holds the DOS code (2 file, 3 path not found).
  std::optional<std::string> resolve(const std::string& dos_path, bool for_create, uint16_t& error) const;

  // The first entry matching a DOS pattern ("*" and "?" in the last part) whose
  // attributes the mask admits; error 2/18 for none, 3 for a missing directory.
  std::optional<DosEntry> find_first(const std::string& dos_pattern, uint16_t attributes,
                                     uint16_t& error) const;

  // Handle-based file access. Each returns 0 or a DOS error code.
  uint16_t open(const std::string& dos_path, OpenMode mode, int16_t& handle);
  uint16_t create(const std::string& dos_path, int16_t& handle);
  // Like create, but fails with 80 when the file (matched case-blind) exists.
  uint16_t create_new(const std::string& dos_path, int16_t& handle);
  uint16_t read(int16_t handle, uint8_t* buffer, uint16_t count, uint16_t& done);
  uint16_t write(int16_t handle, const uint8_t* buffer, uint16_t count, uint16_t& done);
  uint16_t close(int16_t handle);
  uint16_t commit(int16_t handle);
  uint16_t seek(int16_t handle, int32_t offset, uint8_t origin, uint32_t& position);
  uint16_t remove(const std::string& dos_path);
  uint16_t rename(const std::string& from, const std::string& to);
  void close_all();

  // A whole file replaced (see file_replacement.h): begin_replace gives a
  // handle to write the `size` new bytes through; finish_replace puts them in
  // place and closes it; abandon_replace (or close) leaves the old file whole.
  uint16_t begin_replace(const std::string& dos_path, uint32_t size, int16_t& handle);
  uint16_t finish_replace(int16_t handle);
  void abandon_replace(int16_t handle);

  // The host path of an open handle (for fault injection in tests).
  std::optional<std::string> handle_path(int16_t handle) const;

  static bool wildcard_match(const std::string& pattern, const std::string& name);
  static uint8_t attribute_of(const std::string& host_path, const std::string& name);

 private:
  struct OpenFile {
    int fd = -1;
    std::string host_path;
    std::optional<Replacement> replacement;  // a handle of begin_replace
  };
  int16_t add_handle(int fd, const std::string& host_path);
  std::optional<std::string> parent_directory(const std::vector<std::string>& parts, bool absolute) const;

  std::string cwd_;
  std::map<int16_t, OpenFile> files_;
};

// A host errno as the DOS error code a program would have seen.
uint16_t dos_error_from_errno(int err);

// Two names DOS takes for one: equal but for the case of the letters a to z.
bool same_dos_name(const std::string& a, const std::string& b);

}  // namespace pc
