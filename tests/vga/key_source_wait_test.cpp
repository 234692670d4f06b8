// A keyboard beside the terminal that comes with a descriptor (as the window
// does): the host machine's idle waits watch it once the source gives it, and
// only while every key source has one may a run of empty polls sleep on them.
// Pipes stand in for the window's display connection.
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "pc/bios_keys.h"
#include "pc/host/host_machine.h"

namespace {

struct Pipe {
  Pipe() { EXPECT_EQ(::pipe(fds), 0); }
  ~Pipe() {
    for (int fd : fds)
      if (fd >= 0) ::close(fd);
  }
  void close_write_end() {
    ::close(fds[1]);
    fds[1] = -1;
  }
  int read_end() const { return fds[0]; }
  int fds[2] {-1, -1};
};

class KeySourceWait : public ::testing::Test {
 public:
  KeySourceWait() { machine.release_terminal(); }

  // A keyboard poll: the host asks its key sources, and their descriptors.
  void poll_keyboard() {
    pc::Registers in, out;
    in.ax = 0x0100;
    machine.interrupt(0x16, in, out);
  }

  char name[6] = "vga";
  char* argv[2] = {name, nullptr};
  pc::HostMachine machine {1, argv};
  Pipe first, second;
};

struct SourcesCase {
  std::string name;
  std::function<void(KeySourceWait&)> add_sources;
  bool waits_watch_them;
};

void PrintTo(const SourcesCase& c, std::ostream* os) { *os << c.name; }

class KeySourcesWakeWaits : public KeySourceWait, public ::testing::WithParamInterface<SourcesCase> {};

TEST_P(KeySourcesWakeWaits, OnlyWhenEverySourceHasGivenItsDescriptor) {
  GetParam().add_sources(*this);
  poll_keyboard();
  EXPECT_EQ(machine.key_sources_wake_waits(), GetParam().waits_watch_them);
}

const auto no_keys = [] { return false; };

INSTANTIATE_TEST_SUITE_P(
    Sources, KeySourcesWakeWaits,
    ::testing::Values(
        SourcesCase {"None", [](KeySourceWait&) {}, false},
        SourcesCase {"OneWithoutDescriptor", [](KeySourceWait& test) { test.machine.add_key_source(no_keys); }, false},
        SourcesCase {"OneNotOpenYet",
                     [](KeySourceWait& test) { test.machine.add_key_source(no_keys, [] { return -1; }); }, false},
        SourcesCase {"OneWithDescriptor",
                     [](KeySourceWait& test) {
                       test.machine.add_key_source(no_keys, [&test] { return test.first.read_end(); });
                     },
                     true},
        SourcesCase {"OneWithAndOneWithout",
                     [](KeySourceWait& test) {
                       test.machine.add_key_source(no_keys, [&test] { return test.first.read_end(); });
                       test.machine.add_key_source(no_keys);
                     },
                     false},
        SourcesCase {"TwoWithDescriptors",
                     [](KeySourceWait& test) {
                       test.machine.add_key_source(no_keys, [&test] { return test.first.read_end(); });
                       test.machine.add_key_source(no_keys, [&test] { return test.second.read_end(); });
                     },
                     true}),
    [](const auto& param) { return param.param.name; });

TEST_F(KeySourceWait, ADescriptorThatTurnsUpLaterIsWatchedFromTheNextPollOn) {
  int fd = -1;
  machine.add_key_source(no_keys, [&fd] { return fd; });
  poll_keyboard();
  ASSERT_FALSE(machine.key_sources_wake_waits());
  fd = first.read_end();
  poll_keyboard();
  EXPECT_TRUE(machine.key_sources_wake_waits());
}

TEST_F(KeySourceWait, ADescriptorThatHangsUpIsDroppedFromTheWaitsForGood) {
  // The read below waits once before it asks the source, which then has a
  // key: the wait finds the hang-up.
  machine.add_key_source(
      [this] {
        if (machine.keys_waiting() > 0) return false;
        machine.push_key(pc::typed_key('x'));
        return true;
      },
      [this] { return first.read_end(); });
  first.close_write_end();
  pc::Registers in, out;
  in.ax = 0x0000;  // read a key: waits while none is buffered
  machine.interrupt(0x16, in, out);
  ASSERT_EQ(out.al(), 'x');
  poll_keyboard();
  EXPECT_FALSE(machine.key_sources_wake_waits());
}

}  // namespace
