// Fuzz target: any bytes as a drop file of any kind. The first byte picks the
// kind, the rest is the file. Reading must end, and a usable text file must
// never hand on a byte 0 or a line end inside a field.
#include <cstddef>
#include <cstdint>
#include <string>

#include "support/scratch_dir.h"
#include "support/scripted_machine.h"
#include "wall/drop_files.h"

namespace {

struct KindFile {
  wallscrl::DropFileKind kind;
  const char* name;
};

constexpr KindFile kinds[] = {
    {wallscrl::drop_dorinfo, "DORINFO1.DEF"}, {wallscrl::drop_door_sys, "DOOR.SYS"},
    {wallscrl::drop_info_bbs, "INFO.BBS"},    {wallscrl::drop_callinf, "CALLINFO.BBS"},
    {wallscrl::drop_sf_dat, "SFDOORS.DAT"},   {wallscrl::drop_chain_txt, "CHAIN.TXT"},
    {wallscrl::drop_pcboard, "PCBOARD.SYS"},
};

bool clean_text(const std::string& field) { return field.find_first_of(std::string("\0\r\n\x1A", 4)) == std::string::npos; }

bool clean(const wallscrl::CallerInfo& info) {
  return clean_text(info.user_name) && clean_text(info.city) && clean_text(info.speed_text) &&
         clean_text(info.port_text) && clean_text(info.graphics_text) && clean_text(info.minutes_text) &&
         clean_text(info.bbs_name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static support::ScratchDir dir;
  const KindFile& kind = kinds[data[0] % (sizeof kinds / sizeof kinds[0])];
  dir.write(kind.name, std::string(reinterpret_cast<const char*>(data + 1), size - 1));

  support::ScriptedMachine machine(dir.path());
  machine.log_interrupts = false;
  wallscrl::CallerInfo info;
  const bool ok = wallscrl::read_drop_file(machine, kind.kind, kind.name, info);
  if (machine.disk().handle_path(5)) __builtin_trap();  // the file must be closed again
  if (ok && kind.kind != wallscrl::drop_pcboard && !clean(info)) __builtin_trap();
  if (ok && kind.kind == wallscrl::drop_pcboard && size - 1 < 127) __builtin_trap();
  return 0;
}
