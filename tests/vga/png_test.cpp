/*
 * Writes the adapter's screen to a PNG file and decodes it again with libpng, so the comparison
 * covers colours after the palette, DAC and pixel mask. A path inside a directory that does not
 * exist must give false.
 */
#include <gtest/gtest.h>
#include <png.h>

#include <vector>

#include "support/scratch_dir.h"
#include "vga_fixture.h"

namespace vga_test {
namespace {

using PngTest = AdapterTest;

TEST_F(PngTest, GivenDrawnScreenWhenWrittenThenAReadablePngOfTheScreenAsItShows) {
  support::ScratchDir dir;
  const std::string path = dir.file("screen.png");
  adapter.plot(10, 20, 12);  // DAC 3Ch: 63,21,21
  adapter.plot(11, 20, 1);
  // Colour 12 is unaffected, since 0x3C & 0x3E is still 0x3C.
  adapter.out(vga::pixel_mask_port, 0x3E);  // colour 1 (entry 1) now shows entry 0

  ASSERT_TRUE(vga::write_png(adapter, path.c_str()));

  png_image image {};
  // The simplified libpng API needs a zeroed structure with the version set before reading begins.
  image.version = PNG_IMAGE_VERSION;
  ASSERT_NE(png_image_begin_read_from_file(&image, path.c_str()), 0) << image.message;
  EXPECT_EQ(image.width, 640u);
  EXPECT_EQ(image.height, 480u);
  EXPECT_EQ(image.format, static_cast<png_uint_32>(PNG_FORMAT_RGB));  // 8-bit, no alpha
  // The size comes from the header just read: 640 * 480 * 3 = 921600 bytes.
  std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
  ASSERT_NE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr), 0) << image.message;
  const auto at = [&rgb](int x, int y) { return &rgb[static_cast<size_t>((y * 640 + x) * 3)]; };
  EXPECT_EQ(at(10, 20)[0], 0xFF);
  EXPECT_EQ(at(10, 20)[1], 0x55);
  EXPECT_EQ(at(10, 20)[2], 0x55);
  EXPECT_EQ(at(11, 20)[2], 0x00);
  EXPECT_EQ(at(639, 479)[0], 0x00);
}

TEST_F(PngTest, GivenPathThatCannotBeWrittenThenFalse) {
  support::ScratchDir dir;
  EXPECT_FALSE(vga::write_png(adapter, dir.file("missing/screen.png").c_str()));
}

}  // namespace
}  // namespace vga_test
