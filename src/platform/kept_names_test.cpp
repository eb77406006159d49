/*
 * Checks the naming and the ownership rule through tables of cases, without touching files,
 * processes or the real clock. The first test builds names, parses them and compares both halves,
 * including names that only resemble an owned one. The second feeds JudgeOwner a fixed time and
 * made-up process facts, then checks the wording for two owners.
 */
#include "platform/kept_names.h"

#include <gtest/gtest.h>

namespace taviko {
namespace {

// A kept name carries the name it came from (dots and all) and its owner;
// older names without an owner still give back the name they came from.
TEST(KeptNamesTest, AKeptNameGivesBackItsOriginalAndItsOwner) {
  NameOwner owner{"node1", 4242, 0x65a1f0c3};
  std::string name = KeptHostName("welcome.ans", owner, "Xy3k9Q");
  // Spelled out in full so that a change of the format shows here, even if writing and parsing
  // were changed together.
  EXPECT_EQ(name, ".taviko-kept-welcome.ans.node1.4242.65a1f0c3.Xy3k9Q");
  // An `original` of nullopt means that the name is no kept file's at all, while an `owner` of
  // nullopt means the older form.
  struct Case {
    std::string name;
    std::optional<std::string> original;
    std::optional<NameOwner> owner;
  };
  const Case cases[] = {
      {name, "welcome.ans", owner},
      {KeptHostName("a.b.c", owner, "Z"), "a.b.c", owner},
      {KeptHostName("NOEXT", {"x_y-z", 1, 0}, "abc123"), "NOEXT", NameOwner{"x_y-z", 1, 0}},
      {".taviko-kept-welcome.ans", "welcome.ans", std::nullopt},
      // Fields that are no owner: the whole rest is the name (older form).
      {".taviko-kept-w.host.12x.65.Q", "w.host.12x.65.Q", std::nullopt},
      {".taviko-kept-w.ho.st.12.65.Q!", "w.ho.st.12.65.Q!", std::nullopt},
      {".taviko-kept-host.12.65.Q", "host.12.65.Q", std::nullopt},
      {".taviko-kept-", std::nullopt, std::nullopt},
      {"welcome.ans", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<KeptName> parsed = ParseKeptName(c.name);
    // Has to be an ASSERT: the lines below dereference `c.original`, which is set only if both
    // sides agree.
    ASSERT_EQ(parsed.has_value(), c.original.has_value());
    EXPECT_EQ(IsKeptHostName(c.name), c.original.has_value());
    if (!parsed) continue;
    EXPECT_EQ(parsed->original, *c.original);
    EXPECT_EQ(parsed->owner, c.owner);
    EXPECT_EQ(OriginalHostName(c.name), *c.original);
  }
  EXPECT_EQ(HostForNames("bbs.example.org"), "bbs_example_org");
  EXPECT_EQ(HostForNames(""), "unknown");
  EXPECT_EQ(HostForNames(std::string(100, 'h')).size(), 63u);
  EXPECT_EQ(ParseOwnerPart(OwnerPart(owner, "R4nd0m")), owner);
  // The last four fields form a good owner, but "x.welcome" is left in front, and an owner part
  // must be the whole text.
  EXPECT_FALSE(ParseOwnerPart("x.welcome.node1.1.a.R"));
}

// A left-over name may be settled only when its owner is provably gone.
TEST(KeptNamesTest, OnlyAnOwnerProvablyGoneGivesUpItsNames) {
  // JudgeOwner takes the time from its judge, so a fixed value makes each age below exact.
  constexpr std::int64_t kNow = 1'700'000'000;
  constexpr std::int64_t kBound = kOwnerGoneAfterSeconds;
  struct Case {
    const char* what;
    std::optional<NameOwner> owner;
    std::int64_t changed;
    ProcessFacts facts;  // of the owner's process, on this host
    OwnerState state;
  };
  // The reused number began 540 seconds after its name was made, far beyond the leeway of 2, while
  // the one begun 1 second after falls within it. With the clock faked back, the start is later
  // than the name's time but earlier than the file's change, so one of the two conditions fails
  // and the owner counts as running. The new name on another host has facts that deny the process,
  // yet stays recent, since processes are asked about only on this host.
  const Case cases[] = {
      {"this process", NameOwner{"here", 10, kNow - 5}, kNow - 5, {}, OwnerState::kThisProcess},
      {"running here",
       NameOwner{"here", 11, kNow - 5},
       kNow - 5,
       {true, kNow - 60},
       OwnerState::kRunning},
      {"running here, start unknown",
       NameOwner{"here", 11, kNow - 9999},
       kNow - 9999,
       {true, std::nullopt},
       OwnerState::kRunning},
      {"gone here",
       NameOwner{"here", 12, kNow - 5},
       kNow - 5,
       {false, std::nullopt},
       OwnerState::kGone},
      {"number used again",
       NameOwner{"here", 13, kNow - 600},
       kNow - 600,
       {true, kNow - 60},
       OwnerState::kGone},
      {"begun a moment after",
       NameOwner{"here", 13, kNow - 600},
       kNow - 600,
       {true, kNow - 599},
       OwnerState::kRunning},
      {"clock faked back",
       NameOwner{"here", 13, 1000},
       kNow - 5,
       {true, kNow - 60},
       OwnerState::kRunning},
      {"another host, new",
       NameOwner{"there", 11, kNow - 5},
       kNow - 5,
       {false, std::nullopt},
       OwnerState::kAwayRecent},
      {"another host, at the bound",
       NameOwner{"there", 11, kNow - kBound},
       kNow - kBound,
       {},
       OwnerState::kAwayRecent},
      {"another host, old",
       NameOwner{"there", 11, kNow - kBound - 1},
       kNow - kBound - 1,
       {},
       OwnerState::kAwayOld},
      {"another host, old name, new file",
       NameOwner{"there", 11, kNow - 9999},
       kNow - 5,
       {},
       OwnerState::kAwayRecent},
      {"another host, clock ahead",
       NameOwner{"there", 11, kNow + 9999},
       kNow - 9999,
       {},
       OwnerState::kAwayRecent},
      {"no owner, new", std::nullopt, kNow - 5, {}, OwnerState::kAwayRecent},
      {"no owner, old", std::nullopt, kNow - kBound - 1, {}, OwnerState::kAwayOld},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The judge is "here" with process 10, so only the first case is this very process. The
    // callback refers to the current case and is used only within this round of the loop.
    OwnerJudge judge{"here", 10, kNow, [&](std::uint64_t) { return c.facts; }};
    OwnerState state = JudgeOwner(c.owner, c.changed, judge);
    EXPECT_EQ(state, c.state);
    // Ties IsOwnerGone to the two states that allow another program to act; a new state added to
    // it would fail here once a case yields it.
    EXPECT_EQ(IsOwnerGone(state), c.state == OwnerState::kGone || c.state == OwnerState::kAwayOld);
  }
  // 180 seconds make 3 whole minutes. An owner on this host is described without an age, as the
  // second check shows.
  EXPECT_EQ(OwnerWords(NameOwner{"node2", 17, kNow - 180}, OwnerState::kAwayRecent, kNow),
            "process 17 on node2 (another host), 3 minutes ago");
  EXPECT_EQ(OwnerWords(NameOwner{"node1", 4242, kNow}, OwnerState::kGone, kNow),
            "process 4242 on node1, which no longer runs");
}

}  // namespace
}  // namespace taviko
