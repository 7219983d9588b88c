#pragma once
// One running program at a time: a named mutex that the running instance owns from its start
// until its devices are closed. It is created and taken with one call
// (no gap between asking and taking), and a later start waits on it: the running instance's
// release, or its end, hands it over at once. Also the lookup of the running instance's main
// window to bring it forward. Windows-only header.

#include <windows.h>

namespace plugfw {

class SingleInstance {
 public:
  // UI thread, at start-up. Creates the mutex owned, or opens the one another instance owns.
  explicit SingleInstance(const wchar_t* name);
  // The thread that made it. Lets go of the name when still held.
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // Whether this start runs as the one instance: it had the name first, or was handed it by
  // WaitForName.
  bool IsFirst() const { return first_; }

  // UI thread. Waits up to limitMs for the instance holding the name to let go of it or to end;
  // true when it did, and this instance holds the name from then on.
  bool WaitForName(DWORD limitMs);

  // The thread that made it. Lets go of the name, for a start that waits for it.
  void Release();

 private:
  HANDLE mutex_ = nullptr;
  bool owned_ = false;
  bool first_ = false;
};

// UI thread. The running instance's main window: a shown top-level dialog with a menu and this
// title (its message boxes share the title but have no menu; a quitting instance hides its window
// before it ends). Null when there is none.
HWND FindMainWindowOfRunningInstance(const wchar_t* title);

// What a start that found the name held learnt of the instance holding it.
struct RunningInstance {
  HWND window = nullptr;  // its main window, shown: it runs
  bool ended = false;     // it let go of the name, so this start now holds it
};

// UI thread. Watches the instance holding the name for up to limitMs: until its main window shows
// (an instance that has just started reads its settings and opens its devices before its window
// exists) or until it lets go of the name (one that is quitting hides its window first). Neither
// in time leaves both fields empty.
RunningInstance AwaitRunningInstance(SingleInstance& instance, const wchar_t* title, DWORD limitMs);

// UI thread. Restores the window when minimised and brings it to the foreground; false without a window.
bool BringToFront(HWND window);

}  // namespace plugfw
