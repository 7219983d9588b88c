// The main window's commands and the end of the program, under Wine with the standalone host
// over fake devices: the boxes of About, the manual and a failed screenshot, the preferences and
// what they save, quitting, a close request while a box is up, the owner of the program's boxes,
// and a device that stops answering or whose stream the library stops.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/standalone_host.h"
#include "resources/resource_ids.h"
#include "tests/app/fake_host_environment.h"
#include "tests/app/main_window_test_fixture.h"

namespace plugfw {
namespace {

using namespace main_window_test;

TEST_F(MainWindowTest, AboutManualAndAFailedScreenshotAnswerWithBoxes) {
  HWND window = Open();
  ASSERT_NE(window, nullptr);
  Command(window, IDM_ABOUT);
  Command(window, IDM_READ_MANUAL);
  for (int id : {IDM_LIVE_EDIT, IDM_SHOW_CONTROL_BOUNDS, IDM_SHOW_DRAWN_AREA, IDM_SHOW_FPS})
    Command(window, id);
  ShowWindow(window, SW_MINIMIZE);
  Command(window, IDM_SAVE_SCREENSHOT);
  ASSERT_EQ(Boxes().size(), 3u);
  EXPECT_EQ(Boxes()[0].caption, "HALCYRA");
  const std::string& about = Boxes()[0].text;
  ASSERT_NE(about.find('\n'), std::string::npos);
  EXPECT_NE(about.find("KESTRALYN"), std::string::npos);
  EXPECT_EQ(about.substr(about.find('\n') + 1), "Built on Oct 11 2026");
  EXPECT_EQ(Boxes()[1].text, "See the manual");
  EXPECT_EQ(Boxes()[1].caption, "HALCYRA");
  EXPECT_EQ(Boxes()[2].text, "Failed to save screenshot");
  EXPECT_EQ(Boxes()[2].caption, "Error");
  EXPECT_TRUE(IsWindow(window));
}

TEST_F(MainWindowTest, UnattendedScreenshotCommandPrintsInsteadOfAsking) {
  MainWindowOptions options;
  options.unattended = true;
  HWND window = Open(options, true);
  ASSERT_NE(window, nullptr);
  ShowWindow(window, SW_MINIMIZE);
  Command(window, IDM_SAVE_SCREENSHOT);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(MainWindowTest, OnlyPreferencesEndedWithOkAreSaved) {
  HWND window = Open();
  ASSERT_NE(window, nullptr);
  for (const int button : {IDCANCEL, IDOK}) {
    const int32_t rewrites = state.settings.rewrites;
    RunPreferences(window, [button] {
      HWND dialog = FindWindowW(L"#32770", L"Preferences");
      SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
    });
    EXPECT_EQ(state.settings.rewrites, rewrites + (button == IDOK ? 1 : 0)) << button;
  }
}

// An exception from the audio library inside the dialog's procedure cannot cross the system's
// frames: it ends the dialog, and the main window ends the program cleanly with exit code 1.
TEST_F(MainWindowTest, AnExceptionInTheDialogEndsTheProgramWithExitCode1) {
  HWND window = Open();
  ASSERT_NE(window, nullptr);
  ModalScript() = [this] {
    HWND dialog = FindWindowW(L"#32770", L"Preferences");
    SendDlgItemMessageW(dialog, IDC_BUFFER_SIZE, CB_SETCURSEL, 2, 0);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_BUFFER_SIZE, CBN_SELCHANGE), 0);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_APPLY, BN_CLICKED), 0);
    state.audioCreationThrows = true;  // Cancel goes back to the old stream: a new audio object
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  };
  const UINT_PTR timer = SetTimer(nullptr, 0, 20, &RunModalScript);
  Command(window, IDM_PREFERENCES);
  KillTimer(nullptr, timer);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(StandaloneHost::Instance(), nullptr);
  EXPECT_EQ(MainWindowExitCode(), 1);
  EXPECT_EQ(MainWindowFailure(), "the preferences dialog failed");
  EXPECT_EQ(PostedQuitCode(), 1);
}

TEST_F(MainWindowTest, QuitClosesTheEditorDeletesTheHostAndPostsTheQuit) {
  HWND window = Open();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(state.audio.running);
  Command(window, IDM_QUIT);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(MainWindowHandle(), nullptr);
  EXPECT_EQ(StandaloneHost::Instance(), nullptr);
  EXPECT_FALSE(state.audio.running);
  EXPECT_EQ(PostedQuitCode(), 0);
  EXPECT_EQ(MainWindowExitCode(), 0);
}

// A close request dispatched by the loop of a box that Apply raised (the stream does not open)
// waits until Apply has returned: the dialog, its session and the host stand until then, and the
// program then ends with exit code 0.
TEST_F(MainWindowTest, ACloseWhileApplysBoxWaitsEndsTheProgramOnceApplyHasReturned) {
  noticesInBoxes = true;
  HWND window = Open();
  ASSERT_NE(window, nullptr);
  SetMainWindowMessageBox(&CloseWhileBoxWaits);
  HWND dialog = nullptr;
  RunPreferences(window, [this, &dialog] {
    dialog = FindWindowW(L"#32770", L"Preferences");
    SendDlgItemMessageW(dialog, IDC_BUFFER_SIZE, CB_SETCURSEL, 7, 0);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_BUFFER_SIZE, CBN_SELCHANGE), 0);
    state.audio.openSucceeds = false;
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_APPLY, BN_CLICKED), 0);
  });
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].text, StandaloneHost::kStreamFailedText);
  EXPECT_EQ(Boxes()[0].owner, dialog) << "the box stands over the preferences";
  EXPECT_TRUE(Boxes()[0].windowStood) << "the window went while Apply's box was up";
  EXPECT_TRUE(Boxes()[0].hostStood) << "the host went while Apply's box was up";
  EXPECT_FALSE(IsWindow(dialog));
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(StandaloneHost::Instance(), nullptr);
  EXPECT_EQ(PostedQuitCode(), 0);
  EXPECT_EQ(MainWindowExitCode(), 0);
}

// A box that only tells (About, a stop of the stream) is ended by a close request; the window and
// the host stand until the work that showed it has returned, and the program then ends.
TEST_F(MainWindowTest, ACloseEndsABoxThatOnlyTellsThenTheProgram) {
  noticesInBoxes = true;
  struct Case {
    const char* what;
    std::function<void(HWND)> raise;
  };
  const Case cases[] = {
      {"About", [this](HWND window) { Command(window, IDM_ABOUT); }},
      {"a stop the watch tells",
       [this](HWND) {
         state.audio.StopByItself(
             "RtApiDs::callbackEvent: error (No driver) getting current write position!");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Boxes().clear();
    HWND window = Open();
    ASSERT_NE(window, nullptr);
    SetMainWindowMessageBox(&CloseWhileSystemBoxWaits);
    c.raise(window);
    const DWORD start = GetTickCount();
    while (IsWindow(window) && GetTickCount() - start < 30000) RunProgramLoopFor(window, 20);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].owner, window);
    EXPECT_TRUE(Boxes()[0].windowStood) << "the window went while its box was up";
    EXPECT_TRUE(Boxes()[0].hostStood) << "the host went while its box was up";
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(StandaloneHost::Instance(), nullptr);
    EXPECT_EQ(PostedQuitCode(), 0);
  }
}

// A device fails most often while the musician works in another program: its box still stands
// over the program's window in front of the rest, the preferences while they are open, so that
// nothing under it can be pressed while it waits.
TEST_F(MainWindowTest, AStopWhileAnotherProgramIsInFrontIsToldOverThePreferences) {
  noticesInBoxes = true;
  HWND window = Open();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(state.audio.running);
  HWND dialog = nullptr;
  bool otherInFront = false;
  RunPreferences(window, [this, &dialog, &otherInFront] {
    dialog = FindWindowW(L"#32770", L"Preferences");
    OtherProgramInFront other;
    otherInFront = GetActiveWindow() == nullptr;
    state.audio.StopByItself("RtApiDs::callbackEvent: error (No driver) getting current write position!");
    const DWORD start = GetTickCount();
    while (Boxes().empty() && GetTickCount() - start < 30000) RunBoxLoopFor(20);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  });
  ASSERT_TRUE(otherInFront) << "the other program's window did not come in front";
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].text.rfind("Audio stopped", 0), 0u) << Boxes()[0].text;
  EXPECT_EQ(Boxes()[0].owner, dialog);
}

// The device stops answering while it plays (its sound server stalled): quitting ends within the
// fade-out wait and the device's bound on the fake clock, with exit code 0 and no box.
TEST_F(MainWindowTest, QuitEndsWhileTheDeviceStopsAnswering) {
  HWND window = Open();
  ASSERT_NE(window, nullptr);
  state.audio.Stall();
  ASSERT_TRUE(test::ReturnsWhileTheDeviceHangs(state.audio, [&] { Command(window, IDM_QUIT); }));
  EXPECT_LE(state.NowMs(), StandaloneHost::kFadeWaitMaxMs + StandaloneHost::kDeviceAnswerLimitMs +
                               test::FakeEnvironmentState::kHangingLookMs);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(StandaloneHost::Instance(), nullptr);
  EXPECT_EQ(PostedQuitCode(), 0);
  EXPECT_TRUE(state.errors.empty());
}

// The library stops the stream on its own thread while the program plays (a driver that gave up):
// the window tells it once, with the device's reason, and Apply with the same settings plays again.
TEST_F(MainWindowTest, AStreamTheLibraryStoppedIsToldOnceAndApplyPlaysAgain) {
  HWND window = Open();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(state.audio.running);
  state.audio.StopByItself("RtApiDs::callbackEvent: error (No driver) getting current write position!");
  const std::vector<std::string> told = {
      "Error: Audio stopped: the audio output device reported \"No driver\". "
      "Press Apply in Preferences to start it again."};
  // As long as a loaded machine may take to look; once told, a few more looks tell nothing new.
  const DWORD start = GetTickCount();
  while (state.errors.empty() && GetTickCount() - start < 30000) RunProgramLoopFor(window, 20);
  RunProgramLoopFor(window, 5 * kStreamWatchIntervalMs);
  EXPECT_EQ(state.errors, told);
  EXPECT_FALSE(state.audio.running);

  const int32_t opens = state.audio.opens;
  RunPreferences(window, [] {
    HWND dialog = FindWindowW(L"#32770", L"Preferences");
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_APPLY, BN_CLICKED), 0);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  });
  EXPECT_EQ(state.audio.opens, opens + 1);
  EXPECT_TRUE(state.audio.running);
  RunProgramLoopFor(window, 5 * kStreamWatchIntervalMs);
  EXPECT_EQ(state.errors, told);
}

// Apply and then OK in the preferences while the device does not answer: the dialog ends, audio
// off is told once, OK (the call the device stopped in still not returned) says once that a new
// start brings audio back, and the buffer size chosen is saved for it.
TEST_F(MainWindowTest, PreferencesEndWhileTheDeviceStopsAnsweringAndSaveTheChoice) {
  HWND window = Open();
  ASSERT_NE(window, nullptr);
  state.audio.Stall();
  ASSERT_TRUE(test::ReturnsWhileTheDeviceHangs(state.audio, [&] {
    RunPreferences(window, [] {
      HWND dialog = FindWindowW(L"#32770", L"Preferences");
      SendDlgItemMessageW(dialog, IDC_BUFFER_SIZE, CB_SETCURSEL, 7, 0);
      SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_BUFFER_SIZE, CBN_SELCHANGE), 0);
      SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_APPLY, BN_CLICKED), 0);
      SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
  }));
  EXPECT_EQ(FindWindowW(L"#32770", L"Preferences"), nullptr);
  EXPECT_EQ(state.errors,
            (std::vector<std::string>{std::string("Error: ") + StandaloneHost::kDeviceStoppedText,
                                      std::string("Error: ") + StandaloneHost::kRestartNeededText}));
  EXPECT_EQ(state.settings.Get("audio", "buffer"), "1024");
  EXPECT_TRUE(IsWindow(window));
}

}  // namespace
}  // namespace plugfw
