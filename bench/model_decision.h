// Makes the program's entry decide with the step-by-step model.
#include "model.h"
#define MORKATEL_DECISION model::Fuggorzo
