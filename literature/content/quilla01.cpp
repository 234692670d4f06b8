// QUILLA01: "Lanterns Over a Low Harbour", a harbour at nightfall; the last row credits its poet.
#include "literature/content.h"

namespace literature {

// Builds the content of a one-page door afresh on a call and returns it by value, so the caller
// owns the strings. There is no drawing here: run_literature_door shows the header handle for two
// seconds, fades over to the page, waits for the page's end key, then prints the sign-off handle
// and ends the program. The layout prints rows as stored, so the indents, the blank row and the
// credit have to be in the strings themselves.
LiteratureContent quilla01_content() {
  // The designated initialisers must keep the order in which the struct declares its fields, or
  // the code does not compile; a field left out takes its default, such as a rule of 4. The widest
  // verse row, about the people of that town, is 79 characters, exactly the top rule's length.
  return LiteratureContent{
      .header_handle = "Nightjar",
      .handle_indent = 33,
      .sign_off_handle = "Nightjar",
      .pages = {
          VersePage{
              .top_rule_length = 79,
              .closing_rule_length = 80,
              .title_row = "  Lanterns Over a Low Harbour",
              .body_rows = {
                  "  The boats come in when the light goes thin along the harbour wall,",
                  "  and every hull knocks softly on the pilings like a neighbour calling late.",
                  "    The gulls give up their quarrels and settle on the chimney pots,",
                  "    the tide lays down its silver in long folds that no one gathers,",
                  "  and one by one the lanterns climb the masts on little ropes of hemp.",
                  "  The chandler at his window counts his candles twice and lets them be;",
                  "  the net-menders fold their needles into aprons stiff with salt.",
                  "    A child runs down the slipway with a jar of evening in her hands,",
                  "    and the jar is only water, but it shines, and so she keeps it.",
                  "  Out past the breakwater the dark is wide and patient as a field,",
                  "  and the lanterns make a second town upon it, swaying, upside down,",
                  "  where the streets are made of ripples and the doors are made of light,",
                  "  and the people of that town are only us, a little older, a little kinder too.",
                  "    Somebody's radio is playing something slow across the water;",
                  "    somebody's kettle answers from a kitchen on the hill.",
                  "  The fish are sold, the ropes are coiled, the ledgers closed in pencil,",
                  "  and the harbour master yawns and tips his cap to no one in particular.",
                  "    Let the wind go round the headland looking for a door to rattle.",
                  "    Let the weather keep its promises for morning, if it must.",
                  "  Tonight the lanterns hold the harbour as a cupped hand holds a match,",
                  "  and the boats lean in together, and the water says its one soft word.",
                  "  ",
                  "  - Ferrowind",
              },
              .end_key = 27,  // Esc
          },
      },
  };
}

}  // namespace literature
