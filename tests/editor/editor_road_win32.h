#pragma once
// HALCYRA's editor on the road the test program runs on (see windows_road_win32.h): the plug-in
// makes its editor's graphics as the program and the module make them, and on the road Windows
// takes each editor window is put on that road before it opens. Windows-only header, UI thread.

#include <memory>

#include "editor/editor_graphics.h"
#include "effect/halcyra.h"
#include "graphics/platform/gfx_win_win32.h"
#include "tests/graphics/platform/windows_road_win32.h"

namespace halcyra_test {

// UI thread, before the plug-in's editor opens.
inline void OpenEditorsOnTestedRoad(halcyra::Halcyra& plugin) {
  if (!plugfw::gfx::test::OnWindowsRoad()) return;
  plugin.SetMakeGraphicsFunction([&plugin]() -> std::unique_ptr<plugfw::gfx::IGfx> {
    std::unique_ptr<plugfw::gfx::IGfx> gfx =
        halcyra::MakeEditorGraphics(plugin, halcyra::Halcyra::kEditorWidth, halcyra::Halcyra::kEditorHeight);
    if (auto* window = dynamic_cast<plugfw::gfx::IGfxWin*>(gfx.get())) window->TakeWindowsRoad();
    return gfx;
  });
}

}  // namespace halcyra_test
