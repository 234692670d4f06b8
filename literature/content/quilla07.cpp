// QUILLA07: "Moths", moths at a lamp; it signs off under QUILLA01's handle.
#include "literature/content.h"

namespace literature {

// Returns a one-page door whose two handles differ: the header shows the longer one, shaded, while
// the sign-off prints the shorter one in plain light grey before the slash and series name. The
// layout reads the two fields separately, so changing one leaves the other as it was.
LiteratureContent quilla07_content() {
  // The indent belongs to the header handle alone: 20 characters after 28 blanks cover columns 28
  // to 47, inside the header rule's 26 to 48. The sign-off handle starts at the left edge.
  return LiteratureContent{
      .header_handle = "WandererOfTheLowFens",
      .handle_indent = 28,
      .sign_off_handle = "Nightjar",
      .pages = {
          VersePage{
              .top_rule_length = 79,
              .closing_rule_length = 80,
              .title_row = "  Moths",
              .body_rows = {
                  "  They come to the porch lamp out of the orchard,",
                  "  soft as ash, a handful of thrown dust,",
                  "  and knock against the glass as if to ask",
                  "  whether anyone is home, and may they come in.",
                  "    Their wings are maps of places no one visits,",
                  "    brown on brown, a fine print of rivers;",
                  "    they carry them carefully, folded at rest,",
                  "    and open them only to the lamp.",
                  "  I leave the door ajar a little while.",
                  "  One walks the rim of my cup, considering tea.",
                  "  One sleeps on the calendar, on a Tuesday.",
                  "  One finds the window and is gone again.",
                  "    Later, when the light is off, I hear them",
                  "    tapping the dark pane, patient, polite,",
                  "    like travellers who have lost the address",
                  "    and trust that someone, somewhere, is up.",
              },
              .end_key = 27,  // Esc
          },
      },
  };
}

}  // namespace literature
