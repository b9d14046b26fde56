// The closure and the preservation test computed step by step, exactly as
// their counting rules read: fresh tables on every closure, string keys,
// linked lists, a full sort on every firing. Slow on purpose; the fast
// engine in src/ must give the same answers.
#ifndef MORKATEL_MODEL_H_
#define MORKATEL_MODEL_H_

#include "attribute_list.h"

namespace model {

// Same contract as ::Linlezar.
attribute_list Linlezar(const attribute_list& U, const dependency_list& F,
                        attribute_list X);

// The Z of dependency i's test once a whole pass adds nothing.
attribute_list final_z(const decomposition& R, const dependency_list& F,
                       std::size_t i);

// Same contract as ::Fuggorzo(R, F).
bool Fuggorzo(const decomposition& R, const dependency_list& F);

// Reads the problem with kinyer and decides it with the model.
bool Fuggorzo();

}  // namespace model

#endif  // MORKATEL_MODEL_H_
