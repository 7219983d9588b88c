// The single-instance rule under Wine: the name taken by the first start alone and handed to a
// waiting start when its holder lets go of it or ends without doing so; the running instance's
// main window, which a quitting instance hides, told from its boxes; and what a start learns of
// the instance that holds the name. The other instance runs on a thread of its own here, since
// a mutex belongs to a thread.

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "app/main_window.h"
#include "app/single_instance.h"

namespace plugfw {
namespace {

constexpr const wchar_t* kName = L"HalcyraSingleInstanceTest";
// Far beyond anything the name's holder needs to let go once told to; reached only by a fault.
constexpr DWORD kHandOverLimitMs = 60000;
constexpr DWORD kShortWaitMs = 200;

// How the other instance gives up the name.
enum class Ending { kReleases, kEnds, kEndsWithoutLettingGo };

const char* Describe(Ending ending) {
  switch (ending) {
    case Ending::kReleases:
      return "it lets go of the name as it quits";
    case Ending::kEnds:
      return "it ends";
    case Ending::kEndsWithoutLettingGo:
      return "it ends holding the name, as a crashed process does";
  }
  return "";
}

// Another instance holding the name, on its own thread, until LetGo.
class OtherInstance {
 public:
  explicit OtherInstance(Ending ending)
      : ready_(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
        letGo_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    thread_ = std::thread([this, ending] { Run(ending); });
    WaitForSingleObject(ready_, INFINITE);
  }
  ~OtherInstance() {
    LetGo();
    if (abandoned_ != nullptr) CloseHandle(abandoned_);
    CloseHandle(letGo_);
    CloseHandle(ready_);
  }
  OtherInstance(const OtherInstance&) = delete;
  OtherInstance& operator=(const OtherInstance&) = delete;

  bool WasFirst() const { return first_; }

  // Returns once it has let go.
  void LetGo() {
    if (!thread_.joinable()) return;
    SetEvent(letGo_);
    thread_.join();
  }

 private:
  void Run(Ending ending) {
    if (ending == Ending::kEndsWithoutLettingGo) {
      // The handle outlives the thread, so the mutex stays with its owner gone.
      abandoned_ = CreateMutexW(nullptr, TRUE, kName);
      first_ = abandoned_ != nullptr && GetLastError() != ERROR_ALREADY_EXISTS;
      SetEvent(ready_);
      WaitForSingleObject(letGo_, INFINITE);
      return;
    }
    auto instance = std::make_unique<SingleInstance>(kName);
    first_ = instance->IsFirst();
    SetEvent(ready_);
    WaitForSingleObject(letGo_, INFINITE);
    if (ending == Ending::kReleases) {
      instance->Release();
      // Held on after letting go, as the quitting program still unloads its libraries.
      Sleep(kShortWaitMs);
    }
  }

  HANDLE ready_;
  HANDLE letGo_;
  HANDLE abandoned_ = nullptr;
  bool first_ = false;
  std::thread thread_;
};

TEST(SingleInstance, OneMutexTellsTheSecondStartAndIsGoneWithTheFirst) {
  {
    SingleInstance first(kName);
    EXPECT_TRUE(first.IsFirst());
    SingleInstance second(kName);
    EXPECT_FALSE(second.IsFirst());
  }
  SingleInstance again(kName);
  EXPECT_TRUE(again.IsFirst());
}

TEST(SingleInstance, AWaitingStartIsHandedTheNameHoweverTheOtherInstanceGivesItUp) {
  for (Ending ending : {Ending::kReleases, Ending::kEnds, Ending::kEndsWithoutLettingGo}) {
    SCOPED_TRACE(Describe(ending));
    OtherInstance other(ending);
    ASSERT_TRUE(other.WasFirst());
    SingleInstance start(kName);
    EXPECT_FALSE(start.IsFirst());
    EXPECT_FALSE(start.WaitForName(kShortWaitMs)) << "handed a name that is still held";
    EXPECT_FALSE(start.IsFirst());

    other.LetGo();
    EXPECT_TRUE(start.WaitForName(kHandOverLimitMs));
    EXPECT_TRUE(start.IsFirst());
    // Held now: a later start on another thread finds it taken.
    bool laterFirst = true;
    std::thread([&] { laterFirst = SingleInstance(kName).IsFirst(); }).join();
    EXPECT_FALSE(laterFirst);
  }
}

HWND MakeDialogClassWindow(DWORD style, HMENU menu = nullptr) {
  return CreateWindowExW(0, L"#32770", kMainWindowTitle, style, 0, 0, 300, 200, nullptr, menu,
                         GetModuleHandleW(nullptr), nullptr);
}

HMENU MakeMenu() {
  HMENU menu = CreateMenu();
  AppendMenuW(menu, MF_STRING, 1, L"&File");
  return menu;
}

TEST(SingleInstance, TheRunningMainWindowIsTheShownTitledDialogWithAMenuAndComesForward) {
  HWND box = MakeDialogClassWindow(WS_POPUP | WS_CAPTION | WS_VISIBLE);
  EXPECT_EQ(FindMainWindowOfRunningInstance(kMainWindowTitle), nullptr);  // a message box, say
  HWND main = MakeDialogClassWindow(WS_OVERLAPPEDWINDOW, MakeMenu());
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(FindMainWindowOfRunningInstance(kMainWindowTitle), nullptr)
      << "a hidden window, as a quitting instance leaves";
  ShowWindow(main, SW_MINIMIZE);
  EXPECT_EQ(FindMainWindowOfRunningInstance(kMainWindowTitle), main);
  EXPECT_TRUE(BringToFront(FindMainWindowOfRunningInstance(kMainWindowTitle)));
  EXPECT_FALSE(IsIconic(main));
  EXPECT_FALSE(BringToFront(nullptr));
  DestroyWindow(main);
  DestroyWindow(box);
}

// What a start learns of the instance holding the name: one running shows its main window; one
// quitting has hidden it and lets go of the name as it ends; one hung does neither.
struct AwaitCase {
  const char* instance;
  bool windowShown;
  bool letsGo;
  DWORD limitMs;
  bool windowFound;
  bool ended;
};

TEST(SingleInstance, AStartBringsARunningInstanceForwardWaitsForAQuittingOneAndGivesUpOnAHungOne) {
  const AwaitCase cases[] = {
      {"running", true, false, kHandOverLimitMs, true, false},
      {"quitting", false, true, kHandOverLimitMs, false, true},
      {"hung", false, false, kShortWaitMs, false, false},
  };
  for (const AwaitCase& c : cases) {
    SCOPED_TRACE(c.instance);
    OtherInstance other(Ending::kReleases);
    HWND main = MakeDialogClassWindow(WS_OVERLAPPEDWINDOW | (c.windowShown ? WS_VISIBLE : 0), MakeMenu());
    SingleInstance start(kName);
    std::thread ending([&] {
      if (!c.letsGo) return;
      Sleep(kShortWaitMs);
      other.LetGo();
    });
    const RunningInstance running = AwaitRunningInstance(start, kMainWindowTitle, c.limitMs);
    ending.join();
    EXPECT_EQ(running.window, c.windowFound ? main : nullptr);
    EXPECT_EQ(running.ended, c.ended);
    EXPECT_EQ(start.IsFirst(), c.ended);
    DestroyWindow(main);
  }
}

}  // namespace
}  // namespace plugfw
