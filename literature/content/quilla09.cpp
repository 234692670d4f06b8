// QUILLA09: "Ice Hour", a frosty morning, by QUILLA02's writer.
#include "literature/content.h"

namespace literature {

// Returns one page of three-row stanzas for run_literature_door, which holds it until Esc. Blank
// rows part the stanzas and also stand first and last, keeping the verse off the rules.
LiteratureContent quilla09_content() {
  // The title lies between two rules of top_rule_length, so changing that field alters both, while
  // the closing rule has its own. The widest rows are 53 characters, three short of the rules.
  return LiteratureContent{
      .header_handle = "Drift6",
      .handle_indent = 35,
      .sign_off_handle = "Drift6",
      .pages = {
          VersePage{
              .top_rule_length = 56,
              .closing_rule_length = 56,
              .title_row = "  Ice Hour",
              .body_rows = {
                  "  ",
                  "  Before the town is up, the frost has been at work,",
                  "  lettering the windscreens in a script of ferns,",
                  "  stiffening the washing on the line to boards.",
                  "  ",
                  "  The puddles wear thin lids of glass; a boot",
                  "  goes through with a crack like a dropped plate,",
                  "  and the sound goes all the way down the empty lane.",
                  "  ",
                  "  Then the sun comes over the roofs, slow and orange,",
                  "  and the whole white hour begins to come undone,",
                  "  dripping, loosening, giving the ordinary back.",
                  "  ",
              },
              .end_key = 27,  // Esc
          },
      },
  };
}

}  // namespace literature
