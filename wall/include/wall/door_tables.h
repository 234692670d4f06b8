// The tables the door starts the kit from: its 37 texts (messages, prompts,
// the status banner, the caller's values) and 20 settings, and the three line
// parameters handed over beside them.
#pragma once

#include <string>

#include "kit/kit.h"
#include "kit/kit_tables.h"
#include "wall/drop_files.h"

namespace wallscrl {

struct DoorTables {
  hatchtpl::KitTexts texts;
  hatchtpl::KitSettings settings;
  hatchtpl::CommMethod method = hatchtpl::comm_fossil;
  hatchtpl::HandshakeMode handshake = hatchtpl::handshake_rts_cts;
  hatchtpl::IrqWord irq = 0;
};

// The 80-column status banner with no tags yet.
std::string plain_status_banner();

// The 7-character emulation tag for a graphics text, or empty for none.
std::string emulation_tag(const std::string& graphics_text);

// The 6-character tag for what detect_multitasker answered.
std::string multitasker_tag(hatchtpl::MultitaskerKind kind);

// Both tables from the caller's values, the network test and the multitasker
// test included; `kit` must not have been started yet.
DoorTables build_kit_tables(hatchtpl::Kit& kit, const CallerInfo& info);

}  // namespace wallscrl
