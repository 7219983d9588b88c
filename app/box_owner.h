#pragma once
// The owner of a box the program shows: the window the user works in, found among the calling
// thread's own windows rather than by which window is active, as no window of the program is
// active while another program is in front. A box owned by it stands over it and disables it,
// so nothing under a box can be pressed again while the box waits. Windows-only header.

#include <windows.h>

namespace plugfw {

// UI thread. The shown, enabled dialog deepest in the chain of owners that starts at root (a
// modal dialog over root, or a box over that one), else root. With a null root, the deepest such
// dialog of any of the thread's windows, else null.
HWND BoxOwner(HWND root);

}  // namespace plugfw
