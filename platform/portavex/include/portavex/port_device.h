// Which device stands behind a port number. Ports 1 to 4 are COM1 to COM4;
// any other number is a UART's base address, of which only the four standard
// ones (3F8h, 2F8h, 3E8h, 2E8h) lead to a COM port. COM<n> in the environment
// names the device ("stdio" for the program's own standard input and output),
// else /dev/ttyS<n-1> serves.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace portavex {

using EnvironmentLookup = std::function<std::string(const std::string& name)>;

// 1 to 4 for a COM port, 0 for a number that leads to none.
int com_number(int16_t port);

struct PortDevice {
  enum class Kind { none, stdio, path };
  Kind kind = Kind::none;
  std::string path;  // for Kind::path
};

PortDevice port_device(int16_t port, const EnvironmentLookup& environment);

}  // namespace portavex
