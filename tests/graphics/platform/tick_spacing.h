#pragma once
// How closely frame ticks follow each other, from the times they arrived. A busy machine makes
// most ticks late and the average rate shows only how busy it was; but whenever it lets them,
// ticks paced by the display come 16.7 ms apart, and a fifth of the spaces that short shows that
// pace, which a 30 fps timer's 33 ms does not give on a quiet machine.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace plugfw::test {

// The space between two ticks that a fifth of all spaces are no longer than; 0 with fewer than
// five spaces.
inline uint64_t QuickestFifthOfSpacesMs(const std::vector<uint64_t>& arrivalsMs) {
  std::vector<uint64_t> spaces;
  for (size_t i = 1; i < arrivalsMs.size(); ++i) spaces.push_back(arrivalsMs[i] - arrivalsMs[i - 1]);
  if (spaces.size() < 5) return 0;
  std::sort(spaces.begin(), spaces.end());
  return spaces[spaces.size() / 5];
}

}  // namespace plugfw::test
