// The closure of an attribute list and the dependency-preservation test.
#ifndef MORKATEL_DEPENDENCY_H_
#define MORKATEL_DEPENDENCY_H_

#include "attribute_list.h"

// The closure of X under F by the counter method, over the universe U.
// Dependencies with the same key text share one counter; a name gained
// counts down every dependency whose left side holds it, once per repeat in
// the firing right side, even when the name lies outside U; only a counter
// that reaches exactly 0 queues the record that brought it there. The queue
// fires first in, first out. Returns X as passed (order and repeats kept)
// when nothing fires, otherwise a normalised list.
attribute_list Linlezar(const attribute_list& U, const dependency_list& F,
                        attribute_list X);

// Whether the decomposition R preserves every dependency of F: for each X->Y,
// Z grows from X by (Linlezar(Z & R) & R) schema by schema until a whole pass
// adds nothing, and Y must lie in Z. Stops at the first dependency that fails.
bool Fuggorzo(const decomposition& R, const dependency_list& F);

// Reads the problem from inf with kinyer (writing the echo of the
// transcript) and decides it as above. After a failed read it returns false
// without deciding; the caller tells that case apart by read_failed().
bool Fuggorzo();

#endif  // MORKATEL_DEPENDENCY_H_
