#pragma once
// The test host's editor side: a shown window of its own that views attach to, a plug-in frame
// that records the view's resize requests, the editor's child window and its pixels - as the
// editor prints them from its GL framebuffer, and as the X screen shows them to a person.
// UI thread (the test's main thread), like the views.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>

#include "pluginterfaces/base/smartpointer.h"
#include "pluginterfaces/gui/iplugview.h"
#include "tests/graphics/platform/shown_pixels_win32.h"
#include "tests/vst3/vst3_host.h"

namespace halcyra_test {

// The host's frame around a view and its window's sizing, by default as the VST3 SDK's own editor
// host behaves:
// - resizeView(view, size): null arguments or another view than the one shown answer
//   kInvalidArgument, a request while one is answered kResultFalse. It calls getSize; the same
//   size answers kResultTrue and nothing more. Otherwise it sizes its window's client area to the
//   size (its WM_SIZE handling runs nested), calls getSize again and, when that still differs,
//   onSize(size); kResultTrue.
// - WM_SIZE (the user, the system or its own resize): getSize, and onSize(client size) only when
//   the two differ.
// - WM_SIZING (the user dragging the border): checkSizeConstraint, whose rectangle it takes only
//   when the answer is not kResultTrue.
// Other hosts answer resizeView otherwise: kRefuses (kResultFalse), kLater (kResultTrue, and the
// window is sized later, by AnswerLate), kSmallerInside (the window sized to the request held
// within the screen, and onSize with that, from inside). kOwnSizeInside and kOwnSizeLater give
// their own fixed size (ownWidth x ownHeight, a docked panel) whatever is asked, with onSize even
// when the view has that size already: from inside, or from a message posted to the host window.
// What the view reports as its size inside the request shows whether the plug-in stored the
// size before asking.
class RecordingPlugFrame : public Steinberg::IPlugFrame {
 public:
  enum class Answer { kReference, kRefuses, kLater, kSmallerInside, kOwnSizeInside, kOwnSizeLater };

  tresult PLUGIN_API resizeView(Steinberg::IPlugView* view, Steinberg::ViewRect* newSize) override;
  tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
  uint32 PLUGIN_API addRef() override { return ++references; }
  uint32 PLUGIN_API release() override { return --references; }

  // The host window's WM_SIZE handling, with view the one the window shows (null: none).
  void OnHostWindowSized();
  // kLater: the request that waits is granted now, as WM_SIZE. False when none waits.
  bool AnswerLate();
  // kOwnSize…: the window sized to the host's own size, and onSize with it.
  void GiveOwnSize();

  int references = 1;
  int resizeRequests = 0;
  int nestedRequests = 0;  // requests that arrived while one was being answered
  Answer answer = Answer::kReference;
  Steinberg::IPlugView* view = nullptr;  // the view the host window shows and sizes
  long screenWidth = 1500;               // kSmallerInside: the largest client area it gives
  long screenHeight = 1000;
  long ownWidth = 1300;  // kOwnSize…: the only client area it gives
  long ownHeight = 900;
  Steinberg::ViewRect lastSize;
  Steinberg::ViewRect sizeSeenInside;  // the view's getSize when the request came

 private:
  bool inside_ = false;
  bool lateWaiting_ = false;
  Steinberg::ViewRect late_;
};

// The frame whose OnHostWindowSized the host window's WM_SIZE calls (null: none).
void SetHostWindowFrame(RecordingPlugFrame* frame);

// One shown top-level window for the whole test program (Wine without a window manager takes
// two seconds to take a shown window off the screen), sized for the editor at 1.5.
HWND HostWindow();
// The size the host window starts with.
inline constexpr long kHostWindowWidth = 1800;
inline constexpr long kHostWindowHeight = 1220;
// The first child window of the host window (the editor's), or null.
HWND EditorChildWindow();
// A window's or a view's size in pixels.
struct PixelSize {
  long width = 0;
  long height = 0;
  bool operator==(const PixelSize& other) const { return width == other.width && height == other.height; }
};
inline std::ostream& operator<<(std::ostream& out, const PixelSize& size) {
  return out << size.width << " x " << size.height;
}
PixelSize ClientSize(HWND window);
// The host window's client area made width x height, as the system or the host does.
void SizeHostWindow(long width, long height);
// The user drags the host window's border to width x height: WM_SIZING asks the view's
// checkSizeConstraint, then the window is sized.
void UserSizesHostWindow(Steinberg::IPlugView* view, long width, long height);

// The editor's pixels as it prints them (WM_PRINT copies its main framebuffer); rows top-down.
class PrintedEditor {
 public:
  // False when the window printed nothing but black.
  bool Print(HWND editor);
  // The colour at a client pixel; black outside the client area.
  uint8_t Red(int x, int y) const { return static_cast<uint8_t>(pixels_.At(x, y).red); }
  uint8_t Green(int x, int y) const { return static_cast<uint8_t>(pixels_.At(x, y).green); }
  uint8_t Blue(int x, int y) const { return static_cast<uint8_t>(pixels_.At(x, y).blue); }
  // Pixels of the area whose red is above the threshold: light text on the editor's dark ground.
  int LightPixels(int left, int top, int right, int bottom, int threshold = 180) const;

 private:
  plugfw::gfx::test::ShownPixels pixels_;
};

// Presses, drags and releases as the window procedure receives them, at client pixels.
void SendPress(HWND window, int x, int y);
void SendDrag(HWND window, int x, int y);
void SendRelease(HWND window, int x, int y);

// Waits, pumping messages, until the editor has printed its title (its first frames are drawn).
bool WaitUntilPainted(HWND editor, PrintedEditor& printed, DWORD timeoutMs = 8000);

// Where the editor fixture's plug-ins come from: by default the bundle's module, loaded as a host
// loads it. A test program that links the plug-in in instead names, before its tests run, the
// factory (a new reference each call) and what it does to each plug-in before the plug-in's views
// are created.
struct LinkedPlugin {
  Steinberg::IPluginFactory* (*factory)() = nullptr;
  void (*prepare)(PluginInstance& plugin) = nullptr;
};
void UseLinkedPlugin(const LinkedPlugin& linked);

// One plug-in from the module with a recording handler, and its editor view attached to the host
// window with a recording frame.
class ModuleEditorTest : public ::testing::Test {
 protected:
  static constexpr PixelSize kEditorSize = {1180, 800};

  void SetUp() override;
  void TearDown() override;

  // A new plug-in with the recording handler, as SetUp makes the fixture's own.
  std::unique_ptr<PluginInstance> NewPlugin();
  // A new view with the frame set, a content scale first when one is given; not attached.
  Steinberg::IPlugView* CreateView(float contentScale = 0.f);
  // Sizes the host window to the view's getSize and attaches the view, which the window then
  // shows; the editor's child window, or null.
  HWND Attach(Steinberg::IPlugView* view);
  // The view created, attached and painted; the editor's child window.
  HWND OpenEditor(float contentScale = 0.f);
  // Removes and releases a view; the fixture's own when none is given.
  void CloseView(Steinberg::IPlugView* view = nullptr);

  // The module's factory, loaded for the test, or the linked plug-in's; either outlives the plug-ins.
  std::unique_ptr<LoadedFactory> loaded_;
  Steinberg::IPtr<Steinberg::IPluginFactory> linked_;
  HostApplication host_;
  RecordingComponentHandler handler_;
  std::unique_ptr<PluginInstance> plugin_;
  RecordingPlugFrame frame_;
  Steinberg::IPlugView* view_ = nullptr;
  HWND editor_ = nullptr;
  PrintedEditor printed_;
};

}  // namespace halcyra_test
