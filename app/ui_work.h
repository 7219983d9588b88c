#pragma once
// UiWork: the program's own work on the UI thread that may run a modal loop before it returns - a
// host operation or a preferences choice that tells the user something in a box, or waits on the
// audio device. A box's loop dispatches every message of the thread, so a close request or a
// timer can arrive in the middle of such work. What must not run inside it (the end of the
// program, the stream watch) asks whether work is under way and, when it is, waits for its end.
// Portable; UI thread only.

#include <functional>

namespace plugfw {

class UiWork {
 public:
  // UI thread. Work is under way for the scope's life; scopes nest.
  class Scope {
   public:
    Scope();
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
  };

  // UI thread.
  static bool UnderWay();
  // UI thread. Runs action at once when no work is under way, else once the outermost scope has
  // ended (from that scope's end: the action should only post what is to happen next, as the
  // work's callers still run after it). A later action replaces one still waiting.
  static void AfterWork(std::function<void()> action);
};

}  // namespace plugfw
