# Turns the 8 x 16 console font (a PSF1 file, gzipped) into the adapter's
# font table. Run as: cmake -DIN=font.psf.gz -DOUT=vga_font.cpp -P make_font.cmake
get_filename_component(out_dir "${OUT}" DIRECTORY)
file(MAKE_DIRECTORY "${out_dir}")
set(psf "${out_dir}/font.psf")
execute_process(COMMAND gzip -dc "${IN}" OUTPUT_FILE "${psf}" RESULT_VARIABLE unpacked)
if(NOT unpacked EQUAL 0)
  message(FATAL_ERROR "${IN}: cannot unpack the console font")
endif()
file(READ "${psf}" hex HEX)
string(SUBSTRING "${hex}" 0 8 header)
if(NOT header MATCHES "^3604..10$")
  message(FATAL_ERROR "${IN}: not an 8x16 PSF1 font (header ${header})")
endif()
# 256 glyphs of 16 bytes follow the 4-byte header.
string(SUBSTRING "${hex}" 8 8192 glyphs)
string(REGEX REPLACE "(..)" "0x\\1," bytes "${glyphs}")
string(REPEAT "0x..," 16 glyph_pattern)
string(REGEX REPLACE "(${glyph_pattern})" "\\1\n" bytes "${bytes}")
file(WRITE "${OUT}" "// Made at build time from the system's 8x16 console font.\n"
  "#include \"vga/adapter.h\"\n\nnamespace vga {\n\n"
  "const std::array<uint8_t, 256 * 16>& font() {\n"
  "  static const std::array<uint8_t, 256 * 16> table {\n${bytes}};\n"
  "  return table;\n}\n\n}  // namespace vga\n")
