#include "pc/file_replacement.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <optional>
#include <vector>

#include "pc/dos_disk.h"
#include "pc/host/terminal_guard.h"

namespace pc {
namespace {

constexpr int temporary_names = 1000;
constexpr int most_link_hops = 40;  // as many as the kernel follows

std::string directory_of(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string name_of(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file `path` finally names: each symbolic link followed to its target,
// a relative target taken from the directory of the link that holds it.
// Nothing for a loop of links or one that cannot be read.
std::optional<std::string> final_target(std::string path) {
  for (int hop = 0; hop < most_link_hops; ++hop) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::string link(PATH_MAX, '\0');
    const ssize_t length = ::readlink(path.c_str(), link.data(), link.size());
    if (length <= 0 || static_cast<size_t>(length) >= link.size()) return std::nullopt;
    link.resize(static_cast<size_t>(length));
    path = link[0] == '/' ? link : directory_of(path) + "/" + link;
  }
  return std::nullopt;
}

// "NAME" of "NAME.EXT" (the whole name when it has no extension).
std::string stem_of(const std::string& name) {
  const size_t dot = name.find_last_of('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

std::string temporary_name(const std::string& stem, int n) {
  char extension[8];
  std::snprintf(extension, sizeof extension, ".%03d", n);
  return stem + extension;
}

// "NAME.nnn", the name matched case-blind as every DOS name is.
bool is_temporary_name(const std::string& entry, const std::string& stem) {
  if (entry.size() != stem.size() + 4 || entry[stem.size()] != '.') return false;
  for (size_t i = stem.size() + 1; i < entry.size(); ++i)
    if (entry[i] < '0' || entry[i] > '9') return false;
  return same_dos_name(entry.substr(0, stem.size()), stem);
}

// True while `path` still names the ordinary file open on `fd`.
bool still_named(int fd, const std::string& path) {
  struct stat held {}, named {};
  return ::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 && S_ISREG(held.st_mode) &&
         held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

// A temporary nobody holds a lock on was left by a writer that has gone. It
// is removed only while this program holds the lock itself and the name
// still names the file it locked; a writer that had just made the file and
// locks it a moment later finds its name gone and takes another.
void remove_if_abandoned(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && still_named(fd, path)) ::unlink(path.c_str());
  ::close(fd);
}

void remove_abandoned_temporaries(const std::string& dir, const std::string& target_name) {
  const std::string stem = stem_of(target_name);
  std::vector<std::string> found;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (const dirent* e = ::readdir(d)) {
      const std::string name = e->d_name;
      if (is_temporary_name(name, stem) && !same_dos_name(name, target_name)) found.push_back(name);
    }
    ::closedir(d);
  }
  for (const std::string& name : found) remove_if_abandoned(dir + "/" + name);
}

// Makes the first free temporary name in `dir` and locks it; -1 with errno
// set when none can be made. A name that exists is held by a live writer.
int make_temporary(const std::string& dir, const std::string& target_name, mode_t mode, std::string& path) {
  const std::string stem = stem_of(target_name);
  for (int n = 0; n < temporary_names; ++n) {
    const std::string name = temporary_name(stem, n);
    if (same_dos_name(name, target_name)) continue;
    path = dir + "/" + name;
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && still_named(fd, path)) return fd;
    ::close(fd);  // another program took it for abandoned: it removes it
  }
  errno = EACCES;  // every name is held
  return -1;
}

// The old file's owner where this program may give it (else its group, where
// it may give that), then its mode: in that order, since a change of owner
// clears the set-user-ID bits. What it may not give stays the writer's.
void take_owner_and_mode(int fd, const struct stat& old) {
  if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
    const int group_given = ::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
    (void)group_given;
  }
  ::fchmod(fd, old.st_mode & 07777);
}

bool read_whole(int fd, std::string& bytes) {
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    bytes.append(buffer, static_cast<size_t>(n));
  }
}

bool write_whole_at_start(int fd, const std::string& bytes) {
  for (size_t at = 0; at < bytes.size();) {
    const ssize_t n = ::pwrite(fd, bytes.data() + at, bytes.size() - at, static_cast<off_t>(at));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    at += static_cast<size_t>(n);
  }
  return true;
}

// Where the directory takes no new file but the file itself may be written:
// the new bytes go over the old, as a plain DOS write does. The old bytes
// are kept to be put back, and the room for the new ones is taken first, so
// a full disk is found before anything is overwritten.
uint16_t open_in_place(Replacement& replacement, uint32_t size, int& fd) {
  replacement.temporary.clear();
  fd = ::open(replacement.target.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return dos_error_from_errno(errno);
  uint16_t error = read_whole(fd, replacement.old_bytes) ? 0 : dos_error_from_errno(errno);
  // The room is set aside without changing the file's length; a file system
  // that cannot do that still takes the write.
  if (error == 0 && size != 0 && ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size)) != 0 &&
      (errno == ENOSPC || errno == EDQUOT || errno == EFBIG))
    error = dos_error_from_errno(errno);
  if (error == 0 && ::lseek(fd, 0, SEEK_SET) != 0) error = dos_error_from_errno(errno);
  if (error != 0) ::close(fd);
  return error;
}

void put_back_old_bytes(int fd, const Replacement& replacement) {
  if (write_whole_at_start(fd, replacement.old_bytes) &&
      ::ftruncate(fd, static_cast<off_t>(replacement.old_bytes.size())) == 0)
    ::fsync(fd);
}

uint16_t finish_in_place(int fd, const Replacement& replacement) {
  const off_t end = ::lseek(fd, 0, SEEK_CUR);
  uint16_t error = 0;
  if (end < 0 || ::ftruncate(fd, end) != 0 || ::fsync(fd) != 0) error = dos_error_from_errno(errno);
  if (error != 0) put_back_old_bytes(fd, replacement);
  if (::close(fd) != 0 && error == 0) error = dos_error_from_errno(errno);
  return error;
}

}  // namespace

uint16_t begin_host_replace(const std::string& host_path, uint32_t size, Replacement& replacement, int& fd) {
  const std::optional<std::string> target = final_target(host_path);
  if (!target) return dos_error::access_denied;
  replacement.target = *target;
  struct stat old {};
  const bool had_old = ::stat(target->c_str(), &old) == 0;
  if (had_old) {
    // Only an ordinary file, and only one that may be written: a read-only
    // message file (the sysop froze the wall) is not replaced behind its back.
    if (!S_ISREG(old.st_mode) || !(old.st_mode & S_IWUSR)) return dos_error::access_denied;
    const int probe = ::open(target->c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (probe < 0) return dos_error_from_errno(errno);
    ::close(probe);
  }
  const std::string dir = directory_of(*target);
  const std::string name = name_of(*target);
  remove_abandoned_temporaries(dir, name);
  // Made for its owner alone and opened to the old file's mode once it has
  // the old owner, so it is never looser than the file it stands in for; a
  // file that is new takes the usual mode (0666 less the umask).
  fd = make_temporary(dir, name, had_old ? 0600 : 0666, replacement.temporary);
  if (fd >= 0) {
    if (had_old) take_owner_and_mode(fd, old);
    guard_temporary_file(replacement.temporary.c_str());
    return 0;
  }
  if (!had_old) return errno == ENOENT ? dos_error::path_not_found : dos_error_from_errno(errno);
  return open_in_place(replacement, size, fd);
}

uint16_t finish_host_replace(int fd, const Replacement& replacement) {
  if (replacement.temporary.empty()) return finish_in_place(fd, replacement);
  uint16_t error = ::fsync(fd) == 0 ? 0 : dos_error_from_errno(errno);
  // Forgotten before the rename: a signal after it must not remove a name
  // another writer may have made by then.
  forget_temporary_file(replacement.temporary.c_str());
  if (error == 0 && ::rename(replacement.temporary.c_str(), replacement.target.c_str()) != 0)
    error = dos_error_from_errno(errno);
  if (error != 0) ::unlink(replacement.temporary.c_str());
  ::close(fd);  // the lock goes only now, after the name has gone
  return error;
}

void abandon_host_replace(int fd, const Replacement& replacement) {
  if (replacement.temporary.empty()) {
    put_back_old_bytes(fd, replacement);
  } else {
    forget_temporary_file(replacement.temporary.c_str());
    ::unlink(replacement.temporary.c_str());
  }
  ::close(fd);
}

}  // namespace pc
