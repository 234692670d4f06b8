// The serial-port kit's first translation unit; the tty line joins it.
namespace portavex {}
