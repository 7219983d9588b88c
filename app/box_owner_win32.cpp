// The box owner: the deepest enabled dialog among the UI thread's top-level windows.

#include "app/box_owner.h"

#include <cwchar>

namespace plugfw {

namespace {

constexpr const wchar_t* kDialogClass = L"#32770";
constexpr int kClassNameChars = 16;

struct OwnerSearch {
  HWND root = nullptr;
  HWND found = nullptr;
  int foundDepth = -1;
};

bool IsShownEnabledDialog(HWND window) {
  wchar_t name[kClassNameChars] = {};
  GetClassNameW(window, name, kClassNameChars);
  return std::wcscmp(name, kDialogClass) == 0 && IsWindowVisible(window) && IsWindowEnabled(window);
}

// How many owners lie between window and root (0: window is root); -1 when root is not among
// them. A null root counts the whole chain.
int DepthAbove(HWND window, HWND root) {
  int depth = 0;
  for (HWND at = window; at != nullptr; at = GetWindow(at, GW_OWNER), ++depth) {
    if (at == root) return depth;
  }
  return root == nullptr ? depth : -1;
}

BOOL CALLBACK ConsiderWindow(HWND window, LPARAM search) {
  auto* state = reinterpret_cast<OwnerSearch*>(search);
  if (!IsShownEnabledDialog(window)) return TRUE;
  const int depth = DepthAbove(window, state->root);
  if (depth > state->foundDepth) {
    state->found = window;
    state->foundDepth = depth;
  }
  return TRUE;
}

}  // namespace

HWND BoxOwner(HWND root) {
  OwnerSearch search;
  search.root = root;
  EnumThreadWindows(GetCurrentThreadId(), &ConsiderWindow, reinterpret_cast<LPARAM>(&search));
  return search.found != nullptr ? search.found : root;
}

}  // namespace plugfw
