// Beside an editor that cannot fill its parent - HALCYRA.exe's main window maximised, a host's
// docked panel - a person sees one surface: the parent continues the editor's backdrop gradient
// row by row across the editor's edge, from the gradient's first colour at the top to its last
// at the bottom. Read from the X screen, on a display of its own.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

#include "effect/halcyra.h"
#include "graphics/colour.h"
#include "tests/core/message_pump.h"
#include "tests/graphics/platform/shown_pixels_win32.h"

namespace halcyra::test {
namespace {

using plugfw::gfx::Colour;

// The client area of a main window maximised on a 1920 x 1080 display, below its title and menu.
constexpr int kParentWidth = 1920;
constexpr int kParentHeight = 1017;
// The editor fills its height at the zoom 1017 / 800; 420 pixels of the parent stay beside it.
constexpr int kEditorWidth = 1500;
constexpr int kEditorHeight = 1017;
// The backdrop's gradient: its first colour at the editor's top edge, its last at the bottom.
constexpr Colour kTopColour(255, 35, 35, 46);
constexpr Colour kBottomColour(255, 18, 25, 29);

bool Near(const Colour& a, const Colour& b, int tolerance = 3) {
  return std::abs(a.red - b.red) <= tolerance && std::abs(a.green - b.green) <= tolerance &&
         std::abs(a.blue - b.blue) <= tolerance;
}

std::ostream& operator<<(std::ostream& out, const Colour& c) {
  return out << "(" << c.red << ", " << c.green << ", " << c.blue << ")";
}

HWND Parent() {
  static const HWND parent = [] {
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    // White, so that any pixel nobody covers stands out.
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    windowClass.lpszClassName = L"HalcyraBackdropTestParent";
    RegisterClassW(&windowClass);
    HWND window =
        CreateWindowExW(0, windowClass.lpszClassName, L"HALCYRA backdrop test", WS_POPUP | WS_CLIPCHILDREN, 0,
                        0, kParentWidth, kParentHeight, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ShowWindow(window, SW_SHOWNOACTIVATE);
    return window;
  }();
  return parent;
}

// Rows from the title down to the footer, where the editor shows only its backdrop at its right
// edge: right of the panels and the rules, above the corner resizer.
constexpr int kRowsAtTheEdge[] = {4, 120, 300, 450, 650, 850, 980};

// What differs across the editor's right edge and from the gradient's named ends, as shown; empty
// when the two sides read as one surface.
std::string SeamsIn(const plugfw::gfx::test::ShownClientArea& shown) {
  std::ostringstream seams;
  for (const int y : kRowsAtTheEdge) {
    const Colour inside = shown.At(kEditorWidth - 3, y);
    const Colour beside = shown.At(kEditorWidth + 2, y);
    const Colour farSide = shown.At(kParentWidth - 3, y);
    if (!Near(inside, beside) || !Near(beside, farSide, 1)) {
      seams << " row " << y << ": editor " << inside << ", beside it " << beside << ", far side " << farSide
            << ";";
    }
  }
  const Colour top = shown.At(kEditorWidth + 2, 0);
  if (!Near(top, kTopColour)) seams << " top row beside the editor " << top << ";";
  const Colour bottom = shown.At(kEditorWidth + 2, kEditorHeight - 1);
  if (!Near(bottom, kBottomColour)) seams << " bottom row beside the editor " << bottom << ";";
  return seams.str();
}

TEST(BackdropBesideTheEditor, ContinuesTheEditorsGradientAcrossItsEdge) {
  std::unique_ptr<Halcyra> plugin = CreatePluginInstance({});
  ASSERT_NE(plugin, nullptr);
  auto* editor = static_cast<HWND>(plugin->OpenEditorWindow(Parent()));
  ASSERT_NE(editor, nullptr);
  // As the main window hands the editor its client area.
  plugin->HandleParentResize(kParentWidth, kParentHeight);
  RECT client = {};
  GetClientRect(editor, &client);
  ASSERT_EQ(client.right, kEditorWidth);
  ASSERT_EQ(client.bottom, kEditorHeight);

  // Frames are on their way for a while: judged once the picture has arrived.
  EXPECT_TRUE(plugfw::gfx::test::UntilShown([&]() -> ::testing::AssertionResult {
    plugfw::gfx::test::ShownClientArea shown;
    if (!shown.Capture(Parent(), editor)) return ::testing::AssertionFailure() << "nothing could be read";
    const std::string seams = SeamsIn(shown);
    if (seams.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "seams:" << seams;
  }));

  plugin->CloseEditorWindow();
  plugfw::test::DispatchPending();
}

}  // namespace
}  // namespace halcyra::test
