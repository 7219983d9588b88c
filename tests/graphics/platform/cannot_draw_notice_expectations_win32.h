#pragma once
// What an editor window that cannot draw the editor (no OpenGL 2.0) shows, as a person sees it.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include "graphics/colour.h"
#include "tests/graphics/platform/shown_pixels_win32.h"

namespace plugfw::gfx::test {

// window's pixels as painted: the backdrop colour at its corners, the message's light text across
// its middle, and nothing near-black anywhere.
inline void ExpectCannotDrawNotice(HWND window, const Colour& backdrop) {
  ShownPixels shown;
  ASSERT_TRUE(shown.CaptureAsPainted(window));
  const auto within = [](const Colour& a, const Colour& b, int tolerance) {
    return std::abs(a.red - b.red) <= tolerance && std::abs(a.green - b.green) <= tolerance &&
           std::abs(a.blue - b.blue) <= tolerance;
  };
  const int right = shown.Width() - 1;
  const int bottom = shown.Height() - 1;
  for (const POINT corner : {POINT{0, 0}, POINT{right, 0}, POINT{0, bottom}, POINT{right, bottom}})
    EXPECT_TRUE(within(backdrop, shown.At(corner.x, corner.y), 2)) << corner.x << ", " << corner.y;
  const Colour text(255, 236, 236, 236);
  int nearBlack = 0;
  int textPixels = 0;
  for (int y = 0; y <= bottom; ++y) {
    for (int x = 0; x <= right; ++x) {
      const Colour c = shown.At(x, y);
      nearBlack += c.red < 20 && c.green < 20 && c.blue < 20;
      textPixels += std::abs(y - shown.Height() / 2) < 30 && within(text, c, 40);
    }
  }
  EXPECT_EQ(nearBlack, 0);
  EXPECT_GT(textPixels, 50) << "the message in the window's middle";
}

}  // namespace plugfw::gfx::test
