#include "problems.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <vector>

namespace {

std::string a(int i) { return "a" + std::to_string(i); }

std::string chain(int n) {
  std::string text;
  for (int i = 0; i < n; ++i) text += a(i) + "," + a(i + 1) + "\n";
  text += "\n";
  for (int i = 0; i < n; ++i) text += a(i) + "->" + a(i + 1) + "\n";
  return text;
}

std::string cycle(int n) {
  std::string text;
  for (int i = 0; i + 1 < n; ++i) text += a(i) + "," + a(i + 1) + "\n";
  text += "\n";
  for (int i = 1; i < n; ++i) text += a(i) + "->" + a(i - 1) + "\n";
  text += a(0) + "->" + a(n - 1) + "\n";
  return text;
}

std::string schemas(int n) {
  auto c = [](int s, int k) {
    return "s" + std::to_string(s) + "_" + std::to_string(k);
  };
  std::string text;
  for (int s = 0; s < n; ++s) {
    for (int k = 0; k < 5; ++k) text += (k ? "," : "") + c(s, k);
    text += "\n";
  }
  text += "\n";
  for (int s = 0; s < n; ++s) {
    text += c(s, 0) + "->" + c(s, 1) + "\n";
    text += c(s, 1) + "->" + c(s, 2) + "\n";
    text += c(s, 1) + "," + c(s, 2) + "->" + c(s, 3) + "\n";
    text += c(s, 0) + "->" + c(s, 4) + "\n";
  }
  text += c(0, 0) + "->" + c(n - 1, 4) + "\n";
  return text;
}

// Mined-like dependencies over columns named by column(i).
std::string mined_with(int n, std::string (*column)(int)) {
  const int columns = 40 + n / 250;
  std::vector<int> starts;
  for (int s = 0; s + 10 <= columns; s += 5) starts.push_back(s);
  const auto& c = column;
  std::string text;
  for (int s : starts) {
    for (int k = 0; k < 10; ++k) text += (k ? "," : "") + c(s + k);
    text += "\n";
  }
  text += "\n";
  std::uint64_t state = 88172645463325252u;
  auto below = [&state](int m) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return static_cast<int>(state % static_cast<std::uint64_t>(m));
  };
  std::set<std::vector<int>> seen;
  int made = 0;
  while (made < n) {
    int s = starts[below(static_cast<int>(starts.size()))];
    std::vector<int> cols(10);
    for (int k = 0; k < 10; ++k) cols[k] = s + k;
    for (int k = 9; k > 0; --k) std::swap(cols[k], cols[below(k + 1)]);
    int left = 1 + below(4);
    std::vector<int> key(cols.begin(), cols.begin() + left);
    std::sort(key.begin(), key.end());
    key.push_back(cols[left]);
    if (!seen.insert(key).second) continue;
    for (int k = 0; k < left; ++k) text += (k ? "," : "") + c(key[k]);
    text += "->" + c(key[left]) + "\n";
    ++made;
  }
  return text;
}

std::string short_column(int i) { return "c" + std::to_string(i); }

// 40 bytes: a 35-byte stem and the number in five digits.
std::string long_column(int i) {
  std::string number = std::to_string(i);
  if (number.size() < 5) number.insert(0, 5 - number.size(), '0');
  return "measurement_station_reading_column_" + number;
}

std::string mined(int n) { return mined_with(n, short_column); }
std::string long_names(int n) { return mined_with(n, long_column); }

std::string named(const char* stem, int i) { return stem + std::to_string(i); }

// The names stem0,stem1,...,stem(n-1) as one comma-joined text.
std::string joined(const char* stem, int n) {
  std::string text;
  for (int i = 0; i < n; ++i) text += (i ? "," : "") + named(stem, i);
  return text;
}

// The schemas a_k,a_(k+1),d_k for k < n, one a line.
std::string dead_chain_schemas(int n) {
  std::string text;
  for (int k = 0; k < n; ++k)
    text += a(k) + "," + a(k + 1) + "," + named("d", k) + "\n";
  return text;
}

std::string chain_dependencies(int n) {
  std::string text;
  for (int k = 0; k < n; ++k) text += a(k) + "->" + a(k + 1) + "\n";
  return text;
}

// a_i->a_n for every i < n - 1: each one held only through the whole rest
// of the chain.
std::string chain_shortcuts(int n) {
  std::string text;
  for (int i = 0; i + 1 < n; ++i) text += a(i) + "->" + a(n) + "\n";
  return text;
}

// q->d_k for k < n.
std::string gainers(int n) {
  std::string text;
  for (int k = 0; k < n; ++k) text += "q->" + named("d", k) + "\n";
  return text;
}

std::string dead_chain(int n) {
  return dead_chain_schemas(n) + "\n" + chain_dependencies(n) +
         chain_shortcuts(n);
}

std::string dead_chain_empty(int n) {
  std::string empties;
  for (int j = 0; j < n; ++j) empties += "->" + named("e", j) + "\n";
  return dead_chain_schemas(n) + joined("e", n) + "\n\n" + empties +
         chain_dependencies(n) + chain_shortcuts(n);
}

std::string dead_chain_gainable(int n) {
  return dead_chain_schemas(n) + "q\n\n" + chain_dependencies(n) +
         chain_shortcuts(n) + gainers(n);
}

std::string dead_chain_one(int n) {
  return dead_chain_schemas(n) + "\n" + chain_dependencies(n) + a(0) + "->" +
         a(n) + "\n";
}

std::string dead_chain_one_gainable(int n) {
  return dead_chain_schemas(n) + "q\n\n" + chain_dependencies(n) + a(0) + "->" +
         a(n) + "\n" + gainers(n);
}

std::string hub_schemas(int n) {
  std::string text;
  for (int i = 0; i < n; ++i)
    text += "h," + named("x", i) + "," + named("d", i) + "\n";
  return text + "h,z\n";
}

std::string hub_dependencies(int n) {
  std::string text;
  for (int i = 0; i < n; ++i) {
    std::string x = named("x", i);
    text += "h->" + x + "\n" + x + "->h\nh->z\n" + x + "->z\n";
  }
  return text;
}

std::string hub(int n) { return hub_schemas(n) + "\n" + hub_dependencies(n); }

std::string hub_gainable(int n) {
  return hub_schemas(n) + "q\n\n" + hub_dependencies(n) + gainers(n);
}

std::string repeat(int n) {
  std::string ys;
  for (int i = 0; i < n; ++i) ys += i ? ",y" : "y";
  return "y,z\n\n->" + ys + "\n" + ys + "->z\n";
}

std::string empty_fanout(int n) {
  std::string schemas, dependencies = "->e\n";
  for (int i = 0; i < n; ++i) {
    std::string x = named("x", i);
    schemas += "e," + x + "\n";
    dependencies += x + "->e\ne->" + x + "\n";
  }
  return schemas + "\n" + dependencies + "x0->" + named("x", n - 1) + "\n";
}

std::string wide_schema(int n) {
  std::string text;
  for (int k = 0; k <= n; ++k) text += (k ? "," : "") + named("b", k);
  text += "\n";
  for (int k = n - 1; k >= 0; --k)
    text += "x," + named("b", k) + "," + named("b", k + 1) + "\n";
  text += "\n";
  for (int k = 0; k < n; ++k)
    text += "x," + named("b", k) + "->" + named("b", k + 1) + "\n";
  for (int i = 0; i + 1 < n; ++i)
    text += "x," + named("b", i) + "->" + named("b", n) + "\n";
  return text;
}

std::string wide_fire(int n) {
  std::string text;
  for (int k = 0; k <= n; ++k) text += named("b", k) + ",";
  text += "f\n";
  for (int k = n - 1; k >= 0; --k)
    text += "x," + named("b", k) + "," + named("b", k + 1) + "\n";
  text += "\n";
  for (int k = 0; k < n; ++k)
    text += "x," + named("b", k) + "->" + named("b", k + 1) + "\n";
  for (int k = 0; k < n; ++k) text += named("b", k) + "->f\n";
  for (int i = 0; i + 1 < n; ++i)
    text += "x," + named("b", i) + "->" + named("b", n) + "\n";
  return text;
}

// chain_tags and its variants: with a0 derivable through w->a0, or the t
// names derivable through z->t_q.
enum class tags_variant { plain, derivable_start, derivable_tags };

std::string chain_tags_text(int n, tags_variant variant) {
  const int tags = 10;
  std::string text, tag_list;
  for (int q = 0; q < tags; ++q) tag_list += "," + named("t", q);
  for (int j = 1; j <= n; ++j) text += (j > 1 ? "," : "") + named("x", j);
  text += "\n";
  for (int i = n - 1; i >= 0; --i)
    text += named("a", i) + "," + named("a", i + 1) + tag_list + "\n";
  if (variant == tags_variant::derivable_start) text += "w,a0\n";
  if (variant == tags_variant::derivable_tags) text += "z" + tag_list + "\n";
  text += "\n";
  for (int d = 1; d <= n; ++d) {
    text += "a0";
    for (int q = 0; q < tags; ++q)
      if ((d >> q) & 1) text += "," + named("t", q);
    text += "->" + named("a", n) + "\n";
  }
  for (int i = 0; i < n; ++i) text += named("a", i) + "->x1\n";
  for (int j = 1; j < n; ++j)
    text += named("x", j) + "->" + named("x", j + 1) + "\n";
  for (int i = 0; i < n; ++i)
    text +=
        named("x", n) + "," + named("a", i) + "->" + named("a", i + 1) + "\n";
  if (variant == tags_variant::derivable_start) text += "w->a0\n";
  if (variant == tags_variant::derivable_tags)
    for (int q = 0; q < tags; ++q) text += "z->" + named("t", q) + "\n";
  return text;
}

std::string chain_tags(int n) {
  return chain_tags_text(n, tags_variant::plain);
}
std::string chain_tags_derivable_start(int n) {
  return chain_tags_text(n, tags_variant::derivable_start);
}
std::string chain_tags_derivable_tags(int n) {
  return chain_tags_text(n, tags_variant::derivable_tags);
}

std::string wide_gain(int n) {
  std::string text = wide_fire(n);
  const std::size_t blank = text.find("\n\n");
  std::string schemas, dependencies;
  for (int k = 0; k < n; ++k) {
    schemas += named("b", k) + "," + named("g", k) + "\n";
    dependencies += named("b", k) + "->" + named("g", k) + "\n";
  }
  const std::size_t tested = text.find("x,b0->" + named("b", n) + "\n");
  std::string head = text.substr(0, blank + 1) + schemas;
  std::string middle = text.substr(blank + 1, tested - blank - 1);
  return head + middle + dependencies + text.substr(tested);
}

// The names stem0,...,stem(n-1), each after a comma: the tail of a token.
std::string listed(const char* stem, int n) {
  std::string text;
  for (int i = 0; i < n; ++i) text += "," + named(stem, i);
  return text;
}

// The schema k,g0 and, for i < n, p_i,g_i and p_i,g_(i+1); p_i->g_i,
// g_i->g_(i+1) and g_(i+1)->p_i. The row k,g0 only gains g_(i+1) once the
// row p_i,g_(i+1) has agreed with p_i,g_i on p_i, so no step lies inside one
// schema; meanwhile every other row gains every name but k too.
std::string chase_relay(int n) {
  std::string schemas = "k,g0\n", dependencies;
  for (int i = 0; i < n; ++i) {
    const std::string p = named("p", i), g = named("g", i),
                      next = named("g", i + 1);
    schemas += p + "," + g + "\n" + p + "," + next + "\n";
    dependencies +=
        p + "->" + g + "\n" + g + "->" + next + "\n" + next + "->" + p + "\n";
  }
  return schemas + "\n" + dependencies;
}

// The schemas k,c0, c0,q_j for j < n, c0,c_n and c1,...,c_n; c_i->c_(i+1)
// for i < n, c_(i+1)->c_i for i >= 1, c_n->q0,...,q(n-1). The rows holding
// c0 agree on one symbol of their own in c1, then in c2, and so on to c_n,
// where c0,c_n makes it distinguished; the way back makes them
// distinguished on each c_i, and c_n brings the q names.
std::string chase_b_chain_text(int n, bool wide) {
  std::string text = "k,c0\n", last = "c0," + named("c", n) + "\n", all;
  for (int j = 0; j < n; ++j) text += "c0," + named("q", j) + "\n";
  for (int i = 1; i <= n; ++i) all += (i > 1 ? "," : "") + named("c", i);
  text += wide ? all + "\n" + last + "\n" : last + all + "\n\n";
  if (wide) text += all + "->k\n";
  for (int i = 0; i < n; ++i)
    text += named("c", i) + "->" + named("c", i + 1) + "\n";
  for (int i = n - 1; i >= 1; --i)
    text += named("c", i + 1) + "->" + named("c", i) + "\n";
  return text + named("c", n) + "->" + joined("q", n) + "\n";
}

std::string chase_b_chain(int n) { return chase_b_chain_text(n, false); }

// chase_b_chain with c1,...,c_n->k first, and the schema c1,...,c_n before
// c0,c_n, so that c1 to c_n come in the order of the rows' steps: each step
// of each row looks the rule up again, one more name of it each time.
std::string chase_b_chain_wide(int n) { return chase_b_chain_text(n, true); }

// The schemas w,r0,v, w,r_i for 0 < i < n and v,x0,...,x(n-1); w->x0,...,
// x(n-1) and x0,...,x(n-1)->r0,...,r(n-1). Lossy: the w rows agree on
// symbols of their own in every x column and then take every r name, but
// never an x one.
std::string chase_fanout(int n) {
  std::string text = "w,r0,v\n";
  for (int i = 1; i < n; ++i) text += "w," + named("r", i) + "\n";
  text += "v" + listed("x", n) + "\n\n";
  return text + "w->" + joined("x", n) + "\n" + joined("x", n) + "->" +
         joined("r", n) + "\n";
}

// chase_fanout with the schema v,x0,...,x(n-1),u,z, and u->z,v and z->u: v
// is gained too, so every w row may be a key row, and none is.
std::string chase_candidates(int n) {
  std::string text = "w,r0,v\n";
  for (int i = 1; i < n; ++i) text += "w," + named("r", i) + "\n";
  text += "v" + listed("x", n) + ",u,z\n\n";
  return text + "w->" + joined("x", n) + "\n" + joined("x", n) + "->" +
         joined("r", n) + "\nu->z,v\nz->u\n";
}

// The schemas k,v,y, v,x_i for i < n and v,e0,...,e(n-1); ->e0,...,e(n-1),
// v,e0,...,e(n-1)->y and k->x0,...,x(n-1): every e column is made
// distinguished in every row, one column at a time.
std::string chase_empty_full(int n) {
  std::string text = "k,v,y\n";
  for (int i = 0; i < n; ++i) text += "v," + named("x", i) + "\n";
  text += "v" + listed("e", n) + "\n\n";
  text += "->" + joined("e", n) + "\n";
  text += "v" + listed("e", n) + "->y\n";
  return text + "k->" + joined("x", n) + "\n";
}

// The schemas k,w, w,h and w,x_j,y_j for j < n; k->w,h,x0,y0,...,
// w->h and h,x_j->y_j for j < n: each row that becomes distinguished on h
// is looked up under all n rules that hold h.
std::string chase_shared_left(int n) {
  std::string text = "k,w\nw,h\n", everything = "w,h";
  for (int j = 0; j < n; ++j) {
    const std::string x = named("x", j), y = named("y", j);
    text += "w," + x + "," + y + "\n";
    everything += "," + x + "," + y;
  }
  text += "\nk->" + everything + "\nw->h\n";
  for (int j = 0; j < n; ++j)
    text += "h," + named("x", j) + "->" + named("y", j) + "\n";
  return text;
}

// dead_chain with d0->d1 first: lost at once, so only a list of every lost
// dependency walks the chain.
std::string dead_chain_lost_first(int n) {
  return dead_chain_schemas(n) + "\nd0->d1\n" + chain_dependencies(n) +
         chain_shortcuts(n);
}

std::string one_byte_schemas(int n) {
  std::string text;
  for (int i = 0; i < n; ++i) text += {static_cast<char>('a' + i % 26), '\n'};
  return text + "\na->b\n";
}

std::string commas(int n) { return std::string(n, ',') + "\n\na->b\n"; }

// Every family, in the order the benchmarks list them.
const struct {
  const char* name;
  std::string (*make)(int n);
} kFamilies[] = {
    {"chain", chain},
    {"cycle", cycle},
    {"schemas", schemas},
    {"mined", mined},
    {"long_names", long_names},
    {"dead_chain", dead_chain},
    {"dead_chain_empty", dead_chain_empty},
    {"dead_chain_gainable", dead_chain_gainable},
    {"dead_chain_one", dead_chain_one},
    {"dead_chain_one_gainable", dead_chain_one_gainable},
    {"hub", hub},
    {"hub_gainable", hub_gainable},
    {"repeat", repeat},
    {"empty_fanout", empty_fanout},
    {"wide_schema", wide_schema},
    {"wide_fire", wide_fire},
    {"chain_tags", chain_tags},
    {"chain_tags_derivable_start", chain_tags_derivable_start},
    {"chain_tags_derivable_tags", chain_tags_derivable_tags},
    {"wide_gain", wide_gain},
    // Lossless, but no key row is shown by frozen rows: the chase makes
    // every row but one distinguished on nearly every column first.
    {"chase_relay", chase_relay},
    // Lossless only through a chain of n equalities of symbols of the
    // rows' own, one column after the other; frozen rows show nothing.
    {"chase_b_chain", chase_b_chain},
    // chase_b_chain with a rule whose left side holds the whole chain: each
    // step of every row computes more of its signature again.
    {"chase_b_chain_wide", chase_b_chain_wide},
    // Lossy, the rows linked and a row whose closure is the universe: the
    // chase equates n cells in each of n rows twice over.
    {"chase_fanout", chase_fanout},
    // chase_fanout where every w row may be a key row and none is: the
    // search for one gives up at its budget of work.
    {"chase_candidates", chase_candidates},
    // An empty left side with n names on the right: each column made full
    // goes through every row, and the rule holding them all is looked up
    // again after each.
    {"chase_empty_full", chase_empty_full},
    // n rules sharing the left name h: each row's change on h is looked up
    // under every one of them.
    {"chase_shared_left", chase_shared_left},
    // The first dependency lost: the plain run stops there, -e walks the
    // whole of dead_chain.
    {"dead_chain_lost_first", dead_chain_lost_first},
    {"one_byte_schemas", one_byte_schemas},
    {"commas", commas},
};

}  // namespace

std::vector<std::string> problem_families() {
  std::vector<std::string> names;
  for (const auto& family : kFamilies) names.push_back(family.name);
  return names;
}

std::string make_problem(const std::string& family, int n) {
  if (n < 1) return "";
  for (const auto& f : kFamilies)
    if (family == f.name) return f.make(n);
  return "";
}
