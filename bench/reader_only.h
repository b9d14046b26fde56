// Makes the program's entry read and echo the problem without deciding: the
// floor that no run on the same file can go under.
#include "reader.h"

inline bool read_only() {
  decomposition R;
  dependency_list F;
  kinyer(R, F);
  return true;
}
#define MORKATEL_DECISION read_only
