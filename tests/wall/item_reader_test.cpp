// The door's item reader: every rule of a delimited item, read through the
// machine's DOS file handles.
#include "wall/item_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/scratch_dir.h"
#include "support/scripted_machine.h"

namespace {

using wallscrl::ItemReader;
using wallscrl::ItemStatus;

struct ReadOut {
  std::vector<std::string> items;  // every item read while the file was not at its end
  ItemStatus after_end;            // what one more read then answered
};

// Runs bytes through a real file and a DOS handle instead of feeding the reader from memory. The
// expectations here do not stop the function, so a bad status still leaves the items for the
// caller to compare.
ReadOut read_all(const std::string& bytes) {
  support::ScratchDir dir;
  dir.write("ITEMS.TXT", bytes);
  support::ScriptedMachine machine(dir.path());
  int16_t handle = -1;
  // Opened in lower case although written in upper case, so the helper also relies on the machine
  // finding names in either case.
  EXPECT_EQ(machine.open_file("items.txt", pc::OpenMode::read, handle), 0);
  ItemReader reader(machine, handle);
  ReadOut out;
  std::string item;
  // The limit of 100 items stops the loop if a reader fails to reach its end, so the test fails on
  // the comparison instead of hanging.
  while (!reader.at_end() && out.items.size() < 100) {
    EXPECT_EQ(reader.read_item(item), ItemStatus::read);
    out.items.push_back(item);
  }
  // The string still holds the last item at this point. The check for empty below therefore shows
  // that a read past the end clears it and does not leave old text behind.
  out.after_end = reader.read_item(item);
  EXPECT_TRUE(item.empty());
  machine.close_file(handle);
  return out;
}

using Items = std::vector<std::string>;

TEST(ReadItem, GivenEachRuleOfTheFormatWhenReadThenTheItemsComeOutAsStored) {
  const std::string long_item(1500, 'x');  // across several reads of the buffer
  // The bytes are held in a std::string because some cases contain zero bytes. Those pass an
  // explicit length, as a plain literal would be cut at its first zero: the 7 bytes a, 0, b,
  // comma, 0, c, 0 must come out as "ab" and "c".
  const struct {
    const char* what;
    std::string bytes;
    Items items;
  } cases[] = {
      {"lines", "one\r\ntwo\r\n", {"one", "two"}},
      {"commas", "a,b,c\r\n", {"a", "b", "c"}},
      {"blanks around an item", "   ab  ,  cd  \r\n", {"ab", "cd"}},
      {"blanks inside an item", "a b  c\r\n", {"a b  c"}},
      {"tabs before an item only", "\t\tab\tc \t\r\n", {"ab\tc \t"}},
      {"empty lines", "\r\n\r\nx\r\n", {"", "", "x"}},
      {"blanks only on a line", "   \r\nx", {"", "x"}},
      {"empty between commas", "a,,b", {"a", "", "b"}},
      {"comma at the end", "a,", {"a"}},
      {"no line end at the end", "a\r\nb", {"a", "b"}},
      {"carriage return alone", "a\rb", {"a", "b"}},
      {"Linux line ends", "one\ntwo  \n\n\tthree\n", {"one", "two", "", "three"}},
      {"Linux line ends without one at the end", "a,b\nc", {"a", "b", "c"}},
      {"carriage return after a line feed belongs to its line end", "a\n\rb\r\nc", {"a", "b", "c"}},
      {"quoted, then a Linux line end", "\"a, b\"  \nc\n", {"a, b", "c"}},
      {"quoted keeps Linux line ends", "\"a\nb\"\nc", {"a\nb", "c"}},
      {"quoted keeps commas and blanks", "\"  x, y \"\r\nz", {"  x, y ", "z"}},
      {"quoted keeps line ends", "\"a\r\nb\"\r\nc", {"a\r\nb", "c"}},
      {"blanks then comma after the quote", "\"a\"   ,b", {"a", "b"}},
      {"other text after the quote", "\"ab\"cd,e", {"ab", "cd", "e"}},
      {"quoted to the end of the file", "\"abc", {"abc"}},
      {"quote after blanks", "  \"q\",r", {"q", "r"}},
      {"quote after a tab is text", "\t\"q\",r", {"\"q\"", "r"}},
      {"quote inside is text", "a\"b\r\n", {"a\"b"}},
      {"empty quoted", "\"\",x", {"", "x"}},
      {"byte 26 ends the file", "a\r\nb\x1a,c\r\n", {"a", "b"}},
      {"byte 26 inside quotes", "\"ab\x1a\"cd", {"ab"}},
      {"bytes 0 dropped", std::string("a\0b,\0c\0", 7), {"ab", "c"}},
      {"bytes 0 only at the end", std::string("a\r\n\0\0", 5), {"a"}},
      {"long item", long_item + "\r\nend", {long_item, "end"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ReadOut out = read_all(c.bytes);
    EXPECT_EQ(out.items, c.items);
    // Asked after every layout, so a line end, a trailing comma or trailing zero bytes must not
    // count as one more empty item. "a," gives just "a".
    EXPECT_EQ(out.after_end, ItemStatus::past_end);
  }
}

TEST(ReadItem, GivenNothingLeftWhenAnItemIsAskedForThenItIsPastTheEnd) {
  // The literal after byte 26 is split because a, b and c are hex digits and would be taken into
  // the escape. With no items collected, at_end() must have been true before the first read_item,
  // even where bytes are present.
  for (const std::string& bytes : {std::string(), std::string("\x1a" "abc"), std::string(1, '\0')}) {
    const ReadOut out = read_all(bytes);
    EXPECT_TRUE(out.items.empty());
    EXPECT_EQ(out.after_end, ItemStatus::past_end);
  }
}

TEST(ReadItem, GivenADiskFaultWhenReadThenItFailsWithTheDosError) {
  support::ScratchDir dir;
  dir.write("ITEMS.TXT", "a,b\r\n");
  support::ScriptedMachine machine(dir.path());
  int16_t handle = -1;
  // An ASSERT, since the rest of the test means nothing without an open handle.
  ASSERT_EQ(machine.open_file("ITEMS.TXT", pc::OpenMode::read, handle), 0);
  // Set after the open, so the open succeeds and the fault meets the reader's own reads.
  machine.inject_disk_fault(dir.file("ITEMS.TXT"), pc::DiskFault {});
  ItemReader reader(machine, handle);
  std::string item;
  EXPECT_EQ(reader.read_item(item), ItemStatus::failed);
  EXPECT_EQ(reader.error(), pc::dos_error::fail_on_int24);
  // A failure also counts as the end, so a loop that runs while at_end() is false stops instead of
  // asking again for ever.
  EXPECT_TRUE(reader.at_end());
  machine.close_file(handle);
}

}  // namespace
