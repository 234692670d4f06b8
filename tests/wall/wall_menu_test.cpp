// The menu: its rows, cells and colours, and what each answer does.
#include "wall/wall_menu.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "wall_rig.h"

namespace {

using wall_test::crlf;
using wall_test::esc;

// The caller's bytes with every ANSI sequence (ESC "[" ... letter) taken out.
std::string without_sequences(const std::string& bytes) {
  std::string text;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\x1b' && i + 1 < bytes.size() && bytes[i + 1] == '[') {
      // The inner loop stops on the sequence's closing letter, and the for loop's own ++i then
      // steps over it: for ESC "[2J" i rests on J. A sequence with no closing letter swallows the
      // rest of the bytes.
      i += 2;
      while (i < bytes.size() && !std::isalpha(static_cast<unsigned char>(bytes[i]))) ++i;
      continue;
    }
    text += bytes[i];
  }
  return text;
}

class WallMenuTest : public wall_test::WallFixture {
 protected:
  // start() ends in forget_output(), so each test sees only what its own run_menu calls send.
  void SetUp() override { start(); }

  // Keys typed on the local keyboard, due at `tick` (after any art display).
  void type_at(const std::string& text, uint32_t tick) {
    for (char c : text) machine.press(support::typed_key(c), tick);
  }

  // The prompt marks one drawn menu. The clear sequence only has to occur at least as often, so a
  // further clear by another screen does not upset the count.
  size_t menus_drawn() const {
    size_t n = 0;
    const std::string clear = esc + "[0m" + esc + "[2J";
    const std::string prompt = "Your Choice: ";
    for (size_t at = line.sent.find(prompt); at != std::string::npos; at = line.sent.find(prompt, at + 1)) ++n;
    EXPECT_GE(count(clear), n);
    return n;
  }

  size_t count(const std::string& part) const {
    size_t n = 0;
    for (size_t at = line.sent.find(part); at != std::string::npos; at = line.sent.find(part, at + 1)) ++n;
    return n;
  }
};

TEST_F(WallMenuTest, GivenTheMenuWhenDrawnThenItsRowsCellsAndColoursAreAsLaidOut) {
  // The keys are queued before the run because run_menu takes them while it runs; the q makes it
  // end by throwing pc::ProgramEnd, which expect_program_end requires.
  machine.type("q\r");
  expect_program_end([&] { wallscrl::run_menu(door); });

  const std::string header = "The Wall of This Board";
  // The header has 22 characters, so it starts at column (80 - 22) / 2 = 29, counted from 1 as
  // text_at expects.
  const int header_col = static_cast<int>((80 - header.size()) / 2);
  EXPECT_EQ(text_at(1, header_col, header.size()), header);
  EXPECT_EQ(machine.attribute_at(1, header_col), 3);
  EXPECT_EQ(machine.row_text(2), std::string(80, ' '));

  const struct {
    int row;
    char key;
    std::string rest;
  } options[] = {{3, 'R', "ead The Wallscrawl"}, {4, 'P', "ost A Message"}, {5, 'Q', "uit To The Test Board"}};
  for (const auto& o : options) {
    SCOPED_TRACE(o.row);
    const std::string row = machine.row_text(o.row);
    EXPECT_EQ(row.substr(0, 27), std::string(27, ' '));
    EXPECT_EQ(row.substr(27, 3), std::string("(") + o.key + ")");
    EXPECT_EQ(row.substr(30, o.rest.size()), o.rest);
    // Brackets and key take 3 cells after the 27 blanks, which leaves 50 for the rest of the row:
    // "ead The Wallscrawl" fills 18 and 32 stay blank.
    EXPECT_EQ(row.substr(30 + o.rest.size()), std::string(50 - o.rest.size(), ' '));
    // Here columns count from 1 while substr above counts from 0: the "(" at index 27 is column
    // 28, the key is column 29, the ")" column 30, and the option's text runs from 31 to 30 + its
    // size.
    EXPECT_EQ(machine.attribute_at(o.row, 1), 8);
    EXPECT_EQ(machine.attribute_at(o.row, 27), 8);
    EXPECT_EQ(machine.attribute_at(o.row, 28), 8);
    EXPECT_EQ(machine.attribute_at(o.row, 29), 15);
    EXPECT_EQ(machine.attribute_at(o.row, 30), 9);
    EXPECT_EQ(machine.attribute_at(o.row, 31), 1);
    EXPECT_EQ(machine.attribute_at(o.row, static_cast<int>(30 + o.rest.size())), 1);
  }
  EXPECT_EQ(machine.row_text(6), std::string(80, ' '));

  const std::string prompt = "Your Choice: ";
  // With 13 characters the odd blank falls to the right: (80 - 13) / 2 gives 33, and the typed key
  // is echoed at column 33 + 13 = 46.
  const int prompt_col = static_cast<int>((80 - prompt.size()) / 2);
  EXPECT_EQ(text_at(7, prompt_col, prompt.size() + 1), prompt + "q");
  EXPECT_EQ(machine.attribute_at(7, prompt_col), 8);
  EXPECT_EQ(machine.attribute_at(7, prompt_col + static_cast<int>(prompt.size())), 7);
}

TEST_F(WallMenuTest, GivenTheMenuWhenDrawnThenTheCallerGetsItsTextsInOrder) {
  machine.type("Q\r");
  expect_program_end([&] { wallscrl::run_menu(door); });
  const std::string indent(27, ' ');
  // Header and prompt carry no leading blanks here although the local screen shows them centred,
  // while the options' indent is sent as real blanks. One more blank stands between the prompt and
  // the echoed key.
  EXPECT_EQ(without_sequences(line.sent), "The Wall of This Board" + crlf + crlf +                //
                                              indent + "(R)ead The Wallscrawl" + crlf +            //
                                              indent + "(P)ost A Message" + crlf +                 //
                                              indent + "(Q)uit To The Test Board" + crlf + crlf +  //
                                              "Your Choice: " + " " + "Q" + crlf);
  // Position 0 means that the reset and clear come before any text of the menu.
  EXPECT_EQ(line.sent.find(esc + "[0m" + esc + "[2J"), 0u);
}

TEST_F(WallMenuTest, GivenAnswersThatAreNoChoiceWhenTypedThenTheMenuIsDrawnAgain) {
  // Six answers, each ended by CR: an empty one, x, Z, 1, a blank and q. Each is given to a
  // freshly drawn menu, hence the 6 below.
  machine.type("\rx\rZ\r1\r \rq\r");
  expect_program_end([&] { wallscrl::run_menu(door); });
  EXPECT_EQ(menus_drawn(), 6u);
  // No message file and neither of the two prompts below: a wrong answer must not slip into
  // posting or reading.
  EXPECT_FALSE(std::filesystem::exists(dir.file("wallscrl.txt")));
  EXPECT_EQ(count("Press (ENTER) To Continue"), 0u);
  EXPECT_EQ(count("Your Name"), 0u);
}

TEST_F(WallMenuTest, GivenQInEitherCaseWhenTypedThenTheCallReturnsToTheBoard) {
  for (const std::string answer : {"q", "Q"}) {
    SCOPED_TRACE(answer);
    // Both passes share one rig, so without this the second would also count the menu and the
    // serial_close of the first.
    forget_output();
    machine.type(answer + "\r");
    expect_program_end([&] { wallscrl::run_menu(door); });
    EXPECT_EQ(menus_drawn(), 1u);
    EXPECT_EQ(line.count("serial_close"), 1);
    EXPECT_NE(machine.row_text(25).find("Returning to BBS"), std::string::npos);
  }
}

TEST_F(WallMenuTest, GivenRInEitherCaseWhenTypedThenTheWallIsReadAndTheMenuDrawnAgain) {
  dir.write("WALLSCRL.TXT", "Sam\r\nHello there\r\n");
  dir.write("scrawl.ans", "art");
  for (const std::string answer : {"r", "R"}) {
    SCOPED_TRACE(answer);
    forget_output();
    machine.type(answer + "\r");
    // The later keys wait for their ticks, the blank for the stop after the wall and the q for the
    // second menu. They count from now() because both passes run on the same machine and its
    // clock.
    type_at(" ", machine.now() + 400);
    type_at("q\r", machine.now() + 500);
    expect_program_end([&] { wallscrl::run_menu(door); });
    EXPECT_EQ(menus_drawn(), 2u);
    EXPECT_EQ(count("Press (ENTER) To Continue"), 1u);
    EXPECT_EQ(count("Hello there"), 1u);
  }
}

TEST_F(WallMenuTest, GivenPInEitherCaseWhenTypedThenAMessageIsPostedAndTheMenuDrawnAgain) {
  for (const std::string answer : {"p", "P"}) {
    SCOPED_TRACE(answer);
    forget_output();
    // In order: the choice, the poster's name, one line of text, an empty line that finishes the
    // message, and q for the menu drawn afterwards.
    machine.type(answer + "\rPoster " + answer + "\rOne line\r\rq\r");
    expect_program_end([&] { wallscrl::run_menu(door); });
    EXPECT_EQ(menus_drawn(), 2u);
    EXPECT_EQ(count("Your Name"), 1u);
    // Name and text take 8 + 2 + 8 + 2 = 20 bytes with their line ends. The second pass finds the
    // first one's message in the same directory, yet its own must stand at the start of the file.
    EXPECT_EQ(dir.read("wallscrl.txt").substr(0, 20), "Poster " + answer + crlf + "One line" + crlf);
  }
}

}  // namespace
