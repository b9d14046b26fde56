// Large problems for the benchmarks, written as input files would be.
#ifndef MORKATEL_BENCH_PROBLEMS_H_
#define MORKATEL_BENCH_PROBLEMS_H_

#include <string>

// The problem text of a family for size n, or "" for an unknown family:
//   chain:   a0->a1, ..., a(n-1)->an over the schemas a0,a1 a1,a2 ...;
//   cycle:   a_i->a_(i-1) and a0->a(n-1) over the path of schemas a_i,a_(i+1):
//            the last one is preserved only through closures across schemas;
//   schemas: n schemas of five columns with four dependencies inside each,
//            and one lost dependency last;
//   mined:   n distinct dependencies with one to four left-side names over
//            40 + n/250 columns, each inside one of the schemas of ten
//            consecutive columns that overlap by five.
std::string make_problem(const std::string& family, int n);

#endif  // MORKATEL_BENCH_PROBLEMS_H_
