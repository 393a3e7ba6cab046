// srfview: faces put in order of a key of single precision.
#pragma once

#include <cstdint>
#include <vector>

namespace srfview {

// A face and the key it is put in order by.
struct KeyedFace {
  float key;
  std::uint32_t face;
};

// Puts `faces` in order of key, then of face number, the order std::sort gives pairs of the
// two: by a radix sort of the keys where every key is a number and the faces come in
// increasing order of number, by std::sort otherwise.
void sort_by_key(std::vector<KeyedFace>& faces);

}  // namespace srfview
