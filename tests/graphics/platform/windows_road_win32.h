#pragma once
// The road Windows takes, for tests under Wine: the editor window's GL context on the window
// itself and frames shown with SwapBuffers. Under Wine nothing of it reaches the screen, so the
// tests read the window's framebuffer back instead. A test program runs its editors on that road
// when started with HALCYRA_TEST_WINDOWS_ROAD=1, and puts each editor window on it before it
// opens (IGfxWin::TakeWindowsRoad); the shipped program and module read no such variable.
// Windows-only header; it names no graphics class, so code of either kind of controls includes it.

#include <windows.h>

namespace plugfw::gfx::test {

// Read as the program starts: a test that sets the variable later, as a host's leftover
// environment, does not change the road the program chose.
inline const bool kStartedOnWindowsRoad = [] {
  wchar_t value[2] = {};
  return GetEnvironmentVariableW(L"HALCYRA_TEST_WINDOWS_ROAD", value, 2) == 1 && value[0] == L'1';
}();

// Any thread. True when this test program runs its editors on the road Windows takes.
inline bool OnWindowsRoad() { return kStartedOnWindowsRoad; }

// UI thread, editor open and drawing: false when the program runs on the road Windows takes but
// the editor window draws into the hidden child window ("PlugFwGL") of Wine's road.
inline bool OnTestedRoad(HWND editor) {
  return !OnWindowsRoad() || FindWindowExW(editor, nullptr, nullptr, L"PlugFwGL") == nullptr;
}

}  // namespace plugfw::gfx::test
