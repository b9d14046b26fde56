#include "model.h"

#include <list>
#include <map>

#include "reader.h"

namespace model {

attribute_list Linlezar(const attribute_list& U, const dependency_list& F,
                        attribute_list X) {
  // Counter method: one counter of missing left-side names per key text,
  // occurrence lists from each name to the dependencies whose left side
  // holds it, and a first-in first-out queue of dependencies ready to fire.
  std::map<std::string, std::list<fuggoseg>> occurrences;
  std::map<std::string, long long> counter;
  for (const fuggoseg& d : F) {
    for (const std::string& name : d.X) occurrences[name].push_back(d);
    counter[FuggToString(d)] = 0;
  }
  for (const std::string& name : Kulonbseg(U, X))
    for (const fuggoseg& e : occurrences[name]) ++counter[FuggToString(e)];

  std::list<fuggoseg> queue;
  for (const fuggoseg& d : F)
    if (counter[FuggToString(d)] == 0) queue.push_back(d);

  attribute_list result = X;
  while (!queue.empty()) {
    fuggoseg current = queue.front();
    queue.pop_front();
    for (const std::string& name : Kulonbseg(current.Y, result))
      for (const fuggoseg& e : occurrences[name])
        if (--counter[FuggToString(e)] == 0) queue.push_back(e);
    result = Unio(result, current.Y);
  }
  return result;
}

attribute_list final_z(const decomposition& R, const dependency_list& F,
                       std::size_t i) {
  decomposition schemas = R;
  attribute_list U;
  attributal(U, schemas);
  attribute_list Z = F[i].X;
  attribute_list old;
  do {
    old = Z;
    for (const attribute_list& schema : R) {
      attribute_list T = Metszet(Z, schema);
      attribute_list C = Linlezar(U, F, T);
      attribute_list P = Metszet(C, schema);
      Z = Unio(Z, P);
    }
  } while (Z != old);
  return Z;
}

bool Fuggorzo(const decomposition& R, const dependency_list& F) {
  for (std::size_t i = 0; i < F.size(); ++i)
    if (!Resze(F[i].Y, final_z(R, F, i))) return false;
  return true;
}

bool Fuggorzo() {
  decomposition R;
  dependency_list F;
  kinyer(R, F);
  if (read_failed()) return false;
  return Fuggorzo(R, F);
}

}  // namespace model
