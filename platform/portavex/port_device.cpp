/*
 * Maps a port number to a COM number, then to standard input and output or a device path, asking
 * the environment before falling back to a default.
 */
#include "portavex/port_device.h"

#include <array>
#include <cctype>

namespace portavex {
namespace {

// The index plus one is the COM number, so the order matters: 0x3E8 at index 2 is COM3.
constexpr std::array<int16_t, 4> uart_bases {0x3F8, 0x2F8, 0x3E8, 0x2E8};

bool names_stdio(const std::string& value) {
  static const std::string word = "stdio";
  if (value.size() != word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(value[i])) != word[i]) return false;
  return true;
}

}  // namespace

int com_number(int16_t port) {
  if (port >= 1 && port <= 4) return port;
  for (size_t i = 0; i < uart_bases.size(); ++i)
    if (port == uart_bases[i]) return static_cast<int>(i) + 1;
  return 0;
}

PortDevice port_device(int16_t port, const EnvironmentLookup& environment) {
  int n = com_number(port);
  if (n == 0) return {};
  std::string named = environment ? environment("COM" + std::to_string(n)) : std::string();
  if (names_stdio(named)) return {PortDevice::Kind::stdio, {}};
  // An empty value counts as unset; COM3 then gives /dev/ttyS2.
  if (named.empty()) named = "/dev/ttyS" + std::to_string(n - 1);
  return {PortDevice::Kind::path, named};
}

}  // namespace portavex
