#pragma once
// AudioDeviceList: the devices the audio library listed, as the host offers them - by direction,
// with the default of each, found by the names the settings keep - and the fitting of the
// settings' channel pairs to a device. Portable; UI thread.

#include <string>
#include <vector>

#include "app/audio_device.h"

namespace plugfw {

class AudioDeviceList {
 public:
  struct DefaultDevice {
    AudioDeviceId id = 0;
    bool found = false;
  };

  // Takes what a probe found, indexed by device id (a device that could not be probed offers no
  // channels and is listed in neither direction).
  void Take(std::vector<AudioDeviceInfo> devices);

  // The name shown and saved; empty for an unknown id.
  std::string Name(AudioDeviceId id) const;
  // The first device of that direction whose name matches; false when none does.
  bool Find(const char* name, bool input, AudioDeviceId& id) const;
  const AudioDeviceInfo* Info(AudioDeviceId id) const;

  const std::vector<AudioDeviceInfo>& Devices() const { return devices_; }
  const std::vector<AudioDeviceId>& InputIds() const { return inputIds_; }
  const std::vector<AudioDeviceId>& OutputIds() const { return outputIds_; }
  const DefaultDevice& DefaultInput() const { return defaultInput_; }
  const DefaultDevice& DefaultOutput() const { return defaultOutput_; }

 private:
  std::vector<AudioDeviceInfo> devices_;  // indexed by id
  std::vector<AudioDeviceId> inputIds_;
  std::vector<AudioDeviceId> outputIds_;
  DefaultDevice defaultInput_;
  DefaultDevice defaultOutput_;
};

// The device channels one direction of the stream carries: from the chosen first channel of the
// pair, as many of the wanted channels as the device has from there (the second channel of a
// pair follows the first, as the preferences set it). Without the device's count the pair is
// taken as there. No channel at all (a pair past the device's last channel) leaves count 0.
struct StreamChannels {
  int32_t first = 0;  // counted from 0
  int32_t count = 0;
};
StreamChannels ChosenChannels(int32_t firstOfPair, int32_t wanted, const int32_t* deviceChannels);

// Moves a stored pair the device cannot carry (a file edited by hand, another device under the
// same name) to the device's first pair; the words for the user when it did, else nothing.
std::string FitPair(const char* direction, const char* device, int32_t deviceChannels, int32_t& first,
                    int32_t& second);

}  // namespace plugfw
