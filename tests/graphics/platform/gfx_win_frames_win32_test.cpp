// The editor window's frames under Wine, on either road (ShownPixels): what a paint leaves in the
// window's framebuffer, what is shown (the X screen on Wine's road, a person's view, not only the
// GL read-back), printing the window, that only what was dirtied is drawn again, and that a resized
// editor shows all of itself, from the first paint after the resize on.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "graphics/renderer/gl_functions.h"
#include "tests/graphics/platform/editor_window_fixture_win32.h"
#include "tests/graphics/platform/shown_pixels_win32.h"

namespace plugfw::gfx {
namespace {

using test::EditorHost;

// Opaque colours match within a step of rounding.
::testing::AssertionResult SameColour(const Colour& expected, const Colour& actual) {
  const bool same = std::abs(expected.red - actual.red) <= 2 &&
                    std::abs(expected.green - actual.green) <= 2 &&
                    std::abs(expected.blue - actual.blue) <= 2;
  if (same) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "expected (" << expected.red << ", " << expected.green << ", " << expected.blue << ") got ("
         << actual.red << ", " << actual.green << ", " << actual.blue << ")";
}

// Pixel places of the editor at scale 1, one inside each control and one of the background.
struct Probe {
  int x, y;
  Colour colour;
};
const Probe kProbes[] = {
    {70, 50, test::kRed},
    {210, 140, test::kBlue},
    {10, 190, test::kBackground},
    {130, 90, test::kBackground},
};

class EditorFrames : public testing::Test {
 protected:
  void SetUp() override {
    window_ = host_.Open();
    ASSERT_NE(window_, nullptr);
    ASSERT_TRUE(host_.Gfx()->RendererReady());
    ASSERT_TRUE(test::OnTestedRoad(window_)) << "not on the road Windows takes";
    ASSERT_TRUE(test::PumpMessagesUntil([&] { return host_.Red()->draws > 0 && host_.Blue()->draws > 0; }))
        << "the first tick draws every control";
    test::PumpMessagesFor(100);
  }

  // The window's framebuffer at a pixel from the top-left.
  Colour FramebufferAt(int x, int y) {
    IGfxWin& gfx = *host_.Gfx();
    gfx.MakeGLContextCurrent();
    uint8_t rgba[4] = {};
    gfx.GL().ReadPixels(x, test::kEditorHeight - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    gfx.ReleaseGLContext();
    return Colour(rgba[3], rgba[0], rgba[1], rgba[2]);
  }

  EditorHost host_;
  HWND window_ = nullptr;
};

TEST_F(EditorFrames, APaintLeavesTheControlsInTheWindowsFramebuffer) {
  for (const Probe& probe : kProbes)
    EXPECT_TRUE(SameColour(probe.colour, FramebufferAt(probe.x, probe.y))) << probe.x << ", " << probe.y;
}

// Each probe's colour at its place in a picture of the editor at scale; the probes that differ.
::testing::AssertionResult ProbesAt(float scale, const test::ShownPixels& shown) {
  ::testing::AssertionResult result = ::testing::AssertionSuccess();
  bool same = true;
  for (const Probe& probe : kProbes) {
    const int x = static_cast<int>(probe.x * scale);
    const int y = static_cast<int>(probe.y * scale);
    const ::testing::AssertionResult seen = SameColour(probe.colour, shown.At(x, y));
    if (seen) continue;
    if (same) result = ::testing::AssertionFailure();
    result << (same ? "" : "; ") << "at (" << x << ", " << y << ") " << seen.message();
    same = false;
  }
  return result;
}

// The editor at scale as the screen shows it, judged once the picture has arrived.
template <typename Judge>
::testing::AssertionResult ShownWith(HWND window, float scale, Judge judge) {
  return test::UntilShown([&] {
    test::ShownPixels shown;
    if (!shown.Capture(window)) return ::testing::AssertionFailure() << "nothing could be read";
    return judge(scale, shown);
  });
}

TEST_F(EditorFrames, TheEditorIsShownAsDrawn) { EXPECT_TRUE(ShownWith(window_, 1.f, ProbesAt)); }

TEST_F(EditorFrames, PrintingTheWindowCopiesTheEditor) {
  test::ShownPixels printed;
  ASSERT_TRUE(printed.CapturePrint(window_));
  for (const Probe& probe : kProbes)
    EXPECT_TRUE(SameColour(probe.colour, printed.At(probe.x, probe.y))) << probe.x << ", " << probe.y;
}

TEST_F(EditorFrames, OnlyWhatWasDirtiedIsDrawnAgainAndTheRestStays) {
  const int redDraws = host_.Red()->draws;
  const int blueDraws = host_.Blue()->draws;
  ASSERT_TRUE(host_.WaitForTicks(5));
  EXPECT_EQ(host_.Red()->draws, redDraws) << "ticks with nothing dirty draw nothing";
  EXPECT_EQ(host_.Blue()->draws, blueDraws);

  const Colour green(255, 20, 200, 40);
  host_.Blue()->SetColour(green);
  ASSERT_TRUE(test::PumpMessagesUntil([&] { return host_.Blue()->draws > blueDraws; }));
  test::PumpMessagesFor(50);
  EXPECT_EQ(host_.Red()->draws, redDraws) << "far from the blue control";
  EXPECT_TRUE(SameColour(green, FramebufferAt(210, 140)));
  EXPECT_TRUE(SameColour(test::kRed, FramebufferAt(70, 50))) << "the main framebuffer kept it";
  EXPECT_TRUE(ShownWith(window_, 1.f, [&green](float, const test::ShownPixels& shown) {
    ::testing::AssertionResult blue = SameColour(green, shown.At(210, 140));
    if (!blue) return blue << " where the blue control was";
    return SameColour(test::kRed, shown.At(70, 50)) << " in the red control";
  }));
}

// Pixels no part of the test editor has: its darkest colour is the grey background.
int NearBlackPixels(const test::ShownPixels& shown) {
  int count = 0;
  for (int y = 0; y < shown.Height(); ++y) {
    for (int x = 0; x < shown.Width(); ++x) {
      const Colour c = shown.At(x, y);
      count += c.red < 20 && c.green < 20 && c.blue < 20;
    }
  }
  return count;
}

// The whole test editor at scale: the window its size, each probe's colour at its scaled place,
// the editor's own background in its last pixels (nothing cut off) and nothing near-black.
::testing::AssertionResult WholeEditorAt(float scale, const test::ShownPixels& shown) {
  const auto pixels = [scale](float units) { return static_cast<int>(units * scale); };
  if (shown.Width() != pixels(test::kEditorWidth) || shown.Height() != pixels(test::kEditorHeight)) {
    return ::testing::AssertionFailure() << "the window is " << shown.Width() << " x " << shown.Height();
  }
  ::testing::AssertionResult probes = ProbesAt(scale, shown);
  if (!probes) return probes;
  const int right = shown.Width() - 1;
  const int bottom = shown.Height() - 1;
  for (const POINT corner : {POINT{right, bottom}, POINT{right, 0}, POINT{0, bottom}}) {
    ::testing::AssertionResult background = SameColour(test::kBackground, shown.At(corner.x, corner.y));
    if (!background) return background << " in the corner at (" << corner.x << ", " << corner.y << ")";
  }
  const int black = NearBlackPixels(shown);
  if (black != 0) return ::testing::AssertionFailure() << black << " pixels are near black";
  return ::testing::AssertionSuccess();
}

TEST_F(EditorFrames, AResizedEditorShowsAllOfItselfAtEachSize) {
  for (const float scale : {2.f, 1.f, 1.5f}) {
    SCOPED_TRACE(scale);
    host_.Gfx()->ResizeEditor(test::kEditorWidth, test::kEditorHeight, scale, false);
    ASSERT_TRUE(host_.WaitForTicks(2));
    EXPECT_TRUE(ShownWith(window_, scale, WholeEditorAt));
  }
}

// A host that repaints its window at once after sizing it (RedrawWindow with RDW_UPDATENOW and
// RDW_ALLCHILDREN), before any frame tick: that first paint shows the whole editor at its new
// zoom, not the strips the resize uncovered beside black or the old zoom's picture.
TEST_F(EditorFrames, TheFirstPaintAfterTheHostResizesShowsTheWholeEditorAtItsNewZoom) {
  for (const float scale : {2.f, 1.f, 1.5f}) {  // grows, shrinks, grows
    SCOPED_TRACE(scale);
    host_.Gfx()->ResizeEditor(test::kEditorWidth, test::kEditorHeight, scale, false);
    RedrawWindow(host_.Parent(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    test::ShownPixels shown;
    ASSERT_TRUE(shown.CaptureAsPainted(window_));
    EXPECT_TRUE(WholeEditorAt(scale, shown)) << "as the paint left it";
    // The frame ticks the resize dirtied come after this paint; the next step starts from them.
    ASSERT_TRUE(host_.WaitForTicks(2));
  }
}

}  // namespace
}  // namespace plugfw::gfx
