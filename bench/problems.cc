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

std::string mined(int n) {
  const int columns = 40 + n / 250;
  std::vector<int> starts;
  for (int s = 0; s + 10 <= columns; s += 5) starts.push_back(s);
  auto c = [](int i) { return "c" + std::to_string(i); };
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

}  // namespace

std::string make_problem(const std::string& family, int n) {
  if (family == "chain") return chain(n);
  if (family == "cycle") return cycle(n);
  if (family == "schemas") return schemas(n);
  if (family == "mined") return mined(n);
  return "";
}
