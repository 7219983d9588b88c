#pragma once
// What a person sees of HALCYRA's editor in its parent window (a host's, or the program's main
// window), judged against what they can name: the corner resizer in the editor's last pixels,
// the backdrop's gradient and nothing else in the rest of the parent, no near-black pixel
// anywhere. Windows-only header, UI thread.

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>

#include "graphics/colour.h"
#include "tests/graphics/platform/shown_pixels_win32.h"

namespace halcyra_test {

// The backdrop's gradient, from its first colour at the editor's top edge to its last at the
// bottom edge, which a parent shows beside the editor; below it, the last colour. And the
// resizer's three colours (at rest, under the pointer, dragged).
inline constexpr plugfw::gfx::Colour kShownBackdropTop{255, 35, 35, 46};
inline constexpr plugfw::gfx::Colour kShownBackdrop{255, 18, 25, 29};
inline constexpr plugfw::gfx::Colour kResizerColours[] = {
    {255, 54, 67, 73}, {255, 215, 165, 109}, {255, 105, 204, 194}};

inline bool CloseColour(const plugfw::gfx::Colour& a, const plugfw::gfx::Colour& b, int tolerance = 3) {
  return std::abs(a.red - b.red) <= tolerance && std::abs(a.green - b.green) <= tolerance &&
         std::abs(a.blue - b.blue) <= tolerance;
}

inline bool NearBlack(const plugfw::gfx::Colour& c) { return c.red <= 8 && c.green <= 8 && c.blue <= 8; }

// The backdrop a parent shows in pixel row y beside an editor of editorHeight pixels.
inline plugfw::gfx::Colour BackdropShownInRow(long y, long editorHeight) {
  const double along = std::min(1.0, (static_cast<double>(y) + 0.5) / static_cast<double>(editorHeight));
  const auto channel = [along](int top, int bottom) {
    return static_cast<int>(std::lround(top + (bottom - top) * along));
  };
  return plugfw::gfx::Colour(255, channel(kShownBackdropTop.red, kShownBackdrop.red),
                             channel(kShownBackdropTop.green, kShownBackdrop.green),
                             channel(kShownBackdropTop.blue, kShownBackdrop.blue));
}

// One look at parent with the editor of editorWidth x editorHeight pixels in its top-left corner.
inline ::testing::AssertionResult ShowsTheEditorOnItsBackdrop(HWND parent, HWND editor, long editorWidth,
                                                              long editorHeight) {
  plugfw::gfx::test::ShownClientArea shown;
  if (!shown.Capture(parent, editor)) return ::testing::AssertionFailure() << "nothing could be read";
  if (editorWidth <= shown.Width() && editorHeight <= shown.Height()) {
    const plugfw::gfx::Colour corner = shown.At(editorWidth - 4, editorHeight - 4);
    const bool resizer =
        std::any_of(std::begin(kResizerColours), std::end(kResizerColours),
                    [&corner](const plugfw::gfx::Colour& c) { return CloseColour(c, corner); });
    if (!resizer) {
      return ::testing::AssertionFailure() << "no resizer in the editor's corner: (" << corner.red << ", "
                                           << corner.green << ", " << corner.blue << ")";
    }
  }
  long band = 0;
  long black = 0;
  for (long y = 0; y < shown.Height(); ++y) {
    for (long x = 0; x < shown.Width(); ++x) {
      const plugfw::gfx::Colour seen = shown.At(x, y);
      black += NearBlack(seen) ? 1 : 0;
      if ((x >= editorWidth || y >= editorHeight) && !CloseColour(seen, BackdropShownInRow(y, editorHeight)))
        ++band;
    }
  }
  if (band == 0 && black == 0) return ::testing::AssertionSuccess();
  ::testing::AssertionResult failure = ::testing::AssertionFailure();
  failure << band << " pixels beside the editor are not its backdrop, " << black << " are near black; in the "
          << shown.Width() << " x " << shown.Height() << " parent:";
  for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    char name[64] = {};
    GetClassNameA(child, name, sizeof name);
    RECT place = {};
    GetWindowRect(child, &place);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&place), 2);
    failure << " " << name << (IsWindowVisible(child) ? "" : " (hidden)") << " at " << place.left << ", "
            << place.top << ", " << place.right << ", " << place.bottom << ";";
  }
  return failure;
}

// Frames are on their way for a while after a resize: judged once they have arrived.
inline ::testing::AssertionResult EventuallyShowsTheEditorOnItsBackdrop(HWND parent, HWND editor,
                                                                        long editorWidth, long editorHeight) {
  return plugfw::gfx::test::UntilShown(
      [&] { return ShowsTheEditorOnItsBackdrop(parent, editor, editorWidth, editorHeight); });
}

}  // namespace halcyra_test
