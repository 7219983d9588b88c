// The screen capture the pixel tests judge by, beside the other programs that share the machine's
// temporary folder: test programs in other Wine prefixes, which have the same process ids as this
// one, and the files earlier runs of other users left there.

#include "tests/graphics/platform/x_screen_win32.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace plugfw::gfx::test {
namespace {

bool CapturedWholeScreen(XScreen& screen) {
  return screen.Capture() && screen.Width() == GetSystemMetrics(SM_CXSCREEN) &&
         screen.Height() == GetSystemMetrics(SM_CYSCREEN);
}

// A folder stands where a capture named only by its process id would write: what a file of
// another user is to this one, since it can be neither removed nor written.
TEST(XScreen, CapturesBesideWhatAnotherRunLeftUnderTheSameProcessId) {
  const std::wstring taken = L"Z:\\tmp\\halcyra-xwd-" + std::to_wstring(GetCurrentProcessId()) + L".xwd";
  ASSERT_TRUE(CreateDirectoryW(taken.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
  XScreen screen;
  EXPECT_TRUE(CapturedWholeScreen(screen));
  RemoveDirectoryW(taken.c_str());
}

}  // namespace
}  // namespace plugfw::gfx::test
