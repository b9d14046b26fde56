// The answers the options ask for, after the problem has been read.
#ifndef MORKATEL_ANSWERS_H_
#define MORKATEL_ANSWERS_H_

#include "problem.h"

struct answer_options {
  bool explain = false;       // list the lost dependencies
  bool lossless = false;      // decide whether the decomposition is lossless
  bool normal_forms = false;  // the keys and each schema's normal form
  bool repair = false;        // the schemas that mend the decomposition
};

// Writes the verdict line to the transcript: a newline, then
// "Fuggosegorzo" or "Nem orzi meg".
void write_verdict(bool preserved);

// Decides p and writes to the transcript, each line as a newline and the
// line: the verdict; with explain, when a dependency is lost, an empty line
// and one "Elveszett: ..." line per lost dependency in list order; with
// lossless, an empty line and whether the decomposition is lossless, and
// with explain as well and a lossy decomposition, an empty line and the
// final tableau of its chase; with normal_forms, an empty line, the keys
// of the universe and a line per schema (its keys and normal form); with
// repair, an empty line and the schemas that, added, make the
// decomposition preserve every dependency and be lossless. normal_forms
// needs p.keep_schema_tokens, explain and repair p.keep_tokens.
void write_answers(const compact_problem& p, answer_options o);

#endif  // MORKATEL_ANSWERS_H_
