// A fresh pass: whatever ran before in this process (a whole run, one cut
// short, the other tests' scenes), startFreshPass gives a run the bytes of a
// fresh start, pinned by the capture's hash.
#include <gtest/gtest.h>

#include <cstdint>

#include "offline/virtual_run.h"

namespace {

// FNV-1a, 64 bits, over every frame's words as the capture writes them.
class HashingSink : public FrameSink {
 public:
  void write(const CapturedFrame& frame) override {
    for (const std::uint32_t word : frame.pixels)
      for (int shift = 0; shift < 32; shift += 8) hash_ = (hash_ ^ ((word >> shift) & 0xFF)) * 1099511628211u;
  }
  std::uint64_t hash() const { return hash_; }

 private:
  std::uint64_t hash_ = 14695981039346656037u;
};

// The capture's --raw at 60 fps (tests/capture_test.cpp pins the same).
constexpr std::uint64_t freshRunAt60 = 0x7d62ae5c02ff790au;

std::uint64_t wholeRunHash(const CaptureSettings& settings = {}) {
  HashingSink sink;
  runCapture(settings, sink);
  return sink.hash();
}

struct CutShort {};

TEST(FreshPass, EveryRunAfterAWholeOneIsFresh) {
  EXPECT_EQ(wholeRunHash(), freshRunAt60);
  EXPECT_EQ(wholeRunHash(), freshRunAt60);
}

// Cut short in the middle of scenes that carry the most from frame to frame,
// after a gentle and a looped run have left their own state behind.
TEST(FreshPass, ARunCutShortOrOfAnotherKindLeavesNothingBehind) {
  CaptureSettings gentle;
  gentle.gentle = true;
  wholeRunHash(gentle);
  CaptureSettings looped;
  looped.loops = 2;
  wholeRunHash(looped);
  for (const std::int64_t bar : {20, 75, 129}) {
    HashingSink sink;
    EXPECT_THROW(runCapture({}, sink, [bar](const PassReport& report) {
      if (report.bar == bar) throw CutShort{};
    }), CutShort);
    EXPECT_EQ(wholeRunHash(), freshRunAt60) << "after a run cut short at bar " << bar;
  }
}

}  // namespace
