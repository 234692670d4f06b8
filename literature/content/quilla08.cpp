// QUILLA08: "Kelp Bed", a kelp bed; some rows run wider than the rules.
#include "literature/content.h"

namespace literature {

// Returns one page of verse in pairs of rows parted by stored blank rows, the last of which leaves
// a gap above the closing rule. Esc ends the page.
LiteratureContent quilla08_content() {
  // The row that rocks the otter is 66 characters, three more than the rules. The 6-character
  // handle after 35 blanks covers columns 35 to 40, nine in from the left end of the header rule
  // and eight from the right.
  return LiteratureContent{
      .header_handle = "Drift6",
      .handle_indent = 35,
      .sign_off_handle = "Drift6",
      .pages = {
          VersePage{
              .top_rule_length = 63,
              .closing_rule_length = 63,
              .title_row = "  Kelp Bed",
              .body_rows = {
                  "  Under the swell the kelp is keeping house,",
                  "  long rooms of amber swaying in a slow green light.",
                  "  ",
                  "  Fish go through it like rumours through a village,",
                  "  in at one door, and out at another, and back again.",
                  "  ",
                  "  An otter sleeps there, anchored by one paw to a stem,",
                  "  rocked by the whole weight of the sea as it breathes in and out.",
                  "  ",
                  "  The storms go over; the kelp bends low and lets them pass,",
                  "  then stands again, combing the current with its hair.",
                  "  ",
                  "  I float above it in my borrowed mask and hold my breath,",
                  "  a visitor, a shadow on the ceiling of a quiet world.",
                  "  ",
              },
              .end_key = 27,  // Esc
          },
      },
  };
}

}  // namespace literature
