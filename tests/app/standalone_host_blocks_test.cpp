// The standalone host's stream, buffer by buffer, from a fake device: every buffer the device
// hands over comes back processed, in order, none dropped or written as silence - for buffer sizes
// that do and do not divide into the plug-in's blocks, for a buffer whose stream time has run on
// ahead (all a late callback shows the host), and for one that carries the underflow status. With
// the effect bypassed, the output is the input itself, so each output frame shows which input
// frame it came from.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "app/standalone_host.h"
#include "effect/halcyra.h"
#include "effect/param_table.h"
#include "tests/app/fake_host_environment.h"

namespace plugfw {
namespace {

using test::FakeDevice;
using test::FakeEnvironmentState;
using test::FakeHostEnvironment;

constexpr int32_t kRate = 48000;
// Well past the stream's one-buffer fade-in and the bypass's smoothing.
constexpr uint32_t kSettleFrames = 8192;

// Each input frame's value names it: frame n of the stream is kBase + n * kStep on the left and
// its negative on the right, never zero and never repeated.
constexpr double kBase = 0.125;
constexpr double kStep = 1.0 / (1 << 20);
// Far below a step, far above the rounding of a bypassed path.
constexpr double kSameFrame = kStep / 8;

double FrameValue(uint64_t frame) { return kBase + static_cast<double>(frame) * kStep; }

// The device's side of the stream, called from the test's thread. The stream time it passes is
// the seconds since the stream started, as the audio library documents it, so a buffer that comes
// late (the device ran on before its thread was scheduled) has a time that jumped ahead; the
// library itself counts only the frames played, so that is the most the host could be shown. A
// buffer may carry the underflow status, as the library reports a ring that ran dry.
class FakeDeviceStream {
 public:
  explicit FakeDeviceStream(test::FakeAudioState& device) : device_(device) {}

  struct Buffer {
    uint32_t frames = 0;
    double lateSeconds = 0.0;
    bool underflow = false;
  };

  // Hands one buffer of the next input frames to the host; its output is appended to left and
  // right.
  bool Deliver(const Buffer& buffer) {
    std::lock_guard<std::mutex> lock(device_.callbackLock);
    if (!device_.running) return false;
    const int32_t inputs = device_.lastRequest.inputChannels;
    const int32_t outputs = device_.lastRequest.outputChannels;
    std::vector<double> input(static_cast<size_t>(buffer.frames) * inputs);
    for (uint32_t j = 0; j < buffer.frames; ++j) {
      const double value = FrameValue(nextFrame_ + j);
      for (int32_t c = 0; c < inputs; ++c) input[c * buffer.frames + j] = c == 0 ? value : -value;
    }
    // The device's output buffer holds whatever it played last until the host writes it.
    std::vector<double> output(static_cast<size_t>(buffer.frames) * outputs, 0.75);
    streamTime_ += buffer.lateSeconds;
    device_.callback(output.data(), input.empty() ? nullptr : input.data(), buffer.frames, streamTime_,
                     buffer.underflow, device_.userData);
    streamTime_ += static_cast<double>(buffer.frames) / kRate;
    for (uint32_t j = 0; j < buffer.frames; ++j) {
      left.push_back(output[j]);
      right.push_back(outputs > 1 ? output[buffer.frames + j] : -output[j]);
    }
    nextFrame_ += buffer.frames;
    return true;
  }

  std::vector<double> left, right;

 private:
  test::FakeAudioState& device_;
  uint64_t nextFrame_ = 0;
  double streamTime_ = 0.0;
};

// Where the output first leaves the input it should be, past the settling frames: the frame,
// what it held and which input frame that is; empty when every frame is its input's own.
std::string FirstBreak(const FakeDeviceStream& stream) {
  for (size_t n = kSettleFrames; n < stream.left.size(); ++n) {
    const double expected = FrameValue(n);
    if (std::fabs(stream.left[n] - expected) <= kSameFrame &&
        std::fabs(stream.right[n] + expected) <= kSameFrame)
      continue;
    std::ostringstream out;
    out << "output frame " << n << " holds " << stream.left[n] << " / " << stream.right[n] << " (input frame "
        << (stream.left[n] - kBase) / kStep << "), not input frame " << n;
    return out.str();
  }
  return {};
}

class HostBlocksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    state.audio.devices = {FakeDevice("Speakers", 0, 2, {kRate}, true),
                           FakeDevice("Line In", 2, 0, {kRate}, true)};
    state.settings.Set("audio", "sr", std::to_string(kRate));
  }
  void TearDown() override { StandaloneHost::Destroy(); }

  // The device may grant another buffer size than the one asked for (grantedFrames, 0: as asked).
  StandaloneHost& StartBypassed(uint32_t bufferFrames, uint32_t grantedFrames = 0) {
    state.settings.Set("audio", "buffer", std::to_string(bufferFrames));
    state.audio.grantFrames = grantedFrames;
    host = StandaloneHost::Create(std::make_unique<FakeHostEnvironment>(state));
    EXPECT_NE(host, nullptr);
    EXPECT_TRUE(host->Init());
    host->Plugin().GetParam(halcyra::kParamBypass)->Set(1.0);
    EXPECT_TRUE(host->ApplyAudioSettings());
    return *host;
  }

  FakeEnvironmentState state;
  StandaloneHost* host = nullptr;
};

struct StreamCase {
  const char* name;
  uint32_t bufferFrames;  // what the device grants for the 512 frames asked for
  // Every how many buffers one comes late (by lateSeconds) or with the underflow status.
  int32_t every;
  double lateSeconds;
  bool underflow;
};

const StreamCase kStreamCases[] = {
    {"steady buffers of four blocks", 2048, 0, 0.0, false},
    {"a buffer that does not divide into blocks", 1000, 0, 0.0, false},
    {"every third buffer two buffers late", 2048, 3, 2 * 2048.0 / kRate, false},
    {"every third buffer with the underflow status", 2048, 3, 0.0, true},
};

TEST_F(HostBlocksTest, EveryBufferComesBackProcessedInOrderWhateverTheDeviceReports) {
  for (const StreamCase& c : kStreamCases) {
    SCOPED_TRACE(c.name);
    StandaloneHost& h = StartBypassed(512, c.bufferFrames);
    ASSERT_EQ(h.BufferFrames(), c.bufferFrames);
    FakeDeviceStream stream(state.audio);
    uint64_t given = 0;
    for (int32_t b = 0; given < 4 * kSettleFrames; ++b) {
      FakeDeviceStream::Buffer buffer;
      buffer.frames = h.BufferFrames();
      if (c.every > 0 && b % c.every == c.every - 1) {
        buffer.lateSeconds = c.lateSeconds;
        buffer.underflow = c.underflow;
      }
      ASSERT_TRUE(stream.Deliver(buffer));
      given += buffer.frames;
    }
    EXPECT_EQ(h.FramesProcessed(), given);
    EXPECT_EQ(FirstBreak(stream), "");
    StandaloneHost::Destroy();
  }
}

// A stream opened again (new settings, the same device) starts over from its own first buffer:
// it fades in from silence again, nothing of the old stream's last buffer reappears and no buffer
// of the new one is lost.
TEST_F(HostBlocksTest, AReopenedStreamCarriesItsOwnBuffersFromTheFirst) {
  StandaloneHost& h = StartBypassed(2048);
  {
    FakeDeviceStream stream(state.audio);
    for (int32_t b = 0; b < 8; ++b) ASSERT_TRUE(stream.Deliver({2048, 0.0, false}));
  }
  h.CurrentSettings().bufferSize = 1024;
  ASSERT_TRUE(h.ApplyAudioSettings());
  ASSERT_EQ(h.BufferFrames(), 1024u);
  FakeDeviceStream stream(state.audio);
  for (int32_t b = 0; b < 32; ++b) ASSERT_TRUE(stream.Deliver({1024, 0.0, false}));
  EXPECT_EQ(h.FramesProcessed(), 32u * 1024u);
  // The first buffer is the fade-in from silence, of this stream's first frames.
  EXPECT_EQ(stream.left[0], 0.0);
  EXPECT_GT(stream.left[1023], 0.9 * FrameValue(1023));
  EXPECT_EQ(FirstBreak(stream), "");
}

}  // namespace
}  // namespace plugfw
