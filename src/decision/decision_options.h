// The shortcuts of the decision, one bit each, all on unless switched off.
// None changes a verdict or a Z: each only saves work, and each can be
// switched off (by the tests and benchmarks, never from the command line)
// to find which one is at fault or what it saves. Each is described where
// it is taken.
#ifndef MORKATEL_DECISION_OPTIONS_H_
#define MORKATEL_DECISION_OPTIONS_H_

#include <cstdint>

enum shortcut : std::uint32_t {
  // The ordinary decider (ordinary_decider.h).
  kEmbeddedDependency = 1u << 0,
  kUnreachableName = 1u << 1,
  kSureClosure = 1u << 2,
  kReducedCover = 1u << 3,
  kLearnedGains = 1u << 4,
  kKeptClosures = 1u << 5,
  kEquivalentNames = 1u << 6,
  kEarlyVerdict = 1u << 7,
  kIdleSchemas = 1u << 8,
  kSameLeftSide = 1u << 9,
  kWordClosures = 1u << 17,
  kGroupedTests = 1u << 18,
  kLearnedTests = 1u << 19,
  kKnownClosuresFirst = 1u << 20,
  kSchemaTrie = 1u << 21,
  kOpenVisits = 1u << 22,
  kClosedSets = 1u << 23,
  kEmptyClosureHeld = 1u << 24,
  // The dispatch and the plain run (dependency.h, dependency.cc).
  kLocalQuirks = 1u << 10,
  // The counting decider (counting_decider.h, counting_closure.h).
  kChangedSchemas = 1u << 11,
  kKeptParts = 1u << 12,
  kEmptyClosureOnce = 1u << 13,
  kRepeatLists = 1u << 14,
  kLazyCounters = 1u << 15,
  kWholePart = 1u << 16,
  // The lossless-join test (lossless.h).
  kDistinguishedWords = 1u << 29,
  kProjectedClosure = 1u << 30,
  kHolderClosures = 1u << 31,
};

constexpr int kShortcutCount = 28;
// The bits below 25, and those of the lossless-join test from 29 on.
constexpr std::uint32_t kAllShortcuts = ((1u << 25) - 1) | kDistinguishedWords |
                                        kProjectedClosure | kHolderClosures;

struct decision_options {
  std::uint32_t shortcuts = kAllShortcuts;

  bool on(shortcut s) const { return (shortcuts & s) != 0; }
  decision_options without(std::uint32_t off) const {
    return {shortcuts & ~off};
  }
};

// Every shortcut with its name, for tests and benchmarks.
struct shortcut_name {
  shortcut bit;
  const char* name;
};
extern const shortcut_name kShortcutNames[kShortcutCount];

#endif  // MORKATEL_DECISION_OPTIONS_H_
