// Makes the program's entry decide with the shortcuts named in the
// environment variable MORKATEL_SHORTCUTS_OFF (their names, as
// kShortcutNames spells them, joined by commas) switched off: for the
// benchmark of what each one saves. The program itself takes no such
// setting.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "decision_options.h"
#include "dependency.h"
#include "reader.h"

inline decision_options shortcuts_from_environment() {
  decision_options options;
  const char* off = std::getenv("MORKATEL_SHORTCUTS_OFF");
  if (off == nullptr) return options;
  const std::string names = std::string(",") + off + ",";
  for (const shortcut_name& s : kShortcutNames)
    if (names.find(std::string(",") + s.name + ",") != std::string::npos)
      options = options.without(s.bit);
  return options;
}

inline bool decide_without_shortcuts() {
  compact_problem p;
  read_problem(p);
  if (read_failed()) return false;
  return Fuggorzo(p, shortcuts_from_environment());
}
#define MORKATEL_DECISION decide_without_shortcuts
