// QUILLA02: "Letters from the Tide", the sea's letters, on two pages; Enter turns the first.
#include "literature/content.h"

namespace literature {

// Supplies a poem split over two pages, which run_literature_door shows in vector order. Enter
// (13) closes the first page and brings on the second; Esc (27) closes the second and leads to the
// sign-off. The key wait compares the character exactly, so Esc on the first page is read and
// dropped, and no key leads back from the second page to the first.
LiteratureContent quilla02_content() {
  // The screen is cleared between pages, so the second has to carry the title and rule lengths
  // itself. With 21 and 13 body rows, plus three rules and the title, the pages take 25 and 17
  // rows. The gaps between verses are stored rows of two blanks. The widest row has 60 characters,
  // two fewer than the rules.
  return LiteratureContent{
      .header_handle = "Drift6",
      .handle_indent = 35,
      .sign_off_handle = "Drift6",
      .pages = {
          VersePage{
              .top_rule_length = 62,
              .closing_rule_length = 62,
              .title_row = "  Letters from the Tide",
              .body_rows = {
                  "  ",
                  "  Each morning the tide leaves letters on the sand,",
                  "  written in weed and shell in a hand I cannot read.",
                  "  ",
                  "  Some are short, a single feather and a stone;",
                  "  some run the length of the bay and back again.",
                  "  ",
                  "  I gather what I can before the gulls arrive",
                  "  and carry them home in the pockets of my coat.",
                  "  ",
                  "  On the kitchen table they dry and lose their words,",
                  "  the green ink fading into ordinary brown.",
                  "  ",
                  "  Still, I keep them, a drawer of them, a box,",
                  "  a shelf of salt-stiff paper that was never paper.",
                  "  ",
                  "  My neighbour says the sea writes only to itself",
                  "  and we are reading over its shoulder, being rude.",
                  "  ",
                  "  Perhaps. But once I found a line of seven pebbles",
                  "  set out like a sentence pointing toward the harbour light.",
              },
              .end_key = 13,  // Enter
          },
          VersePage{
              .top_rule_length = 62,
              .closing_rule_length = 62,
              .title_row = "  Letters from the Tide",
              .body_rows = {
                  "  ",
                  "  So I write back, in the only way I know:",
                  "  ",
                  "  a footprint, then another, down to the water's edge,",
                  "  ",
                  "  a castle of wet sand with one window facing west,",
                  "  ",
                  "  a name traced with a stick and left there for the foam.",
                  "  ",
                  "  By evening every answer has been taken in.",
                  "  ",
                  "  By morning there are letters on the sand.",
                  "  ",
              },
              .end_key = 27,  // Esc
          },
      },
  };
}

}  // namespace literature
