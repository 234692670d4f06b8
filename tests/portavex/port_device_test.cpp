/*
 * Checks which device a port number leads to, and how a port behaves when there is none. The
 * mapping tests call the lookup with an environment made for the test; one then opens a real pty
 * through a UART address to show that opening follows the same mapping. The remaining tests open
 * ports that must end up without a device and pass them through one shared list of expectations.
 */
#include "portavex/port_device.h"

#include <gtest/gtest.h>

#include "port_fixture.h"
#include "support/pty_pair.h"
#include "support/scratch_dir.h"

namespace {

using namespace porttest;
using portavex::PortDevice;
using support::PtyPair;

struct MappingCase {
  int16_t port;
  PortDevice::Kind kind;
  std::string path;
};

class PortMapping : public ::testing::TestWithParam<MappingCase> {};

TEST_P(PortMapping, PortNumberOrUartAddressLeadsToItsDevice) {
  // COM2 is left out on purpose so that port 2 shows the fallback, and the two spellings of stdio
  // show that case does not matter.
  auto env = environment({{"COM1", "/dev/pts/7"}, {"COM3", "stdio"}, {"COM4", "STDIO"}});
  PortDevice d = portavex::port_device(GetParam().port, env);
  EXPECT_EQ(d.kind, GetParam().kind);
  EXPECT_EQ(d.path, GetParam().path);
}

// The addresses 3F8h, 2F8h, 3E8h and 2E8h must give the same results as ports 1 to 4, so 0x3F8
// follows COM1 to /dev/pts/7. Numbers that are neither a port nor a known address give no device.
INSTANTIATE_TEST_SUITE_P(
    Ports, PortMapping,
    ::testing::Values(MappingCase {1, PortDevice::Kind::path, "/dev/pts/7"},
                      MappingCase {2, PortDevice::Kind::path, "/dev/ttyS1"},  // no COM2: the standard device
                      MappingCase {3, PortDevice::Kind::stdio, ""},
                      MappingCase {4, PortDevice::Kind::stdio, ""},
                      MappingCase {0x3F8, PortDevice::Kind::path, "/dev/pts/7"},
                      MappingCase {0x2F8, PortDevice::Kind::path, "/dev/ttyS1"},
                      MappingCase {0x3E8, PortDevice::Kind::stdio, ""},
                      MappingCase {0x2E8, PortDevice::Kind::stdio, ""},
                      MappingCase {0, PortDevice::Kind::none, ""},
                      MappingCase {5, PortDevice::Kind::none, ""},
                      MappingCase {0x1234, PortDevice::Kind::none, ""},
                      MappingCase {-1, PortDevice::Kind::none, ""}));

TEST(PortMapping, WithoutAnEnvironmentThePortsTakeTheStandardDevices) {
  EXPECT_EQ(portavex::port_device(1, {}).path, "/dev/ttyS0");
  EXPECT_EQ(portavex::port_device(0x2E8, {}).path, "/dev/ttyS3");
}

TEST(PortMapping, UartAddressOpensTheComPortNamedInTheEnvironment) {
  PtyPair pair;
  portavex::TtyPort port(options_for(pair.slave_path()));
  open_port(port, 0x3F8);
  ASSERT_TRUE(port.has_device());
  EXPECT_EQ(port.device_name(), pair.slave_path());
  port.serial_send_text("hi");
  EXPECT_EQ(pair.read_exactly(2, 3s), "hi");
}

// A port without a device behaves as a PC whose UART is missing.
void expect_missing_uart(portavex::TtyPort& port) {
  EXPECT_FALSE(port.has_device());
  EXPECT_EQ(port.fd_for_input(), -1);
  // From here on the calls have nothing to act on; each must return quietly, and a read must
  // answer at once instead of waiting.
  port.serial_set_carrier_watch(1);
  port.serial_send_text("into the void");
  EXPECT_EQ(port.serial_bytes_waiting(), 0);
  EXPECT_EQ(port.serial_read_byte(), -1);
  // A missing device is not a hang-up: even with the carrier watch on, the carrier counts as
  // present.
  EXPECT_EQ(port.serial_carrier_lost(), 0);
  port.serial_set_dtr(0);
  port.serial_discard_input();
  port.serial_close();
}

struct NoDeviceCase {
  const char* what;
  int16_t port;
  std::string com1;
};

class NoDevice : public ::testing::TestWithParam<NoDeviceCase> {};

TEST_P(NoDevice, SendsGoNowhereNothingArrivesAndTheCarrierReadsPresent) {
  PtyPair pair;  // a working device under COM1, which none of these ports may reach
  // An empty com1 in a case means the working pty, so a port wrongly mapped to COM1 would show up
  // as bytes on the master.
  std::string com1 = GetParam().com1.empty() ? pair.slave_path() : GetParam().com1;
  portavex::TtyPort port(options_for(com1));
  open_port(port, GetParam().port);
  expect_missing_uart(port);
  EXPECT_EQ(pair.read_available(50ms), "");
}

INSTANTIATE_TEST_SUITE_P(Ports, NoDevice,
                         ::testing::Values(NoDeviceCase {"port 0", 0, ""},
                                           NoDeviceCase {"address 1234h", 0x1234, ""},
                                           NoDeviceCase {"port 5", 5, ""},
                                           NoDeviceCase {"device missing", 1, "/nonexistent/ttyQ9"}));

// The file can be opened for writing, so only a check that it is a terminal keeps "into the void"
// from landing in it.
TEST(NoDevice, AnOrdinaryFileNamedAsThePortIsNotWrittenTo) {
  support::ScratchDir dir;
  std::string file = dir.write("notatty", "keep me");
  portavex::TtyPort port(options_for(file));
  open_port(port);
  expect_missing_uart(port);
  EXPECT_EQ(dir.read("notatty"), "keep me");
}

}  // namespace
