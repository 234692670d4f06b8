// Text drawn from a glyph file built by the test.
#include "literature/glyph_text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <vector>

#include "literature_rig.h"

namespace {

// A glyph file: the header, the directory for codes 33 to 255 and the
// column data, each glyph's records in the order given.
struct GlyphFileImage {
  int16_t bands = 1, blank_advance = 4, gap = 1;
  std::map<unsigned char, std::vector<uint16_t>> glyphs;
  std::map<unsigned char, int16_t> first_record_override;  // a directory entry set by hand
  int keep_records = -1;  // cut the file after this many records (-1: keep all)

  std::string bytes() const {
    std::vector<uint16_t> records {static_cast<uint16_t>(bands), static_cast<uint16_t>(blank_advance),
                                   static_cast<uint16_t>(gap)};
    std::vector<uint16_t> data;
    int next = 228;  // the first record after the directory (records 4 to 227)
    for (int code = 33; code <= 256; ++code) {
      int16_t first = static_cast<int16_t>(next);
      if (code <= 255) {
        auto o = first_record_override.find(static_cast<unsigned char>(code));
        if (o != first_record_override.end()) first = o->second;
      }
      records.push_back(static_cast<uint16_t>(first));
      if (code <= 255) {
        auto g = glyphs.find(static_cast<unsigned char>(code));
        if (g != glyphs.end()) {
          data.insert(data.end(), g->second.begin(), g->second.end());
          next += static_cast<int>(g->second.size());
        }
      }
    }
    records.insert(records.end(), data.begin(), data.end());
    if (keep_records >= 0) records.resize(static_cast<size_t>(keep_records));
    std::string out;
    for (uint16_t r : records) {
      out += static_cast<char>(r & 0xFF);
      out += static_cast<char>(r >> 8);
    }
    return out;
  }
};

class GlyphText : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(rig.screen.set_mode(vga::mode_12h)); }

  // Draws `text` at x, y in colour 5 from `image`; false when the program stopped.
  // The file is written and opened on the first call; later calls draw from it again.
  bool draw(const GlyphFileImage& image, std::string text, int x, int y) {
    std::string name = "FONT.GLY";
    int16_t number = 1, gx = static_cast<int16_t>(x), gy = static_cast<int16_t>(y), colour = 5;
    try {
      if (!opened) {
        rig.dir.write(name, image.bytes());
        glyphs.open_glyph_file(name, number);
        opened = true;
      }
      glyphs.draw_glyph_text(text, gx, gy, colour, number);
    } catch (const pc::ProgramEnd& end) {
      error = end.message;
      exit_code = end.exit_code;
      return false;
    }
    return true;
  }
  // The pixel rows (from y) of column x that are set, as a string of '#' and '.'.
  std::string column(int x, int y, int height = 16) const {
    std::string s;
    for (int i = 0; i < height; ++i) s += rig.screen.pixel(x, y + i) ? '#' : '.';
    return s;
  }
  int drawn_pixels() const {
    int n = 0;
    for (int y = 0; y < vga::height; ++y)
      for (int x = 0; x < vga::width; ++x) n += rig.screen.pixel(x, y) != 0;
    return n;
  }

  literature_test::DoorRig rig;
  literature::GlyphFile glyphs {rig.machine, rig.screen};
  std::string error;
  int exit_code = 0;
  bool opened = false;
};

TEST_F(GlyphText, BandsDrawBitFifteenAtTheTopInTheColourAndClearBitsLeaveThePixel) {
  GlyphFileImage image;
  image.glyphs['A'] = {0x8000, 0x0001, 0xFFFF, 0x0000};
  rig.screen.plot(100, 25, 9);
  ASSERT_TRUE(draw(image, "A", 100, 20));
  EXPECT_EQ(column(100, 20), "#....#.........." );  // the 9 drawn before stays
  EXPECT_EQ(rig.screen.pixel(100, 20), 5);
  EXPECT_EQ(rig.screen.pixel(100, 25), 9);
  EXPECT_EQ(column(101, 20), "...............#");
  EXPECT_EQ(column(102, 20), "################");
  EXPECT_EQ(column(103, 20), "................");
  EXPECT_EQ(rig.screen.pixel(100, 19), 0);
  EXPECT_EQ(rig.screen.pixel(102, 36), 0);
}

TEST_F(GlyphText, BlanksAndControlCharactersAdvanceAndEveryGlyphIsFollowedByTheGap) {
  GlyphFileImage image;
  image.blank_advance = 5;
  image.gap = 2;
  image.glyphs['B'] = {0xFFFF};
  image.glyphs['C'] = {};  // no columns: only the gap
  ASSERT_TRUE(draw(image, "B B\tCB", 0, 0));
  // B at 0; pen 1 + 2 = 3, the blank to 8: B; 11, the tab to 16, C's gap to 18: B.
  std::vector<int> lit;
  for (int x = 0; x < 30; ++x)
    if (rig.screen.pixel(x, 0)) lit.push_back(x);
  EXPECT_EQ(lit, (std::vector<int> {0, 8, 18}));
}

TEST_F(GlyphText, TallGlyphsStackTheirBandsAndAPartialLastColumnReadsOnPastItsData) {
  GlyphFileImage image;
  image.bands = 2;
  image.glyphs['D'] = {0x8000, 0x0001, 0xC000};  // a full column, then one band of another
  image.glyphs['E'] = {0x0003, 0xFFFF};          // its first record ends D's last column
  ASSERT_TRUE(draw(image, "D", 10, 50));
  EXPECT_EQ(column(10, 50, 32), "#..............................#");
  EXPECT_EQ(column(11, 50, 32), "##............................##");
  EXPECT_EQ(column(12, 50, 32), std::string(32, '.'));
}

TEST_F(GlyphText, AnEmptyTextDrawsNothing) {
  GlyphFileImage image;
  image.glyphs['A'] = {0xFFFF};
  ASSERT_TRUE(draw(image, "", 0, 0));
  EXPECT_EQ(drawn_pixels(), 0);
}

TEST_F(GlyphText, ADirectoryEntryOfZeroStopsTheProgramWithBadRecordNumber) {
  GlyphFileImage image;
  image.glyphs['Z'] = {0xFFFF};
  image.first_record_override['Z'] = 0;
  EXPECT_FALSE(draw(image, "Z", 0, 0));
  EXPECT_EQ(error, "Bad record number");
  EXPECT_NE(exit_code, 0);
}

TEST_F(GlyphText, RecordNumbersThatPassTheSixteenBitLimitStopWithBadRecordNumber) {
  GlyphFileImage image;
  image.bands = 30000;  // the second column would start past record 32767
  image.glyphs['W'] = {0xFFFF};
  image.first_record_override['X'] = 32767;  // W's data runs to record 32766
  EXPECT_FALSE(draw(image, "W", 0, 0));
  EXPECT_EQ(error, "Bad record number");
}

TEST_F(GlyphText, ANextRecordOfMinus32768EndsTheDataAt32767AndTheWalkPastItStops) {
  GlyphFileImage image;
  image.glyphs['W'] = {0xFFFF};
  image.first_record_override['W'] = 32765;
  image.first_record_override['X'] = -32768;  // one before it is 32767 in sixteen bits
  EXPECT_FALSE(draw(image, "W", 0, 0));
  EXPECT_EQ(error, "Bad record number");
}

TEST_F(GlyphText, EveryCallReadsTheHeaderAndGlyphsFromTheFileAgain) {
  GlyphFileImage one_band;
  one_band.glyphs['A'] = {0xFFFF};
  ASSERT_TRUE(draw(one_band, "A", 0, 0));
  GlyphFileImage two_bands;
  two_bands.bands = 2;
  two_bands.glyphs['A'] = {0x8000, 0x0001};
  rig.dir.write("FONT.GLY", two_bands.bytes());  // the same file, still open
  ASSERT_TRUE(draw(two_bands, "A", 0, 100));
  EXPECT_EQ(column(0, 100, 32), "#..............................#");
  EXPECT_EQ(column(1, 100, 32), std::string(32, '.'));
}

TEST_F(GlyphText, AFileWithNoBandsDrawsNothingAndEnds) {
  GlyphFileImage image;
  image.bands = 0;
  image.glyphs['A'] = {0xFFFF, 0xFFFF};
  ASSERT_TRUE(draw(image, "AAA", 0, 0));
  EXPECT_EQ(drawn_pixels(), 0);
}

TEST_F(GlyphText, RecordsPastTheEndOfAShortFileReadAsZero) {
  GlyphFileImage image;
  image.glyphs['A'] = {0xFFFF, 0xFFFF};
  image.keep_records = 228;  // the file ends after A's first column
  ASSERT_TRUE(draw(image, "A", 0, 0));
  EXPECT_EQ(column(0, 0), std::string(16, '#'));
  EXPECT_EQ(column(1, 0), std::string(16, '.'));
}

TEST_F(GlyphText, BandsPartlyOffTheScreenKeepTheBitOrderOfTheirVisiblePart) {
  GlyphFileImage image;
  image.glyphs['A'] = {0x00FF, 0x8000};
  ASSERT_TRUE(draw(image, "A", 638, -8));
  EXPECT_EQ(column(638, 0, 8), "########");  // the low eight bits are the band's lower half
  EXPECT_EQ(column(639, 0, 8), "........");  // bit 15 lies above the screen
  ASSERT_TRUE(draw(image, "AAAA", 630, 470));  // running off the right and bottom edges
  // Each A: its lower half reaching past the bottom row, then bit 15 at the top.
  for (int x : {630, 633, 636, 639}) EXPECT_EQ(column(x, 470, 10), "........##") << "x " << x;
  for (int x : {631, 634, 637}) EXPECT_EQ(column(x, 470, 10), "#.........") << "x " << x;
}

TEST_F(GlyphText, OpeningUnderAFileNumberAlreadyInUseStopsTheProgram) {
  GlyphFileImage image;
  ASSERT_TRUE(draw(image, "", 0, 0));
  std::string name = "FONT.GLY";
  int16_t number = 1;
  EXPECT_THROW(glyphs.open_glyph_file(name, number), pc::ProgramEnd);
}

TEST_F(GlyphText, AMissingFileStopsTheProgramAndIsNotCreated) {
  std::string name = "NOFONT.GLY";
  int16_t number = 2;
  try {
    glyphs.open_glyph_file(name, number);
    FAIL() << "the open went on";
  } catch (const pc::ProgramEnd& end) {
    EXPECT_EQ(end.message, "File not found");
  }
  EXPECT_FALSE(std::filesystem::exists(rig.dir.file("NOFONT.GLY")));
}

}  // namespace
