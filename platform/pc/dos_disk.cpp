/*
 * Serves DOS file calls from a host file system, turning DOS paths and handles into host paths and
 * descriptors and host failures into DOS error codes. A path is split, its directories are matched
 * case-blind one after another, and the host path that results goes to the system call. Calls that
 * open something put the descriptor into a shared handle table, and the later calls on that handle
 * look it up there. A replacement lives in the same table but keeps its new content only when it
 * is finished explicitly; a plain close gives it up. Results are 0 for success or a DOS error,
 * with the values themselves in reference parameters.
 */
#include "pc/dos_disk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <vector>

namespace pc {
namespace {

// Folds ASCII letters only, so bytes above 127 must be equal to match.
char fold(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// The path split into its components; `absolute` when it starts at the root.
std::vector<std::string> split_dos_path(const std::string& dos_path, bool& absolute) {
  std::string p = dos_path;
  // The drive letter is dropped, so all drives share one tree: "C:\DATA\X.DAT" is absolute with
  // parts DATA and X.DAT, while "C:X.DAT" is relative to the current directory.
  if (p.size() >= 2 && p[1] == ':' && ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z')))
    p.erase(0, 2);
  absolute = !p.empty() && (p[0] == '\\' || p[0] == '/');
  std::vector<std::string> parts;
  std::string part;
  for (char c : p) {
    if (c == '\\' || c == '/') {
      // Empty parts are skipped, so doubled and trailing separators have no effect: "A\\B\" gives
      // A and B.
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}

std::vector<std::string> directory_names(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = opendir(dir.c_str());
  // A directory that cannot be listed looks empty, so a search in it ends as "no match" rather
  // than as an access error.
  if (!d) return names;
  while (dirent* e = readdir(d)) {
    std::string n = e->d_name;
    if (n != "." && n != "..") names.push_back(n);
  }
  closedir(d);
  // A stable order, so "the first match" is the same on every run.
  std::sort(names.begin(), names.end());
  return names;
}

std::string join(const std::string& dir, const std::string& name) {
  if (dir.empty() || dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

// The entry of `dir` that `name` names case-blind. Of several entries that
// differ only in case the smallest in byte order is taken, whatever the
// spelling asked for, so every program naming the file finds the same one.
// A directory that may be searched but not listed still finds its exact name.
std::optional<std::string> match_in(const std::string& dir, const std::string& name) {
  DIR* d = opendir(dir.c_str());
  if (!d) {
    struct stat st {};
    if (::lstat(join(dir, name).c_str(), &st) == 0) return name;
    return std::nullopt;
  }
  std::optional<std::string> found;
  while (const dirent* e = readdir(d)) {
    const std::string n = e->d_name;
    // With "Data.txt" and "DATA.TXT" both present, "DATA.TXT" wins because capitals sort before
    // small letters in ASCII.
    if (n != "." && n != ".." && same_dos_name(n, name) && (!found || n < *found)) found = n;
  }
  closedir(d);
  return found;
}

bool is_directory(const std::string& path) {
  struct stat st {};
  // stat follows symbolic links, so a link to a directory counts as one; any failure counts as
  // "not a directory".
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void dos_time_stamp(time_t t, uint16_t& time, uint16_t& date) {
  std::tm tm {};
  localtime_r(&t, &tm);
  // The date has seven bits for the years since 1980, hence the range 1980 to 2107. Only the year
  // is clamped; month and day stay as they are.
  int year = std::clamp(tm.tm_year + 1900, 1980, 2107);
  // Year, month and day take 7, 4 and 5 bits, and the time below 5, 6 and 5 with seconds halved.
  // 15 March 2024, 13:45:30 gives date 0x586F (44, 3, 15) and time 0x6DAF (13, 45, 15).
  date = static_cast<uint16_t>(((year - 1980) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
  time = static_cast<uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
}

}  // namespace

bool same_dos_name(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (fold(a[i]) != fold(b[i])) return false;
  return true;
}

// Call this before anything else can change errno. Codes without a case of their own become
// access_denied, so a failure is not mistaken for success.
uint16_t dos_error_from_errno(int err) {
  switch (err) {
    case ENOENT: return dos_error::file_not_found;
    case ENOTDIR: return dos_error::path_not_found;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS: return dos_error::access_denied;
    case EMFILE:
    case ENFILE: return dos_error::too_many_open_files;
    case EBADF: return dos_error::invalid_handle;
    case EEXIST: return dos_error::file_exists;
    case ENOSPC:
    case EDQUOT: return dos_error::disk_full;
    default: return dos_error::access_denied;
  }
}

DosDisk::DosDisk(std::string current_directory) : cwd_(std::move(current_directory)) {}

// The host directory that holds the last component of `parts`, each earlier
// component matched case-blind; nothing when one of them is missing.
std::optional<std::string> DosDisk::parent_directory(const std::vector<std::string>& parts,
                                                     bool absolute) const {
  std::string dir = absolute ? std::string(1, '/') : cwd_;
  // Stops before the last component, which the caller matches itself. Writing i + 1 on the left
  // keeps an empty list from wrapping size() - 1 around.
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    const std::string& part = parts[i];
    // match_in skips these two entries, so they are passed on for the host to interpret.
    if (part == "." || part == "..") {
      dir = join(dir, part);
      continue;
    }
    auto found = match_in(dir, part);
    if (!found || !is_directory(join(dir, *found))) return std::nullopt;
    dir = join(dir, *found);
  }
  // For a path of one component the loop does not run, and this is the only check that the
  // starting directory exists.
  if (!is_directory(dir)) return std::nullopt;
  return dir;
}

// Sets `error` only when it returns nothing. With `for_create` a missing last component is
// acceptable, but a missing directory still fails.
std::optional<std::string> DosDisk::resolve(const std::string& dos_path, bool for_create,
                                            uint16_t& error) const {
  bool absolute = false;
  auto parts = split_dos_path(dos_path, absolute);
  // An empty path, "C:" and "\" all end here, since none of them names an entry.
  if (parts.empty()) {
    error = dos_error::path_not_found;
    return std::nullopt;
  }
  auto dir = parent_directory(parts, absolute);
  if (!dir) {
    error = dos_error::path_not_found;
    return std::nullopt;
  }
  const std::string& last = parts.back();
  // An existing spelling wins even when creating: asking for "data.txt" beside "DATA.TXT" yields
  // the latter, so no second file differing only in case appears.
  if (auto found = match_in(*dir, last)) return join(*dir, *found);
  if (for_create) return join(*dir, last);
  error = dos_error::file_not_found;
  return std::nullopt;
}

bool DosDisk::wildcard_match(const std::string& pattern, const std::string& name) {
  // "X.*" also matches a name with no extension at all, as DOS has it.
  if (pattern.size() >= 2 && pattern.compare(pattern.size() - 2, 2, ".*") == 0 &&
      name.find('.') == std::string::npos &&
      wildcard_match(pattern.substr(0, pattern.size() - 2), name))
    return true;
  // `star` is the last asterisk seen and `mark` the place in the name where its run currently
  // ends. On a mismatch the run grows by one character and matching resumes after the asterisk.
  // "A*C" against "ABCC" first stretches over B, then, with a C left over, over "BC", and
  // succeeds.
  size_t p = 0, n = 0, star = std::string::npos, mark = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || fold(pattern[p]) == fold(name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = n;
    } else if (star != std::string::npos) {
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // Pattern left over means the name was too short: "AB?" does not match "AB".
  return p == pattern.size();
}

uint8_t DosDisk::attribute_of(const std::string& host_path, const std::string& name) {
  struct stat st {};
  // An entry that cannot be examined, such as a dangling link, gets no attribute bits, so no
  // search mask excludes it.
  if (::stat(host_path.c_str(), &st) != 0) return 0;
  uint8_t a = 0;
  if (S_ISDIR(st.st_mode)) a |= file_attribute::directory;
  else if (!S_ISREG(st.st_mode)) a |= file_attribute::system;  // devices, sockets, pipes
  else a |= file_attribute::archive;
  if (!(st.st_mode & S_IWUSR)) a |= file_attribute::read_only;
  if (!name.empty() && name[0] == '.') a |= file_attribute::hidden;
  return a;
}

// Wildcards work in the last component only; parent_directory compares the earlier ones literally.
// The result is the first acceptable name in byte order.
std::optional<DosEntry> DosDisk::find_first(const std::string& dos_pattern, uint16_t attributes,
                                            uint16_t& error) const {
  bool absolute = false;
  auto parts = split_dos_path(dos_pattern, absolute);
  if (parts.empty()) {
    error = dos_error::no_more_files;
    return std::nullopt;
  }
  const std::string& pattern = parts.back();
  auto dir = parent_directory(parts, absolute);
  if (!dir) {
    error = dos_error::path_not_found;
    return std::nullopt;
  }
  const std::string& dir_path = *dir;
  const bool wild = pattern.find_first_of("*?") != std::string::npos;
  // Hidden, system and directory entries match only when the mask asks for them.
  const uint8_t special = file_attribute::hidden | file_attribute::system | file_attribute::directory |
                          file_attribute::volume_label;
  for (const auto& n : directory_names(dir_path)) {
    if (!(wild ? wildcard_match(pattern, n) : same_dos_name(pattern, n))) continue;
    std::string host = join(dir_path, n);
    uint8_t a = attribute_of(host, n);
    // Rejects an entry having a special bit the mask lacks. A directory is skipped with mask 0 and
    // found with the directory bit set; ordinary files match either way, and read-only or archive
    // never excludes.
    if ((a & special & ~attributes) != 0) continue;
    DosEntry entry;
    entry.host_path = host;
    entry.name = n;
    entry.attribute = a;
    struct stat st {};
    if (::stat(host.c_str(), &st) == 0) {
      // Sizes beyond 32 bits are reported as 0xFFFFFFFF instead of wrapping to a small number.
      entry.size = static_cast<uint32_t>(std::min<off_t>(st.st_size, 0xFFFFFFFF));
      dos_time_stamp(st.st_mtime, entry.time, entry.date);
    }
    error = 0;
    return entry;
  }
  error = wild ? dos_error::no_more_files : dos_error::file_not_found;
  return std::nullopt;
}

// Takes over the descriptor and gives it the lowest free number. Numbers are reused after a close,
// so a handle kept too long may name another file.
int16_t DosDisk::add_handle(int fd, const std::string& host_path) {
  int16_t h = 5;  // 0 to 4 are the standard devices, as on DOS
  while (files_.count(h)) ++h;
  files_[h] = OpenFile{fd, host_path, std::nullopt};
  return h;
}

uint16_t DosDisk::open(const std::string& dos_path, OpenMode mode, int16_t& handle) {
  uint16_t error = 0;
  auto host = resolve(dos_path, false, error);
  if (!host) return error;
  // Only ordinary files: a pipe or a device named like a data file would
  // block the program or never end.
  struct stat st {};
  if (::stat(host->c_str(), &st) != 0) return dos_error_from_errno(errno);
  if (!S_ISREG(st.st_mode)) return dos_error::access_denied;
  // A read-only file opens for reading only, as on DOS, whoever runs the program.
  if (mode != OpenMode::read && !(st.st_mode & S_IWUSR)) return dos_error::access_denied;
  int flags = mode == OpenMode::read ? O_RDONLY : mode == OpenMode::write ? O_WRONLY : O_RDWR;
  // O_NONBLOCK keeps the open from waiting should a pipe have taken the name since the check
  // above. O_CLOEXEC keeps the descriptor out of programs started later.
  int fd = ::open(host->c_str(), flags | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return dos_error_from_errno(errno);
  handle = add_handle(fd, *host);
  return 0;
}

uint16_t DosDisk::create(const std::string& dos_path, int16_t& handle) {
  uint16_t error = 0;
  auto host = resolve(dos_path, true, error);
  if (!host) return error;
  if (is_directory(*host)) return dos_error::access_denied;
  struct stat st {};
  // A privileged user could write to the file regardless, so the owner's write bit is tested here,
  // before O_TRUNC empties it. A failing stat just means a new file.
  if (::stat(host->c_str(), &st) == 0 && !(st.st_mode & S_IWUSR)) return dos_error::access_denied;
  int fd = ::open(host->c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return dos_error_from_errno(errno);
  handle = add_handle(fd, *host);
  return 0;
}

uint16_t DosDisk::create_new(const std::string& dos_path, int16_t& handle) {
  uint16_t error = 0;
  auto host = resolve(dos_path, true, error);
  if (!host) return error;
  // A case-blind match resolves to the existing name, so O_EXCL sees it too.
  int fd = ::open(host->c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  // An existing directory of that name also comes back as file_exists.
  if (fd < 0) return dos_error_from_errno(errno);
  handle = add_handle(fd, *host);
  return 0;
}

uint16_t DosDisk::read(int16_t handle, uint8_t* buffer, uint16_t count, uint16_t& done) {
  done = 0;
  auto it = files_.find(handle);
  if (it == files_.end()) return dos_error::invalid_handle;
  // The host may deliver less than asked, so reading goes on until the count is met or the file
  // ends. Success with `done` below `count` therefore means end of file: asking for 2 bytes with 1
  // left gives 1.
  while (done < count) {
    ssize_t n = ::read(it->second.fd, buffer + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return dos_error_from_errno(errno);
    if (n == 0) break;
    done = static_cast<uint16_t>(done + n);
  }
  return 0;
}

uint16_t DosDisk::seek(int16_t handle, int32_t offset, uint8_t origin, uint32_t& position) {
  position = 0;
  auto it = files_.find(handle);
  if (it == files_.end()) return dos_error::invalid_handle;
  // Origins above 2 map to -1, which is refused before the host pointer moves.
  const int whence = origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : -1;
  if (whence < 0) return dos_error::invalid_function;
  const off_t at = ::lseek(it->second.fd, static_cast<off_t>(offset), whence);
  // DOS keeps a 32-bit pointer and refuses to move it before the start.
  if (at < 0) return errno == EINVAL ? dos_error::invalid_function : dos_error_from_errno(errno);
  if (at > static_cast<off_t>(UINT32_MAX)) return dos_error::invalid_function;
  position = static_cast<uint32_t>(at);
  return 0;
}

uint16_t DosDisk::write(int16_t handle, const uint8_t* buffer, uint16_t count, uint16_t& done) {
  done = 0;
  auto it = files_.find(handle);
  if (it == files_.end()) return dos_error::invalid_handle;
  while (done < count) {
    ssize_t n = ::write(it->second.fd, buffer + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    // `done` keeps what was already written. If the disk fills after 4096 of 8192 bytes, the
    // result is disk_full with `done` at 4096.
    if (n < 0) return dos_error_from_errno(errno);
    done = static_cast<uint16_t>(done + n);
  }
  return 0;
}

uint16_t DosDisk::close(int16_t handle) {
  auto it = files_.find(handle);
  if (it == files_.end()) return dos_error::invalid_handle;
  // Closing is not finishing: only finish_replace puts the new content in place.
  if (it->second.replacement) {
    abandon_replace(handle);
    return 0;
  }
  int rc = ::close(it->second.fd);
  // The entry goes even when the host reports an error, so the descriptor cannot be closed a
  // second time.
  files_.erase(it);
  return rc == 0 ? 0 : dos_error_from_errno(errno);
}

// Flushes to disk without ending anything; a pending replacement stays pending.
uint16_t DosDisk::commit(int16_t handle) {
  auto it = files_.find(handle);
  if (it == files_.end()) return dos_error::invalid_handle;
  return ::fsync(it->second.fd) == 0 ? 0 : dos_error_from_errno(errno);
}

uint16_t DosDisk::remove(const std::string& dos_path) {
  uint16_t error = 0;
  auto host = resolve(dos_path, false, error);
  if (!host) return error;
  if (is_directory(*host)) return dos_error::access_denied;
  // Only the name is removed; a handle already open on the file keeps working until it is closed.
  return ::unlink(host->c_str()) == 0 ? 0 : dos_error_from_errno(errno);
}

uint16_t DosDisk::rename(const std::string& from, const std::string& to) {
  uint16_t error = 0;
  auto src = resolve(from, false, error);
  if (!src) return error;
  auto dst = resolve(to, true, error);
  if (!dst) return error;
  // A move between file systems is refused by the host and, having no case in the error table, is
  // reported as access_denied.
  return ::rename(src->c_str(), dst->c_str()) == 0 ? 0 : dos_error_from_errno(errno);
}

uint16_t DosDisk::begin_replace(const std::string& dos_path, uint32_t size, int16_t& handle) {
  uint16_t error = 0;
  auto host = resolve(dos_path, true, error);
  if (!host) return error;
  Replacement replacement;
  int fd = -1;
  if ((error = begin_host_replace(*host, size, replacement, fd)) != 0) return error;
  // The path must be chosen before the next line moves `replacement` away. Without a temporary
  // file the handle stands for the target itself.
  handle = add_handle(fd, replacement.temporary.empty() ? replacement.target : replacement.temporary);
  files_[handle].replacement = std::move(replacement);
  return 0;
}

uint16_t DosDisk::finish_replace(int16_t handle) {
  auto it = files_.find(handle);
  if (it == files_.end() || !it->second.replacement) return dos_error::invalid_handle;
  // The entry is moved out before it is erased, since erasing destroys it. The handle is gone
  // whatever the outcome, so a failed finish cannot be retried through it.
  const OpenFile file = std::move(it->second);
  files_.erase(it);
  return finish_host_replace(file.fd, *file.replacement);
}

void DosDisk::abandon_replace(int16_t handle) {
  auto it = files_.find(handle);
  // Ordinary and unknown handles are left untouched.
  if (it == files_.end() || !it->second.replacement) return;
  const OpenFile file = std::move(it->second);
  files_.erase(it);
  abandon_host_replace(file.fd, *file.replacement);
}

// A replacement still open when the program ends is given up, so neither a
// temporary file nor half a new content stays behind.
void DosDisk::close_all() {
  // Calls the host function directly because abandon_replace would erase the entry this loop
  // stands on.
  for (auto& [h, f] : files_) {
    if (f.replacement) abandon_host_replace(f.fd, *f.replacement);
    else ::close(f.fd);
  }
  files_.clear();
}

// Gives the path recorded at opening, which a later rename does not update; for a replacement it
// is the temporary file's, if there is one.
std::optional<std::string> DosDisk::handle_path(int16_t handle) const {
  auto it = files_.find(handle);
  if (it == files_.end()) return std::nullopt;
  return it->second.host_path;
}

}  // namespace pc
