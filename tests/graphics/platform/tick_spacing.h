#pragma once
// How closely frame ticks follow each other, from the times they arrived. A busy machine delays
// ticks and so lengthens the spaces between them, but not all of them: the quickest spaces still
// show the pace the code asks for (the display's 16.7 ms, not a 30 fps timer's 33 ms), where the
// average rate would show only how busy the machine was.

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
