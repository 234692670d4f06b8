// FEXIST: does a file match a path? A find-first over a small DOS-call layer
// of its own, with a critical-error trap in force only while the search runs,
// so a disk error never reaches the user as a prompt. One instance serves the
// whole program; DOS's transfer area stays at its `transfer_area` once set.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "pc/machine.h"

namespace fexist {

// Error number for each critical-error code (its low byte); 13 and above use entry 13.
extern const std::array<int16_t, 14> critical_error_numbers;
// Error number for each DOS or internal code; 33 and above use entry 33.
extern const std::array<int16_t, 34> error_numbers;

// The layer's own codes, beside DOS's.
namespace internal_code {
constexpr uint16_t bad_search_name = 19;   // path empty or longer than 64 characters
constexpr uint16_t feature_unavailable = 29;
constexpr uint16_t lock_violation = 30;
constexpr uint16_t sharing_violation = 31;
}  // namespace internal_code

// Where guarded_dos_call continues after a critical error.
enum class ResumePoint : uint8_t { none, probe_release };

// What the extended error says about a failure: its code, and whether it was
// a sharing or lock violation (then turned into the internal code 31 or 30).
struct SharingAnswer {
  uint16_t code = 0;
  bool sharing = false;
};

class Fexist {
 public:
  static constexpr size_t max_path_length = 64;
  static constexpr uint16_t search_attributes = 0x27;  // normal, read-only, hidden, system, archive

  explicit Fexist(pc::Machine& machine) : machine_(machine) {}
  ~Fexist();
  Fexist(const Fexist&) = delete;
  Fexist& operator=(const Fexist&) = delete;

  // 1 when a file (not a directory) matches path, wildcards allowed; else 0.
  int16_t file_found(const std::string& path);
  // -1 when a file matches path, else 0.
  int16_t probe_file(const std::string& path);

  // --- the DOS-call layer
  void trap_critical_errors(ResumePoint resume);
  void release_critical_trap();
  // Entered by DOS through INT 24h; answers action 0 (ignore).
  uint8_t critical_error_handler(uint16_t ax, uint16_t di);
  // Performs one DOS call (its result a DOS code, 0 for success). After a
  // critical error it abandons the call when a resume point is set: control
  // goes to that point and not back to the caller.
  uint16_t guarded_dos_call(const std::function<uint16_t()>& call);
  // Copies path into search_name; false (code 19) when it is empty or too long.
  bool make_search_name(const std::string& path);
  void error_from_dos_code(uint16_t code);
  void error_from_critical_code(uint16_t code);
  SharingAnswer sharing_error_code();

  // --- offered, not called by this program
  int16_t error_pending() const;
  int16_t error_number() const;
  void set_error_number(const int16_t& n);
  uint16_t classify_access_error(uint16_t code);
  void build_search_fcb(uint8_t attribute);

  // --- the module's state
  pc::CriticalErrorHandler saved_critical_vector {};
  ResumePoint resume_point = ResumePoint::none;
  int16_t last_error = 0;
  uint8_t critical_seen = 0;
  uint8_t version_major = 0;
  std::array<uint8_t, max_path_length + 1> search_name {};
  std::array<uint8_t, 44> search_fcb {};
  pc::TransferArea transfer_area {};

 private:
  static uint8_t critical_entry(void* context, uint16_t ax, uint16_t di);
  std::string search_name_text() const;

  pc::Machine& machine_;
};

}  // namespace fexist
