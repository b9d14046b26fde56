// The byte rules of schema and dependency tokens, in one place: the lists
// that elemre_bont and szetvalaszt fill and the compact problem are both
// built by these scans.
#ifndef MORKATEL_TOKEN_SCAN_H_
#define MORKATEL_TOKEN_SCAN_H_

#include <string>
#include <string_view>

// Calls name(std::string_view) for each comma-separated name of a schema
// token, in order: n commas give n + 1 names, empty ones included; an empty
// token gives none.
template <class Name>
void scan_schema(std::string_view token, Name&& name);

// Calls left(std::string_view) and right(std::string_view) for the names
// left and right of the first "->", in order. Empty names are dropped; "-"
// also separates left names; ">" is dropped on the right. Without an arrow
// the last name is the right side. A name still pending at the end joins the
// right side.
template <class Left, class Right>
void scan_dependency(std::string_view token, Left&& left, Right&& right);

#endif  // MORKATEL_TOKEN_SCAN_H_
