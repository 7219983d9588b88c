/*
 * Indexes a probed device list by direction and by default, finds devices by their display name,
 * and moves stored channel pairs that a device cannot carry. Take rebuilds every derived list from
 * the vector it is given, whose indices are the device ids.
 */
#include "app/audio_device_list.h"

#include <algorithm>
#include <utility>

#include "app/device_names.h"
#include "app/device_settings.h"

namespace plugfw {

namespace {

constexpr int32_t kFirstOfPair = 1;
constexpr int32_t kSecondOfPair = 2;

}  // namespace

void AudioDeviceList::Take(std::vector<AudioDeviceInfo> devices) {
  devices_ = std::move(devices);
  inputIds_.clear();
  outputIds_.clear();
  defaultInput_ = DefaultDevice{};
  defaultOutput_ = DefaultDevice{};
  // Ids are vector indices, so Info treats any id past the end as unknown.
  for (AudioDeviceId id = 0; id < devices_.size(); ++id) {
    const AudioDeviceInfo& info = devices_[id];
    if (info.inputChannels > 0) inputIds_.push_back(id);
    if (info.outputChannels > 0) outputIds_.push_back(id);
    // A default with no channels in its direction is skipped. If the library marks several devices
    // as default, the first one wins.
    if (info.isDefaultInput && info.inputChannels > 0 && !defaultInput_.found) defaultInput_ = {id, true};
    if (info.isDefaultOutput && info.outputChannels > 0 && !defaultOutput_.found) defaultOutput_ = {id, true};
  }
}

const AudioDeviceInfo* AudioDeviceList::Info(AudioDeviceId id) const {
  return id < devices_.size() ? &devices_[id] : nullptr;
}

std::string AudioDeviceList::Name(AudioDeviceId id) const {
  const AudioDeviceInfo* info = Info(id);
  return info == nullptr ? std::string() : AudioDeviceDisplayName(info->name);
}

bool AudioDeviceList::Find(const char* name, bool input, AudioDeviceId& id) const {
  for (AudioDeviceId candidate : input ? inputIds_ : outputIds_) {
    if (AudioDeviceNameMatches(Name(candidate), name)) {
      id = candidate;
      return true;
    }
  }
  return false;
}

StreamChannels ChosenChannels(int32_t firstOfPair, int32_t wanted, const int32_t* deviceChannels) {
  StreamChannels channels;
  // Settings count channels from 1 and the stream counts from 0. Example: firstOfPair 3 with
  // wanted 2 on a 4-channel device gives first 2 and count min(2, 4-2)=2. On a 2-channel device
  // the count is 0.
  channels.first = std::max(firstOfPair, 1) - 1;
  const int32_t available = deviceChannels != nullptr ? *deviceChannels - channels.first : wanted;
  channels.count = std::max(0, std::min(wanted, available));
  return channels;
}

std::string FitPair(const char* direction, const char* device, int32_t deviceChannels, int32_t& first,
                    int32_t& second) {
  // A device with no channels in this direction leaves the pair unchanged and nothing is said.
  if (deviceChannels <= 0 || DeviceCarriesPair(deviceChannels, first, second)) return std::string();
  std::string told = std::string(direction) + " channels " + std::to_string(first) + " and " +
                     std::to_string(second) + " of the settings are not on " + device +
                     ": its first channels are used instead.";
  first = kFirstOfPair;
  second = kSecondOfPair;
  return told;
}

}  // namespace plugfw
