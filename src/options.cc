#include "options.h"

#include <cstring>

namespace {

struct known_option {
  char short_name;
  const char* long_name;
  bool options::*flag;
};

const known_option kOptions[] = {
    {'e', "explain", &options::explain},
    {'l', "lossless", &options::lossless},
    {'n', "normal-forms", &options::normal_forms},
    {'r', "repair", &options::repair},
    {'h', "help", &options::help},
    {'V', "version", &options::version},
};

// Sets the option's flag; returns whether reading goes on.
bool take(options& o, const known_option& known) {
  o.*known.flag = true;
  return !o.help && !o.version;
}

const known_option* long_option(const char* name) {
  const std::size_t length = std::strlen(name);
  if (length == 0) return nullptr;
  for (const known_option& known : kOptions)
    if (std::strncmp(known.long_name, name, length) == 0) return &known;
  return nullptr;
}

const known_option* short_option(char c) {
  for (const known_option& known : kOptions)
    if (known.short_name == c) return &known;
  return nullptr;
}

// Reads one argument that begins with '-' and is not "-" or "--"; returns
// whether reading goes on.
bool take_argument(options& o, const char* arg) {
  if (arg[1] == '-') {
    const known_option* known = long_option(arg + 2);
    if (known == nullptr) {
      o.unknown = arg;
      return false;
    }
    return take(o, *known);
  }
  for (const char* c = arg + 1; *c != '\0'; ++c) {
    const known_option* known = short_option(*c);
    if (known == nullptr) {
      o.unknown = std::string("-") + *c;
      return false;
    }
    if (!take(o, *known)) return false;
  }
  return true;
}

}  // namespace

options parse_options(int argc, const char* const argv[]) {
  options o;
  int i = 1;
  for (; i < argc; ++i) {
    const char* arg = argv[i];
    if (std::strcmp(arg, "--") == 0) {
      ++i;
      break;
    }
    if (arg[0] != '-' || arg[1] == '\0') break;
    if (!take_argument(o, arg)) return o;
  }
  for (; i < argc; ++i) o.operands.emplace_back(argv[i]);
  return o;
}

const char* option_help() {
  return "  -e, --explain       a nem megorzott fuggosegek felsorolasa, a Z "
         "halmazzal\n"
         "  -l, --lossless      a felbontas vesztesegmentessegenek eldontese "
         "is\n"
         "  -n, --normal-forms  a kulcsok, es a semak normalformaja egy "
         "serto fuggoseggel\n"
         "  -r, --repair        a semak, amelyekkel a felbontas fuggosegorzo "
         "es vesztesegmentes\n"
         "  -h, --help          ez a sugo\n"
         "  -V, --version       a program verzioja\n";
}
