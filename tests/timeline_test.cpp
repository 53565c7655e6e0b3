/*
 * Pins the demo's script: the order and start of its keys, and the arithmetic that turns a sample
 * position into bar, beat and step. Starts are compared as literal sample numbers, so a change to
 * the script or to the step length shows up here.
 */
#include <gtest/gtest.h>

#include "timeline/demo.h"
#include "timeline/timeline.h"

namespace {

TEST(Timeline, KeepsItsInvariants) {
  const Timeline& t = timeline();
  // Asserted rather than expected, because the fixed indexes below would run off a shorter list.
  ASSERT_EQ(t.size(), 119u);
  EXPECT_NE(t[0].init, nullptr);
  for (std::size_t i = 1; i < t.size(); ++i) EXPECT_LT(sampleNum(t[i - 1]), sampleNum(t[i])) << "key " << i;
  for (std::size_t i = 0; i + 1 < t.size(); ++i) EXPECT_NE(t[i].effect, nullptr) << "key " << i;
  EXPECT_EQ(t.back().effect, nullptr);
  EXPECT_EQ(t.back().init, &end_demo);
  EXPECT_EQ(t[63].init, nullptr) << "key 63 takes over without a set-up";
}

TEST(Timeline, StartsWhereTheScriptSays) {
  const Timeline& t = timeline();
  // Keys two steps apart: 2 * 5088 = 10176.
  for (std::size_t n = 0; n <= 61; ++n) EXPECT_EQ(sampleNum(t[n]), n * 10176) << "worm key " << n;
  for (std::size_t n = 91; n <= 105; ++n) EXPECT_EQ(sampleNum(t[n]), 8059392 + (n - 91) * 5088) << "snare key " << n;
  const std::pair<std::size_t, std::uint32_t> starts[] = {
      {62, 651264},   {63, 1302528},  {64, 1383936},  {68, 1770624},  {69, 1790976},   {72, 2594880},
      {75, 3256320},  {78, 3887232},  {80, 4233216},  {82, 5515392},  {86, 6828096},   {88, 7469184},
      {90, 7977984},  {106, 8135712}, {107, 8140800}, {111, 9433152}, {112, 9443328},  {117, 10338816},
      {118, 10577952}};
  for (const auto& [key, start] : starts) EXPECT_EQ(sampleNum(t[key]), start) << "key " << key;
}

TEST(MusicalTime, PositionsCountStepsBeatsAndBars) {
  struct Case {
    std::uint32_t sample;
    std::int64_t bar, beat, step;
  };
  // A step is 5088 samples, a beat four steps (20352) and a bar four beats (81408). So 10577952 is
  // 129 bars and 76320 samples over, which is 15 steps: beat 3, step 3.
  const Case cases[] = {
      {0, 0, 0, 0},           {5087, 0, 0, 0},     {5088, 0, 0, 1},        {20351, 0, 0, 3},
      {20352, 0, 1, 0},       {81407, 0, 3, 3},    {81408, 1, 0, 0},       {10577952, 129, 3, 3},
      {0xFFFFFFFF, 52758, 2, 0},
  };
  for (const Case& c : cases) {
    const TimelineKey k = musPos(c.sample);
    EXPECT_EQ(k.bar, c.bar) << c.sample;
    EXPECT_EQ(k.beat, c.beat) << c.sample;
    EXPECT_EQ(k.step, c.step) << c.sample;
    EXPECT_EQ(k.init, nullptr);
    EXPECT_EQ(k.effect, nullptr);
  }
  EXPECT_EQ(barSamples, 81412u);
  EXPECT_EQ(barStepSamples, 81408u);
}

}  // namespace
