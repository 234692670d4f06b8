// QUILLA06: "Autumn Ferries", ferries out of season, by QUILLA04's writer.
#include "literature/content.h"

namespace literature {

// Returns a single page that run_literature_door shows between the header and the sign-off,
// holding it until Esc is read. The verse comes in groups of four rows, set apart by two or four
// stored blanks, with no blank rows between them.
LiteratureContent quilla06_content() {
  // Keep the comma after each row: C++ joins neighbouring string literals, so a missing one would
  // silently merge two rows into one and shorten the page. The 24 rows here, with three rules and
  // the title, make 28 printed rows.
  return LiteratureContent{
      .header_handle = "Greywhistle",
      .handle_indent = 32,
      .sign_off_handle = "Greywhistle",
      .pages = {
          VersePage{
              .top_rule_length = 48,
              .closing_rule_length = 48,
              .title_row = "  Autumn Ferries",
              .body_rows = {
                  "  The ferries keep their hours",
                  "  though the tourists have gone;",
                  "  they cross the grey water",
                  "  with nobody much on board.",
                  "    A man with a basket of apples,",
                  "    a woman with a cello case,",
                  "    a dog that knows the way",
                  "    and rides there every week.",
                  "  The deckhand throws the rope",
                  "  the way he threw it in June,",
                  "  the same loop, the same slap",
                  "  of wet hemp on the bollard.",
                  "    Leaves blow down the gangway",
                  "    and nobody sweeps them off;",
                  "    they ride across and back",
                  "    like passengers in brown.",
                  "  On the far shore a bell rings",
                  "  for no one in particular.",
                  "  The cafe shutters rattle.",
                  "  The gulls have found the bins.",
                  "    And still the ferries go,",
                  "    one out, one coming in,",
                  "    stitching the two towns",
                  "    together against the cold.",
              },
              .end_key = 27,  // Esc
          },
      },
  };
}

}  // namespace literature
