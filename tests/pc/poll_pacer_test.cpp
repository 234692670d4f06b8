/*
 * Checks the sleep that PollPacer advises after a run of empty polls: none at first, then a short
 * one, then a long one, until activity() resets the run.
 */
#include "pc/poll_pacer.h"

#include <gtest/gtest.h>

namespace {

TEST(PollPacer, GivenShortRunOfEmptyPollsThenNoSleep) {
  pc::PollPacer pacer;
  for (uint32_t i = 0; i < pc::PollPacer::free_polls; ++i) ASSERT_EQ(pacer.empty_poll(), 0) << i;
}

TEST(PollPacer, GivenLongRunOfEmptyPollsThenShortSleepsThenLongerOnes) {
  pc::PollPacer pacer;
  for (uint32_t i = 0; i < pc::PollPacer::free_polls; ++i) pacer.empty_poll();
  EXPECT_EQ(pacer.empty_poll(), pc::PollPacer::short_sleep_ms);
  while (pacer.run() + 1 < pc::PollPacer::long_run) pacer.empty_poll();
  // The loop left the run one short of long_run, so this poll completes it.
  EXPECT_EQ(pacer.empty_poll(), pc::PollPacer::long_sleep_ms);
  EXPECT_EQ(pacer.empty_poll(), pc::PollPacer::long_sleep_ms);  // and stays there
}

TEST(PollPacer, GivenActivityThenTheRunStartsAgainAtFullSpeed) {
  pc::PollPacer pacer;
  for (int i = 0; i < 5000; ++i) pacer.empty_poll();
  pacer.activity();
  EXPECT_EQ(pacer.run(), 0u);
  EXPECT_EQ(pacer.empty_poll(), 0);
}

}  // namespace
