/*
 * Checks the random numbers from the generator up to the finished source names. The lower tests
 * fix the exact states, the seeding from a clock value, the conversion of a time to seconds and
 * the rounding of a drawn number. The tests of PickVariants then chain these: a clock value seeds
 * the source, each slot takes one draw, and its number, text and name follow from it. Most of them
 * start from the time 10:30:15.25, or 37815.25 seconds, so their expected draws are the same.
 */
#include "rotation/random_pick.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <iterator>
#include <limits>
#include <string>

#include "base/number_text.h"

namespace taviko {
namespace {

TEST(RandomSourceTest, StepsFromTheInitialState) {
  RandomSource source;
  EXPECT_EQ(source.state(), kRandomInitialState);
  const struct {
    std::uint32_t state;
    double value;
    const char* form;
  } steps[] = {
      {11837123, 0.7055475115776062, " .7055475"},
      {8949370, 0.5334240198135376, " .533424"},
      {9722709, 0.5795186161994934, " .5795186"},
  };
  for (const auto& step : steps) {
    const float value = source.Next();
    EXPECT_EQ(source.state(), step.state);
    // Exact equality is sound: a state below 2^24 fits a single's 24-bit significand, dividing by
    // a power of two loses nothing, and widening to double is exact.
    EXPECT_EQ(static_cast<double>(value), step.value);
    EXPECT_EQ(StringForm(value), step.form);
  }
}

TEST(RandomSourceTest, ValuesStayBelowOne) {
  // The state before 16777215 is the one whose step lands on it.
  RandomSource source;
  // The initial state has a low byte of zero, so seeding with 0.0 gives state 0, where the walk
  // begins and must end.
  source.SeedFromDouble(0.0);
  float largest = 0.0f;
  // Takes 2^24 steps, as many as there are states. The largest value is 16777215 / 2^24, which is
  // 1 - 2^-24 and still a single below 1.
  for (int i = 0; i < (1 << 24); ++i) largest = std::fmax(largest, source.Next());
  EXPECT_EQ(largest, 1.0f - 0x1p-24f);
  EXPECT_EQ(source.state(), 0u) << "the generator has the full period";
}

TEST(RandomSourceTest, SeedReplacesBitsEightToTwentyThree) {
  RandomSource source;
  source.SeedFromDouble(37815.25);  // bytes 00 00 00 00 E8 76 E2 40
  // The two high words are 40E2h and 76E8h. Their XOR is 360Ah, which moves up by eight bits; the
  // low byte of the initial state is 00h.
  EXPECT_EQ(source.state(), 0x360A00u);

  source.Next();  // state 13205699 = C980C3h: low byte C3h
  source.SeedFromDouble(37815.25);
  EXPECT_EQ(source.state(), 0x360AC3u);

  RandomSource midnight;
  midnight.SeedFromDouble(0.0);
  EXPECT_EQ(midnight.state(), 0u);

  // Bytes 0 to 3 play no part; the sign bit does.
  RandomSource low_bytes;
  low_bytes.SeedFromDouble(std::bit_cast<double>(std::uint64_t{0x40E276E8FFFFFFFF}));
  EXPECT_EQ(low_bytes.state(), 0x360A00u);
  RandomSource negative;
  negative.SeedFromDouble(-37815.25);  // w2 = C0E2h
  // The sign bit turns 40E2h into C0E2h and so changes the top bit of the new state.
  EXPECT_EQ(negative.state(), (0x76E8u ^ 0xC0E2u) << 8);
}

TEST(RandomSourceTest, ThreeLowestFractionBitsOfASingleDoNotSeed) {
  const float clock_value = 37815.25f;
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(clock_value);
  RandomSource plain;
  plain.SeedFromDouble(static_cast<double>(clock_value));
  // A single has 23 fraction bits, and the high half of a double holds only 20. The lowest three
  // therefore fall into the low half, which the seeding ignores. At this size they are worth up to
  // 7/256 of a second, so clock values that close can give the same draws.
  for (std::uint32_t low = 1; low < 8; ++low) {
    RandomSource other;
    other.SeedFromDouble(static_cast<double>(std::bit_cast<float>(bits | low)));
    EXPECT_EQ(other.state(), plain.state()) << low;
  }
  RandomSource fourth_bit;
  // The fourth bit becomes the lowest bit of the double's high half, so it does reach the seed.
  fourth_bit.SeedFromDouble(static_cast<double>(std::bit_cast<float>(bits | 8u)));
  EXPECT_NE(fourth_bit.state(), plain.state());
}

TEST(ClockSecondsTest, TimesOfDay) {
  const struct {
    TimeOfDay time;
    float seconds;
  } cases[] = {
      {{0, 0, 0, 0}, 0.0f},        {{10, 30, 15, 25}, 37815.25f},      {{0, 0, 0, 1}, 0.01f},
      {{18, 12, 16, 0}, 65536.0f}, {{23, 59, 59, 99}, 86399.9921875f}, {{12, 0, 0, 50}, 43200.5f},
  };
  for (const auto& c : cases) EXPECT_EQ(ClockSeconds(c.time), c.seconds);
}

TEST(ClockSecondsTest, EveryReadingGivesItsOwnValue) {
  float previous = -1.0f;
  // Goes through all 8640000 hundredths of a day. Even late in the day the spacing of 1/128 is
  // finer than 0.01, so neighbouring readings stay apart, and rounding moves a value by at most
  // half of it, 1/256.
  for (int n = 0; n < 8640000; ++n) {
    const TimeOfDay time{n / 360000, n / 6000 % 60, n / 100 % 60, n % 100};
    const float seconds = ClockSeconds(time);
    ASSERT_GT(seconds, previous) << n;
    ASSERT_LE(std::fabs(static_cast<double>(seconds) - n / 100.0), 1.0 / 256) << n;
    previous = seconds;
  }
}

TEST(DrawnNumberTest, FloorPlusOne) {
  const struct {
    float r;
    float count;
    // The floor goes down, not toward zero: 0.5344004 x -3 is about -1.6, its floor is -2 and the
    // result -1. The last case needs the product in a double; as a single it would round to zero
    // and give 1 instead of 0.
    float chosen;
  } cases[] = {
      {0.787121f, 3.0f, 3.0f},
      {0.0f, 3.0f, 1.0f},
      {0.99999994f, 3.0f, 3.0f},
      {0.99999994f, 1.0f, 1.0f},
      {0.99999994f, 0.5f, 1.0f},
      {0.8f, 2.5f, 3.0f},
      {0.79999995f, 2.5f, 2.0f},
      {0.5344004f, -3.0f, -1.0f},
      {0.0f, -3.0f, 1.0f},
      {0.99999994f, -3.0f, -2.0f},
      {0.5f, -0.5f, 0.0f},
      {0.5f, 0.0f, 1.0f},
      {0.5f, -0.0f, 1.0f},
      {0.99999994f, 16777216.0f, 16777216.0f},
      // 16777216 + 1 = 16777217 has no single and goes to the even 16777216.
      {0.99999994f, 16777218.0f, 16777216.0f},
      {0.787121f, 100000000.0f, 78712096.0f},
      {0.99999994f, std::numeric_limits<float>::max(),
       std::nextafter(std::numeric_limits<float>::max(), 0.0f)},
      {0.5f, std::numeric_limits<float>::denorm_min(), 1.0f},
      {0.5f, -std::numeric_limits<float>::denorm_min(), 0.0f},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DrawnNumber(c.r, c.count), c.chosen) << c.r << " x " << c.count;
}

TEST(DrawnNumberTest, OneAddedToAMidpointBeyondTwoToTheFiftyThree) {
  // 0.75 x 5592407 x 2^31 = 16777221 x 2^29 = 2^53 + 2.5 x 2^30: halfway
  // between two singles. The 1 added to it decides for the upper one, though
  // the sum has no double of its own.
  const float count = std::ldexp(5592407.0f, 31);
  // Rounding the midpoint alone would take the even neighbour, 8388610 x 2^30. The expected
  // 8388611 shows that the added 1 was counted.
  EXPECT_EQ(DrawnNumber(0.75f, count), std::ldexp(8388611.0f, 30));
  // Negative: floor is the midpoint itself, and the 1 takes it toward zero.
  EXPECT_EQ(DrawnNumber(0.75f, -count), -std::ldexp(8388610.0f, 30));
}

RunConfig WorkedExample() {
  RunConfig config;
  config.base_path = "C:\\ART\\LOGO";
  // Mixes the kinds of count: whole, zero, fractional and negative. The "N/A" slot has a count
  // too, because picking does not look at whether a slot is in use.
  const std::pair<const char*, float> slots[] = {
      {"GIF", 3.0f}, {"ans", 5.0f}, {"TXT", 0.0f}, {"N/A", 2.5f}, {"BMP", -3.0f}};
  for (std::size_t i = 0; i < std::size(slots); ++i) {
    config.slots[i].extension = slots[i].first;
    config.slots[i].available_count = slots[i].second;
  }
  return config;
}

StepRunner Ignoring() {
  StepRunner steps;
  steps.Set(ErrorRegime::kIgnoreAndContinue);
  return steps;
}

TEST(PickVariantsTest, WorkedExample) {
  RunConfig config = WorkedExample();
  RandomSource source;
  StepRunner steps = Ignoring();
  // The clock value is 37815.25, which seeds the state with 360A00h. Five draws follow, one for
  // each slot in order.
  PickVariants(config, source, ClockSeconds({10, 30, 15, 25}), steps);
  const struct {
    float chosen;
    const char* number_text;
    const char* source_name;
  } expected[] = {
      {3.0f, "3", "C:\\ART\\LOGO3.GIF"},    {2.0f, "2", "C:\\ART\\LOGO2.ans"},
      {0.0f, "1", "C:\\ART\\LOGO1.TXT"},    {3.0f, "3", "C:\\ART\\LOGO3.N/A"},
      {-1.0f, "-1", "C:\\ART\\LOGO-1.BMP"},
  };
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const RotationSlot& slot = config.slots[i];
    EXPECT_EQ(slot.chosen_number, expected[i].chosen) << "slot " << i + 1;
    EXPECT_EQ(slot.number_text, expected[i].number_text) << "slot " << i + 1;
    EXPECT_EQ(slot.source_name, expected[i].source_name) << "slot " << i + 1;
    // The target name belongs to the deletion; picking must leave it alone.
    EXPECT_EQ(slot.target_name, "");
  }
  EXPECT_FALSE(std::signbit(config.slots[2].chosen_number));
  // The state after exactly five steps; a skipped or an extra draw would change it.
  EXPECT_EQ(source.state(), 8965751u);
  EXPECT_EQ(config.slots[1].extension, "ans");
}

TEST(PickVariantsTest, LargeCountGivesExponentNotation) {
  RunConfig config = WorkedExample();
  config.slots[0].available_count = 100000000.0f;
  RandomSource source;
  StepRunner steps = Ignoring();
  PickVariants(config, source, 37815.25f, steps);
  EXPECT_EQ(config.slots[0].chosen_number, 78712096.0f);
  // The string form keeps seven digits, so 78712096 is shown as 7.871210E+07 with the closing zero
  // dropped. The name is built from this text and not from the full number.
  EXPECT_EQ(config.slots[0].number_text, "7.87121E+07");
  EXPECT_EQ(config.slots[0].source_name, "C:\\ART\\LOGO7.87121E+07.GIF");
  EXPECT_EQ(FieldForm(config.slots[0].chosen_number), " 7.87121E+07 ");
}

TEST(PickVariantsTest, SlotFiveWithLargeCount) {
  RunConfig config = WorkedExample();
  config.slots[4].available_count = 100000000.0f;
  RandomSource source;
  StepRunner steps = Ignoring();
  PickVariants(config, source, 37815.25f, steps);
  // r = 8965751 / 2^24; floor(r x 10^8) + 1 = 53440041, nearest single 53440040.
  EXPECT_EQ(config.slots[4].chosen_number, 53440040.0f);
  // Here the seventh digit is a 4, so all seven are shown.
  EXPECT_EQ(config.slots[4].number_text, "5.344004E+07");
  EXPECT_EQ(config.slots[4].source_name, "C:\\ART\\LOGO5.344004E+07.BMP");
}

TEST(PickVariantsTest, EverySlotDrawsWhateverTheExtensions) {
  RunConfig plain = WorkedExample();
  RunConfig marked = WorkedExample();
  // Marking slots as unused must not move the draws of the slots after them, so both runs have to
  // agree in every slot.
  marked.slots[1].extension = "N/A";
  marked.slots[0].extension = "n/a";
  RandomSource first, second;
  StepRunner steps = Ignoring();
  PickVariants(plain, first, 37815.25f, steps);
  PickVariants(marked, second, 37815.25f, steps);
  for (std::size_t i = 0; i < kSlotCount; ++i)
    EXPECT_EQ(marked.slots[i].chosen_number, plain.slots[i].chosen_number) << i;
  EXPECT_EQ(marked.slots[1].source_name, "C:\\ART\\LOGO2.N/A");
}

TEST(PickVariantsTest, MidnightDraws) {
  RunConfig config;
  // A count of 10^7 brings the first seven digits of a draw into the chosen number. The last two
  // counts are the zeros of both signs.
  const float counts[] = {1e7f, 1e7f, 1e7f, 0.0f, -0.0f};
  for (std::size_t i = 0; i < kSlotCount; ++i) config.slots[i].available_count = counts[i];
  RandomSource source;
  StepRunner steps = Ignoring();
  // Midnight gives state 0, so the first new state is the generator's increment, 12820163.
  PickVariants(config, source, ClockSeconds({0, 0, 0, 0}), steps);
  // r = 12820163, 6000250 and 1792853 over 2^24.
  EXPECT_EQ(config.slots[0].chosen_number, 7641413.0f);
  EXPECT_EQ(config.slots[1].chosen_number, 3576428.0f);
  EXPECT_EQ(config.slots[2].chosen_number, 1068624.0f);
  for (std::size_t i = 3; i < kSlotCount; ++i) {
    EXPECT_EQ(config.slots[i].chosen_number, 0.0f);
    // The count -0.0 equals 0.0 in the comparison, and the number is then set to plain 0, without
    // a sign.
    EXPECT_FALSE(std::signbit(config.slots[i].chosen_number));
    EXPECT_EQ(config.slots[i].number_text, "1");
    // The base path and the extension are empty here, which leaves only the number text and the
    // dot.
    EXPECT_EQ(config.slots[i].source_name, "1.");
  }
}

TEST(PickVariantsTest, FirstDrawsAtMidnightShowAsTheirForms) {
  RandomSource source;
  source.SeedFromDouble(0.0);
  EXPECT_EQ(StringForm(source.Next()), " .7641413");
  EXPECT_EQ(StringForm(source.Next()), " .3576428");
  EXPECT_EQ(StringForm(source.Next()), " .1068624");
}

TEST(PickVariantsTest, SourceNameTooLongIsLeftEmptyAndTheSlotGoesOn) {
  RunConfig config = WorkedExample();
  // "3.G" makes slot 1's name exactly 32767 bytes; the others are longer.
  config.slots[0].extension = "G";
  // 32764 bytes and "3.G" make 32767, the longest text that can be built. Slot 2 adds "2.ans" and
  // would reach 32769.
  config.base_path = std::string(32764, 'X');
  RandomSource source;
  StepRunner steps = Ignoring();
  PickVariants(config, source, 37815.25f, steps);
  EXPECT_EQ(config.slots[0].source_name.size(), 32767u);
  for (std::size_t i = 1; i < kSlotCount; ++i) {
    // The failed step assigns nothing, so the name keeps its earlier value, which is empty in a
    // new configuration. The number text was set before the step and stays.
    EXPECT_TRUE(config.slots[i].source_name.empty()) << i;
    EXPECT_FALSE(config.slots[i].number_text.empty()) << i;
  }
  EXPECT_EQ(config.slots[2].chosen_number, 0.0f);  // count 0, after the failed join
  EXPECT_EQ(config.slots[4].chosen_number, -1.0f);
  // A failed name does not cost or repeat a draw: the state is the one of the worked example.
  EXPECT_EQ(source.state(), 8965751u);
}

TEST(PickVariantsTest, SourceNameTooLongPropagatesOutsideIgnoreAndContinue) {
  RunConfig config = WorkedExample();
  // The base path already fills the limit, so the name of slot 1 fails, and under this regime the
  // error leaves PickVariants.
  config.base_path = std::string(32767, 'X');
  RandomSource source;
  StepRunner steps;
  steps.Set(ErrorRegime::kReportAndStop);
  EXPECT_THROW(PickVariants(config, source, 37815.25f, steps), RunError);
}

}  // namespace
}  // namespace taviko
