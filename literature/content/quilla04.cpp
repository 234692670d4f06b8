// QUILLA04: "City at Dusk", a city at evening.
#include "literature/content.h"

namespace literature {

// Gives run_literature_door one page of short-lined verse to draw while the palette is black and
// then fade in. The page stays up until Esc, after which the same handle opens the sign-off row.
LiteratureContent quilla04_content() {
  // The layout does not centre the handle, so its indent must suit its length. The header rules
  // cover columns 26 to 48, counted from 0; 11 characters after 32 blanks cover columns 32 to 42,
  // leaving six columns free on either side. A handle of another length needs another indent. The
  // widest verse row is 36 characters, well inside the rules of 48.
  return LiteratureContent{
      .header_handle = "Greywhistle",
      .handle_indent = 32,
      .sign_off_handle = "Greywhistle",
      .pages = {
          VersePage{
              .top_rule_length = 48,
              .closing_rule_length = 48,
              .title_row = "  City at Dusk",
              .body_rows = {
                  "  The buses lean into the hill,",
                  "  their windows full of faces",
                  "  turned toward the early dark.",
                  "  A baker pulls his shutter down",
                  "  halfway, and waits, and then",
                  "  pulls it the rest of the way.",
                  "    Pigeons fold along the ledges",
                  "    like grey letters put away.",
                  "  Someone on the fourth floor",
                  "  is learning the same four bars",
                  "  of a song on a borrowed piano,",
                  "  over and over, getting closer.",
                  "    The streetlamps come on",
                  "    one block at a time,",
                  "    as if the city were reading",
                  "    itself aloud, line by line.",
                  "  A girl on a bicycle rings her bell",
                  "  at nothing, for the sound of it.",
                  "  The river takes the neon colours",
                  "  and smudges them toward the sea.",
                  "    In the flats the kettles start,",
                  "    the radios, the small arguments,",
                  "  and the whole tall town sits down",
                  "  to supper with the lamps still on.",
              },
              .end_key = 27,  // Esc
          },
      },
  };
}

}  // namespace literature
