// QUILLA05: "What the Rain Remembered", the rain's memory; some rows run wider than the rules.
#include "literature/content.h"

namespace literature {

// Returns one page of verse, closed by Esc, in which stanzas are told apart by indent and not by
// blank rows: the strings carry two or four leading blanks. The rule lengths are plain data that
// draw_page does not check against the rows, so a change to the wording leaves the rules as they
// are.
LiteratureContent quilla05_content() {
  // The widest row, about the child and the fogged glass, is 52 characters and so runs four past
  // the 48-character rules. Such a rule is one white and one light grey hyphen, 44 dark grey ones,
  // then light grey and white again. The handle's 8 characters after 33 blanks cover columns 33 to
  // 40, seven in from the left end of the header rule and eight from the right.
  return LiteratureContent{
      .header_handle = "Frostbyt",
      .handle_indent = 33,
      .sign_off_handle = "Frostbyt",
      .pages = {
          VersePage{
              .top_rule_length = 48,
              .closing_rule_length = 48,
              .title_row = "  What the Rain Remembered",
              .body_rows = {
                  "  The rain remembers every roof it ever crossed:",
                  "  the tin ones loud as drums, the slate ones grave,",
                  "  the thatch that took it in without a word.",
                  "  It remembers gutters, and the long cold throat",
                  "  of the drainpipe, and the barrel at the bottom",
                  "  where a frog sat listening all one April.",
                  "    It remembers umbrellas opening like hands,",
                  "    the small gasp of a crowd at a bus stop,",
                  "    the dog that shook it off in a bright circle.",
                  "  It remembers being sea, and being cloud,",
                  "  and being nothing much at all, a kind of weight",
                  "  the sky was carrying and meant to put down.",
                  "    It remembers fields, and how the furrows drank,",
                  "    the farmer standing at the gate, not minding,",
                  "    his cap gone dark, his shoulders gone dark too.",
                  "  It remembers windows, and the faces behind them",
                  "  watching, as if the weather were a kind of film,",
                  "  and a child who wrote her name on the fogged glass",
                  "  and then a second name, and then a little house.",
                  "    It does not remember falling. Only landing,",
                  "    again and again, in every place at once,",
                  "  and the soft ground saying yes, and yes, and yes,",
                  "  and the whole green world leaning up to meet it.",
              },
              .end_key = 27,  // Esc
          },
      },
  };
}

}  // namespace literature
