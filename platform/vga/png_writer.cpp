/*
 * Saves the adapter's current picture by rendering it to packed words, splitting those into bytes
 * and passing them to libpng's simplified write API.
 */
#include <png.h>

#include <cstdint>
#include <vector>

#include "vga/adapter.h"

namespace vga {

bool write_png(const Adapter& adapter, const char* path) {
  std::vector<uint32_t> screen;
  adapter.render(screen);
  std::vector<png_byte> rgb(screen.size() * 3);
  for (size_t i = 0; i < screen.size(); ++i) {
    // The casts keep the low eight bits: AA5500h becomes AAh, 55h, 00h.
    rgb[i * 3] = static_cast<png_byte>(screen[i] >> 16);
    rgb[i * 3 + 1] = static_cast<png_byte>(screen[i] >> 8);
    rgb[i * 3 + 2] = static_cast<png_byte>(screen[i]);
  }
  png_image image {};
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = height;
  image.format = PNG_FORMAT_RGB;
  const int written = png_image_write_to_file(&image, path, 0, rgb.data(), width * 3, nullptr);
  png_image_free(&image);
  return written != 0;
}

}  // namespace vga
