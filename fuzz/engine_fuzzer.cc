// The fast engine against the step-by-step model on arbitrary problems read
// from the bytes: the same closure for every start list tried, the same
// verdict and so the same transcript. Problems too large for the model are
// skipped.
#include <cstdint>
#include <cstdlib>
#include <iostream>

#include "dependency.h"
#include "fuzz_util.h"
#include "model.h"

namespace {

void fail(const char* what, const attribute_list& X) {
  std::cerr << what << " differs; start list:";
  for (const std::string& name : X) std::cerr << " '" << name << "'";
  std::cerr << std::endl;
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  decomposition R;
  dependency_list F;
  {
    in_memory_run run(data, size);
    kinyer(R, F);
  }
  std::size_t names = 0;
  for (const attribute_list& schema : R) names += schema.size();
  for (const fuggoseg& d : F) names += d.X.size() + d.Y.size();
  if (R.size() > 12 || F.size() > 24 || names > 96) return 0;

  attribute_list U;
  decomposition schemas = R;
  attributal(U, schemas);
  std::vector<attribute_list> starts = R;
  starts.push_back({});
  for (const fuggoseg& d : F) {
    starts.push_back(d.X);
    starts.push_back(d.Y);
  }
  for (const attribute_list& X : starts)
    if (Linlezar(U, F, X) != model::Linlezar(U, F, X)) fail("closure", X);
  if (Fuggorzo(R, F) != model::Fuggorzo(R, F)) fail("verdict", {});
  return 0;
}
