// QUILLA03: "Orchard in Frost", an orchard in frost; credited to QUILLA01's poet.
#include "literature/content.h"

namespace literature {

// Returns a single page of verse whose leading blanks differ from row to row: some lines start at
// the left edge, others two blanks in. draw_page adds no margin, so the strings alone make this
// stagger, and the credit row prints in the same light grey as the verse. Esc closes the page and
// brings on the sign-off.
LiteratureContent quilla03_content() {
  // The row about the apples is 80 characters, one more than the top rule and as long as the
  // closing one; it fills mode 12h's 80 columns and has no room to grow.
  return LiteratureContent{
      .header_handle = "Nightjar",
      .handle_indent = 33,
      .sign_off_handle = "Nightjar",
      .pages = {
          VersePage{
              .top_rule_length = 79,
              .closing_rule_length = 80,
              .title_row = "  Orchard in Frost",
              .body_rows = {
                  "The orchard wakes in white, each branch a sentence written out in frost,",
                  "and the apples that we missed in autumn hang on, like small red lamps gone cold.",
                  "  A blackbird walks the furrow, reading what the night has left for him;",
                  "  the ladder leans against the pear tree, waiting for a spring it half forgets.",
                  "The gate is stiff, the latch is stiff, the farmer's breath goes up in flags,",
                  "and the dog runs circles in the grass and writes his name and runs again.",
                  "  Under the snow the roots keep count of every warm day still to come,",
                  "  slow as a ledger, patient as the stones that hold the boundary wall.",
                  "By noon the frost lets go its grip and drips from every twig like a clock,",
                  "and the orchard, loosened, shakes itself and stands in ordinary light,",
                  "  plain trees, plain ground, the long rows bare, the sky a washed blue sheet,",
                  "  and nothing lost at all, only put by, the way a good cook puts by bread.",
                  "  ",
                  "- Ferrowind",
              },
              .end_key = 27,  // Esc
          },
      },
  };
}

}  // namespace literature
