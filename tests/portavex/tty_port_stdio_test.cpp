// The stdio mode runs on descriptors injected through the options (a pty's
// slave, or pipes) in place of the process's own 0 and 1.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "port_fixture.h"
#include "portavex/tty_port.h"
#include "support/pty_pair.h"

namespace {

using namespace porttest;

TEST(TtyPortStdio, GivenComStdioThenTheOwnerLetsGoFirstAndTheLineBecomesRaw) {
  support::PtyPair pair;
  int slave = pair.slave_fd();
  termios before = pair.line_settings();
  int flags_before = ::fcntl(slave, F_GETFL);
  int notices = 0;
  bool cooked_at_notice = false;

  portavex::TtyPortOptions o = options_for("stdio");
  o.stdio_input_fd = slave;
  o.stdio_output_fd = slave;
  // The callback samples ECHO while it runs. Looking only after the open would show a raw line
  // either way and could not tell whether the owner was notified first, while its own terminal
  // settings were still in force.
  o.on_stdio_line = [&] {
    ++notices;
    cooked_at_notice = pair.line_settings().c_lflag & ECHO;
  };
  portavex::TtyPort port(o);
  open_port(port);

  EXPECT_EQ(notices, 1);
  EXPECT_TRUE(cooked_at_notice);
  EXPECT_EQ(port.device_name(), "stdio");
  EXPECT_EQ(port.fd_for_input(), slave);
  EXPECT_FALSE(pair.line_settings().c_lflag & (ECHO | ICANON));

  pair.write("in\r");
  EXPECT_EQ(read_through(port, 3), "in\r");
  // All 256 values, so that output processing or a byte treated as control would show.
  port.serial_send_text(all_byte_values());
  EXPECT_EQ(pair.read_exactly(256, 3s), all_byte_values());

  port.serial_close();
  expect_same_settings(pair.line_settings(), before);
  EXPECT_EQ(::fcntl(slave, F_GETFL), flags_before);  // still open, blocking as found
}

TEST(TtyPortStdio, NoNoticeWhenThePortIsADevice) {
  support::PtyPair pair;
  portavex::TtyPortOptions o = options_for(pair.slave_path());
  int notices = 0;
  o.on_stdio_line = [&] { ++notices; };
  portavex::TtyPort port(o);
  open_port(port);
  EXPECT_EQ(notices, 0);
}

// Two one-way channels in place of a terminal: the port reads input[0] and writes output[1], and
// the test holds the far ends.
struct Pipes {
  int input[2] {-1, -1};
  int output[2] {-1, -1};
  Pipes() {
    if (::pipe(input) != 0 || ::pipe(output) != 0) throw std::runtime_error("no pipes");
  }
  ~Pipes() {
    for (int fd : {input[0], input[1], output[0], output[1]})
      if (fd >= 0) ::close(fd);
  }
  // Marks the end as closed so that the destructor does not close the same number again, which by
  // then could belong to another descriptor.
  static void shut(int& fd) {
    ::close(fd);
    fd = -1;
  }
};

portavex::TtyPortOptions pipe_options(const Pipes& p) {
  portavex::TtyPortOptions o = options_for("stdio");
  o.stdio_input_fd = p.input[0];
  o.stdio_output_fd = p.output[1];
  return o;
}

TEST(TtyPortStdio, GivenPipesThenEndOfInputIsTheCarrierDroppingAfterTheLastByte) {
  Pipes p;
  portavex::TtyPort port(pipe_options(p));
  open_port(port);
  ASSERT_EQ(::write(p.input[1], "hi", 2), 2);
  EXPECT_EQ(read_through(port, 2), "hi");
  EXPECT_EQ(port.serial_carrier_lost(), 0);

  // This is the pipe's only write end, so the next read of the drained pipe reports end of file.
  Pipes::shut(p.input[1]);
  // This poll comes first so that the port meets the end of input before the carrier is asked for.
  EXPECT_EQ(port.serial_bytes_waiting(), 0);
  EXPECT_EQ(port.serial_carrier_lost(), 1);
}

TEST(TtyPortStdio, GivenPipesWhenTheReaderGoesThenSendsStopWithoutEndingTheProgram) {
  Pipes p;
  portavex::TtyPort port(pipe_options(p));
  open_port(port);
  port.serial_send_text("out");
  char got[3] {};
  ASSERT_EQ(::read(p.output[0], got, 3), 3);
  EXPECT_EQ(std::string(got, 3), "out");

  // With the only read end gone, a write fails with EPIPE, and the default action of SIGPIPE would
  // end the test program.
  Pipes::shut(p.output[0]);
  port.serial_send_text("nobody reads this");  // EPIPE, not SIGPIPE
  EXPECT_EQ(port.serial_carrier_lost(), 1);
  port.serial_close();
  // F_GETFD fails with -1 on a closed descriptor, so any other answer shows that the port left it
  // open.
  EXPECT_NE(::fcntl(p.output[1], F_GETFD), -1);  // the program's descriptors stay open
}

}  // namespace
