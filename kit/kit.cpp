#include "kit/kit.h"

namespace hatchtpl {

Kit::Kit(pc::Machine& machine, portavex::SerialPort& line, fexist::Fexist& files)
    : machine_(machine), line_(line), files_(files), local_(machine) {
  // The emulator places the cursor through the kit's one register record.
  local_.share_register_records(state_.interrupt_in, state_.interrupt_out);
}

}  // namespace hatchtpl
