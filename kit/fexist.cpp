#include "kit/fexist.h"

#include <algorithm>

namespace fexist {

const std::array<int16_t, 14> critical_error_numbers = {
    70,   // 0 write-protected disk: permission denied
    68,   // 1 invalid unit: device unavailable
    71,   // 2 drive not ready: disk not ready
    57,   // 3 invalid command
    57,   // 4 data (CRC) error
    57,   // 5 bad request length
    57,   // 6 seek error
    72,   // 7 media type not recognised: disk-media error
    57,   // 8 sector not found
    27,   // 9 printer out of paper
    25,   // 10 write fault: device fault
    57,   // 11 read fault
    57,   // 12 general failure
    127,  // 13 and above
};

const std::array<int16_t, 34> error_numbers = {
    0,    // 0 no error
    127,  // 1 invalid function
    53,   // 2 file not found
    76,   // 3 path not found
    78,   // 4 too many open files
    75,   // 5 access denied
    52,   // 6 invalid handle
    127, 127, 127, 127, 127, 127, 127, 127,  // 7 to 14
    77,   // 15 invalid drive
    75,   // 16 removal of the current directory
    74,   // 17 not the same device
    53,   // 18 no more files
    64,   // 19 path empty or longer than 64 characters
    58, 61, 67, 62,  // 20 to 23
    80, 81, 82, 83, 84,  // 24 to 28
    73,   // 29 from classify_access_error
    85,   // 30 lock violation
    86,   // 31 sharing violation
    87,   // 32
    127,  // 33 and above
};

namespace {

// The way guarded_dos_call leaves an abandoned call for the resume point.
struct AbandonedCall {};

constexpr uint16_t extended_sharing_violation = 32;
constexpr uint16_t extended_lock_violation = 33;

}  // namespace

Fexist::~Fexist() {
  // DOS keeps pointing at our transfer area; it must not outlive us there.
  if (machine_.transfer_area() == &transfer_area) machine_.set_transfer_area(nullptr);
}

int16_t Fexist::file_found(const std::string& path) { return probe_file(path) == -1 ? 1 : 0; }

int16_t Fexist::probe_file(const std::string& path) {
  int16_t result = 0;
  trap_critical_errors(ResumePoint::probe_release);
  try {
    guarded_dos_call([this] {
      machine_.set_transfer_area(&transfer_area);
      return uint16_t{0};
    });
    if (!make_search_name(path)) {
      error_from_dos_code(internal_code::bad_search_name);
    } else {
      const std::string name = search_name_text();
      const uint16_t code = guarded_dos_call([&] { return machine_.find_first(name, search_attributes); });
      if (code == 0) result = -1;
      else if (code != pc::dos_error::file_not_found) error_from_dos_code(code);
    }
  } catch (const AbandonedCall&) {
    result = 0;  // the critical-error handler has left the error number
  } catch (...) {
    release_critical_trap();
    throw;
  }
  release_critical_trap();
  return result;
}

void Fexist::trap_critical_errors(ResumePoint resume) {
  saved_critical_vector = machine_.critical_error_handler();
  machine_.set_critical_error_handler(pc::CriticalErrorHandler{&Fexist::critical_entry, this});
  pc::Registers in, out;
  in.set_ah(0x30);  // DOS version: major in AL
  machine_.interrupt(0x21, in, out);
  version_major = out.al();
  last_error = 0;
  critical_seen = 0;
  resume_point = resume;
}

void Fexist::release_critical_trap() { machine_.set_critical_error_handler(saved_critical_vector); }

uint8_t Fexist::critical_entry(void* context, uint16_t ax, uint16_t di) {
  return static_cast<Fexist*>(context)->critical_error_handler(ax, di);
}

uint8_t Fexist::critical_error_handler(uint16_t ax, uint16_t di) {
  (void)ax;
  // Interrupts would be enabled here on the PC; nothing interrupts this code.
  bool sharing = false;
  if (version_major >= 3) {
    const SharingAnswer answer = sharing_error_code();
    sharing = answer.sharing;
    if (sharing) error_from_dos_code(answer.code);
  }
  if (!sharing) error_from_critical_code(di);
  critical_seen = 1;
  return 0;  // ignore: DOS shows no prompt and returns from the interrupted call
}

uint16_t Fexist::guarded_dos_call(const std::function<uint16_t()>& call) {
  const uint16_t code = call();
  if (critical_seen == 0) return code;
  critical_seen = 0;
  if (resume_point == ResumePoint::none) return code != 0 ? code : pc::dos_error::fail_on_int24;
  throw AbandonedCall{};
}

bool Fexist::make_search_name(const std::string& path) {
  if (path.empty() || path.size() > max_path_length) return false;
  std::copy(path.begin(), path.end(), search_name.begin());
  search_name[path.size()] = 0;
  return true;
}

// The name as DOS reads it: up to its terminating 0.
std::string Fexist::search_name_text() const {
  auto end = std::find(search_name.begin(), search_name.end(), uint8_t{0});
  return std::string(search_name.begin(), end);
}

void Fexist::error_from_dos_code(uint16_t code) {
  last_error = error_numbers[std::min<size_t>(code, error_numbers.size() - 1)];
}

void Fexist::error_from_critical_code(uint16_t code) {
  const size_t low = static_cast<uint8_t>(code);
  last_error = critical_error_numbers[std::min<size_t>(low, critical_error_numbers.size() - 1)];
}

SharingAnswer Fexist::sharing_error_code() {
  pc::Registers in, out;
  in.set_ah(0x59);  // extended error, BX = 0
  in.bx = 0;
  machine_.interrupt(0x21, in, out);
  if (out.ax == extended_sharing_violation) return SharingAnswer{internal_code::sharing_violation, true};
  if (out.ax == extended_lock_violation) return SharingAnswer{internal_code::lock_violation, true};
  return SharingAnswer{out.ax, false};
}

int16_t Fexist::error_pending() const { return last_error != 0 ? -1 : 0; }

int16_t Fexist::error_number() const { return last_error; }

void Fexist::set_error_number(const int16_t& n) { last_error = n; }

uint16_t Fexist::classify_access_error(uint16_t code) {
  if (code == 1) return internal_code::feature_unavailable;
  const SharingAnswer answer = sharing_error_code();
  if (answer.sharing) return answer.code;
  return pc::dos_error::access_denied;
}

void Fexist::build_search_fcb(uint8_t attribute) {
  search_fcb.fill(0);
  search_fcb[0] = 0xFF;  // extended block
  search_fcb[6] = attribute;
  std::fill(search_fcb.begin() + 8, search_fcb.begin() + 19, static_cast<uint8_t>('?'));
}

}  // namespace fexist
