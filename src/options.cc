#include "options.h"

#include <cstring>

namespace {

struct option_spec {
  char short_name;
  const char* long_name;
  bool options::*flag;
};

const option_spec kOptions[] = {
    {'e', "explain", &options::explain},
    {'l', "lossless", &options::lossless},
    {'h', "help", &options::help},
    {'V', "version", &options::version},
};

// Sets the option's flag; returns whether reading goes on.
bool take(options& o, const option_spec& spec) {
  o.*spec.flag = true;
  return !o.help && !o.version;
}

const option_spec* long_option(const char* name) {
  const std::size_t length = std::strlen(name);
  if (length == 0) return nullptr;
  for (const option_spec& spec : kOptions)
    if (std::strncmp(spec.long_name, name, length) == 0) return &spec;
  return nullptr;
}

const option_spec* short_option(char c) {
  for (const option_spec& spec : kOptions)
    if (spec.short_name == c) return &spec;
  return nullptr;
}

// Reads one argument that begins with '-' and is not "-" or "--"; returns
// whether reading goes on.
bool take_argument(options& o, const char* arg) {
  if (arg[1] == '-') {
    const option_spec* spec = long_option(arg + 2);
    if (spec == nullptr) {
      o.unknown = arg;
      return false;
    }
    return take(o, *spec);
  }
  for (const char* c = arg + 1; *c != '\0'; ++c) {
    const option_spec* spec = short_option(*c);
    if (spec == nullptr) {
      o.unknown = std::string("-") + *c;
      return false;
    }
    if (!take(o, *spec)) return false;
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
  return "  -e, --explain   a nem megorzott fuggosegek felsorolasa, a Z "
         "halmazzal\n"
         "  -l, --lossless  a felbontas vesztesegmentessegenek eldontese is\n"
         "  -h, --help      ez a sugo\n"
         "  -V, --version   a program verzioja\n";
}
