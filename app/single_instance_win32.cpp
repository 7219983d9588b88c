#include "app/single_instance.h"

#include <algorithm>
#include <cwchar>

#include "app/message_loop.h"

namespace plugfw {

namespace {

constexpr int kTitleUnits = 64;
constexpr DWORD kWindowPollMs = 100;

struct WindowSearch {
  const wchar_t* title;
  HWND found;
};

BOOL CALLBACK MatchMainWindow(HWND window, LPARAM context) {
  auto* search = reinterpret_cast<WindowSearch*>(context);
  wchar_t title[kTitleUnits] = {};
  GetWindowTextW(window, title, kTitleUnits);
  if (!IsDialogWindow(window) || !IsWindowVisible(window) || GetMenu(window) == nullptr ||
      std::wcscmp(title, search->title) != 0) {
    return TRUE;
  }
  search->found = window;
  return FALSE;
}

}  // namespace

SingleInstance::SingleInstance(const wchar_t* name) {
  SetLastError(ERROR_SUCCESS);
  // Of an existing mutex the owner stays: only the one that creates it takes it.
  mutex_ = CreateMutexW(nullptr, TRUE, name);
  const DWORD error = GetLastError();
  owned_ = mutex_ != nullptr && error != ERROR_ALREADY_EXISTS;
  // A mutex of that name that this user may not open belongs to another instance just as well;
  // one that could not be made at all leaves nothing to hold, and the program runs.
  first_ = owned_ || (mutex_ == nullptr && error != ERROR_ACCESS_DENIED);
}

SingleInstance::~SingleInstance() {
  Release();
  if (mutex_ != nullptr) CloseHandle(mutex_);
}

bool SingleInstance::WaitForName(DWORD limitMs) {
  if (first_) return true;
  if (mutex_ == nullptr) {
    Sleep(limitMs);
    return false;
  }
  // Abandoned: the holder ended without letting go, a crash or a forced end; the name is ours
  // just the same.
  const DWORD result = WaitForSingleObject(mutex_, limitMs);
  owned_ = result == WAIT_OBJECT_0 || result == WAIT_ABANDONED;
  first_ = owned_;
  return first_;
}

void SingleInstance::Release() {
  if (!owned_) return;
  ReleaseMutex(mutex_);
  owned_ = false;
}

HWND FindMainWindowOfRunningInstance(const wchar_t* title) {
  WindowSearch search = {title, nullptr};
  EnumWindows(&MatchMainWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

RunningInstance AwaitRunningInstance(SingleInstance& instance, const wchar_t* title, DWORD limitMs) {
  const ULONGLONG start = GetTickCount64();
  for (;;) {
    if (HWND window = FindMainWindowOfRunningInstance(title)) return {window, false};
    const ULONGLONG waited = GetTickCount64() - start;
    if (waited >= limitMs) return {};
    const DWORD slice = static_cast<DWORD>(std::min<ULONGLONG>(kWindowPollMs, limitMs - waited));
    if (instance.WaitForName(slice)) return {nullptr, true};
  }
}

bool BringToFront(HWND window) {
  if (window == nullptr) return false;
  if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
  SetForegroundWindow(window);
  return true;
}

}  // namespace plugfw
