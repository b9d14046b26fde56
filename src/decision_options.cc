#include "decision_options.h"

const shortcut_name kShortcutNames[kShortcutCount] = {
    {kEmbeddedDependency, "embedded_dependency"},
    {kUnreachableName, "unreachable_name"},
    {kSureClosure, "sure_closure"},
    {kReducedCover, "reduced_cover"},
    {kLearnedGains, "learned_gains"},
    {kLearnedTests, "learned_tests"},
    {kKeptClosures, "kept_closures"},
    {kEquivalentNames, "equivalent_names"},
    {kEarlyVerdict, "early_verdict"},
    {kIdleSchemas, "idle_schemas"},
    {kSameLeftSide, "same_left_side"},
    {kWordClosures, "word_closures"},
    {kLocalQuirks, "local_quirks"},
    {kGroupedTests, "grouped_tests"},
    {kChangedSchemas, "changed_schemas"},
    {kKeptParts, "kept_parts"},
    {kEmptyClosureOnce, "empty_closure_once"},
    {kRepeatLists, "repeat_lists"},
    {kLazyCounters, "lazy_counters"},
    {kWholePart, "whole_part"},
};
