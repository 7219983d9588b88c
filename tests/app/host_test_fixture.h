#pragma once
// The standalone host's tests start from here: a host over fake devices (two outputs, three
// inputs, one of them mono), started as the program starts it; each case ends with no host.

#include <gtest/gtest.h>

#include <memory>

#include "app/standalone_host.h"
#include "tests/app/fake_host_environment.h"

namespace plugfw {

inline AudioDeviceInfo Device(const char* name, int32_t inputs, int32_t outputs, bool defaultIn = false,
                              bool defaultOut = false) {
  AudioDeviceInfo info;
  info.name = name;
  info.inputChannels = inputs;
  info.outputChannels = outputs;
  info.isDefaultInput = defaultIn;
  info.isDefaultOutput = defaultOut;
  info.sampleRates = {44100, 48000};
  return info;
}

class HostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    state.audio.devices = {Device("Primary Sound Driver", 0, 2, false, true), Device("Speakers", 0, 2),
                           Device("Primary Sound Capture Driver", 2, 0, true, false),
                           Device("Capture: Line In", 2, 0), Device("Mono Mic", 1, 0)};
  }
  void TearDown() override { StandaloneHost::Destroy(); }

  StandaloneHost& Start(bool noIo = false) {
    host = StandaloneHost::Create(std::make_unique<test::FakeHostEnvironment>(state));
    EXPECT_NE(host, nullptr);
    host->SetNoIo(noIo);
    EXPECT_TRUE(host->Init());
    return *host;
  }

  test::FakeEnvironmentState state;
  StandaloneHost* host = nullptr;
};

}  // namespace plugfw
