// The tuning constants of the program, in one place, so that they can be
// read together: each with its default and why it is that.
//
// Two kinds:
// - Thresholds of the engine, which choose between ways of doing the same
//   work (keep a closure or compute it again, count or work in words, look
//   further or leave it to the next step). None changes an answer; each was
//   set by measurement on bench/ (bench/run.py), and moving one only moves
//   work from one step to another.
// - Budgets of the questions (-n, -p, -s), which decide where a search stops
//   and the line says "a kereses tul nagy". These are part of what the
//   transcript says: changing one changes answers past it.
#ifndef MORKATEL_TUNING_H_
#define MORKATEL_TUNING_H_

#include <cstddef>
#include <cstdint>

namespace tuning {

// --- Reading --------------------------------------------------------------

// Names interned a batch at a time once the name table is large, each
// batch's slots brought into the cache first: 32 hides a cache miss behind
// the others without holding many names back.
constexpr std::size_t kInternBatch = 32;

// --- The decision ---------------------------------------------------------

// Schemas are held as bits only over a universe of at most this many words
// (1024 names): a test of a set then costs a few words, not a word per 64
// names of a large universe.
constexpr std::size_t kSchemaWordsLimit = 16;

// A closure inside a schema cheaper than this (in names and places gone
// through) is computed again rather than kept: keeping costs about as much.
// Both deciders keep by it.
constexpr std::uint64_t kWorthKeeping = 32;

// A preserved test that took at least this much work for each name of its
// left side is kept as a sure step: below, the step costs more places than
// it saves.
constexpr std::uint64_t kWorthRemembering = 64;

// A name of at least this many schemas has its Z*({n}) found once a second
// test has gone through this many of them, and taken in whole by later
// tests: below, walking its schemas is as cheap, and a name only one test
// walks is not worth a closure of its own (chase_sloppy: 0.21 s, 0.10 s).
constexpr std::uint32_t kHubSchemas = 64;

// A name looked up among a schema's names costs about this many of its
// names gone through in order (a binary search of a short list against a
// scan).
constexpr std::size_t kLookupCost = 8;

// The reduction of the sure steps spends at most kReductionPace work for
// each gain it has left out, and kReductionStart more: enough for every
// shape measured to be reduced in full, bounded where it would not pay.
constexpr std::uint64_t kReductionPace = 256;
constexpr std::uint64_t kReductionStart = std::uint64_t{1} << 16;

// Sure steps may run ahead of the visits by this many times their work: one
// keeps the two within a factor of two of the cheaper.
constexpr std::uint64_t kSurePace = 1;

// The most word operations a round of a closure in words may take (a
// quarter of a millisecond or so); past it, counting is cheaper.
constexpr std::uint64_t kWordClosureLimit = std::uint64_t{1} << 17;

// The rounds a closure in words takes before it turns to counting: a
// derivation longer than this is a chain, which counting follows at the
// cost of its places.
constexpr std::uint32_t kWordRounds = 8;

// Schema visits left open, to go on from with the names Z gained since: a
// derivation that alternates between a few schemas needs that many.
constexpr std::size_t kOpenClosures = 4;

// A list of the lost dependencies (-e) keeps the Z of each lost test of
// its first pass, to write them in list order after it, while the names
// kept number at most the problem's ids and this many more (4 MiB); the Z
// of the others is found again by a test of its own. So the list costs
// each lost test once, in memory about the input's, however long the Z.
constexpr std::uint64_t kKeptLostNames = std::uint64_t{1} << 20;

// --- -r ---------------------------------------------------------------------

// The work of finding the sure steps of -r is held to this many times the
// ids of the problem (a quarter of the decision's): past it, fewer steps
// are sure and the visits do the rest. Most tests of -r are settled by one
// schema holding the dependency or by a few visits, so that a longer search
// costs more than it saves (budget_mined 8000: 16 ms more).
constexpr std::uint64_t kSureStepWork = 16;

// The sure steps -r learns from visits take at most this many places beyond
// the ids of the problem (4 MiB).
constexpr std::uint64_t kLearntPlaces = std::uint64_t{1} << 20;

// A test is learnt when its closures took this many times the places the
// step it gives takes: each later closure that takes in a name of its left
// side pays about that.
constexpr std::uint64_t kWorthLearning = 16;

// --- -l -------------------------------------------------------------------

// The work the searches for a key row may take, per id of the problem,
// before the chase is left to decide: the chase is exact, the searches
// only spare it on the usual shapes.
constexpr std::uint64_t kKeySearchWork = 8;

// The words of the chase in words may number at most the problem's ids and
// this many more (1 MiB).
constexpr std::uint64_t kSpareWords = std::uint64_t{1} << 17;

// The work the closures of the schemas that hold a name, looked at to tell
// whether the name spreads, may take per id of the problem: they only
// spare the chase where a name is held by few schemas of small closures.
constexpr std::uint64_t kHolderClosureWork = 4;

// --- -n, -p, -s: thresholds -----------------------------------------------

// The work that the bound on the number of keys may take, per name of R and
// place of its cover, and the keys it looks for in each part.
constexpr std::uint64_t kBoundWork = 64;
constexpr std::size_t kBoundKeys = 64;
// The keys a search finds, or the work it does per name of R and place of
// its cover, before the bound is tried: a search that finds fewer, and does
// less, is not made to pay for it.
constexpr std::size_t kBoundAfter = 64;
constexpr std::uint64_t kBoundAfterWork = 4;

// The most names for which a table of the sets of known keys, or of
// closures outside E, is kept (2^16 entries).
constexpr std::uint32_t kKnownTableNames = 16;
constexpr std::uint32_t kTableNames = 16;

// The most dependencies a projection on R may hold while names outside R
// are taken out of it, per group of the list it starts from and in all.
constexpr std::size_t kProjectionGrowth = 8;
constexpr std::size_t kProjectionMost = std::size_t{1} << 16;

// A closure of -m in rounds of words is taken when the names times the
// words of groups a round is below this and below the places of the groups,
// which counting goes through.
constexpr std::uint64_t kWordRoundLimit = std::uint64_t{1} << 17;

// The most ids the closures -m keeps hold, in all (16 MiB).
constexpr std::size_t kKeptIds = std::size_t{1} << 22;

// --- -n, -p, -s: budgets (these decide answers) ---------------------------

// The budget of one line of -n: the work units and the ids held at once.
constexpr std::uint64_t kLineWork = std::uint64_t{1} << 24;
constexpr std::uint64_t kLineHold = std::uint64_t{1} << 20;

// A problem of at most kExactNames names in its universe and at most
// kExactDependencies dependencies has no budget: each of its searches ends
// within its 2^16 sets, each a closure of at most a thousand dependencies.
constexpr std::size_t kExactNames = 16;
constexpr std::size_t kExactDependencies = 1000;

// -p and the BCNF split of -s answer exactly for schemas of at most this
// many names; beyond, "a kereses tul nagy".
constexpr std::uint32_t kProjectedNames = 16;

// --- -n: what is kept across schemas ---------------------------------------

// The right names of the groups that hold each name, kept for -n's test of
// whether a schema's cover is exact, take at most this many places per
// place of the groups' right sides and name: past it, a name's groups are
// walked each time (memory stays linear in the problem).
constexpr std::size_t kReachPlaces = 4;

// A closure of a line with a budget told from the components of one-name
// dependencies walks back from a name it cannot tell through at most this
// many groups before it looks at the closures of the names it starts from.
constexpr std::size_t kBackwardSteps = 256;

// A line with a budget defers the work of such closures while what it has
// spent, counted by their bounds, is within this share of its limit (2^21
// units of 2^24): a line that passes its budget then computes few of them
// again, and the lines of a cycle of 40,000 names defer them all.
constexpr std::uint64_t kDeferredShare = 8;

}  // namespace tuning

#endif  // MORKATEL_TUNING_H_
