/*
 * Wraps a platform HostEnvironment and passes every call through to it, except ShowError, which
 * goes to the chosen sink instead. WithErrorSink builds the wrapper, taking ownership of the
 * platform object, and prints to standard error when no sink is given.
 */
#include "app/error_reporting_environment.h"

#include <cstdio>
#include <string>
#include <utility>

namespace plugfw {

namespace {

class ErrorReportingEnvironment : public HostEnvironment {
 public:
  ErrorReportingEnvironment(std::unique_ptr<HostEnvironment> platform, ErrorSink sink)
      : platform_(std::move(platform)), sink_(sink) {}

  std::unique_ptr<AudioDevice> CreateAudioDevice(AudioErrorCallback onError) override {
    return platform_->CreateAudioDevice(onError);
  }
  std::unique_ptr<MidiInput> CreateMidiInput(const char* clientName, uint32_t queueLimit,
                                             MidiErrorCallback onError, std::string& error) override {
    return platform_->CreateMidiInput(clientName, queueLimit, onError, error);
  }
  std::unique_ptr<MidiOutput> CreateMidiOutput(const char* clientName, MidiErrorCallback onError,
                                               std::string& error) override {
    return platform_->CreateMidiOutput(clientName, onError, error);
  }
  std::unique_ptr<SettingsStore> OpenSettings(std::string& path) override {
    return platform_->OpenSettings(path);
  }
  // The platform's own ShowError is never called, so the sink takes the place of its message
  // boxes.
  void ShowError(const char* text, const char* title) override { sink_(text, title); }
  void SleepMs(int32_t milliseconds) override { platform_->SleepMs(milliseconds); }
  int64_t NowMs() override { return platform_->NowMs(); }

 private:
  std::unique_ptr<HostEnvironment> platform_;
  ErrorSink sink_;
};

}  // namespace

void PrintErrorToStandardError(const char* text, const char* title) {
  // A null title or text prints as empty; a null title gives ": text".
  std::fprintf(stderr, "%s: %s\n", title != nullptr ? title : "", text != nullptr ? text : "");
  // Flushing makes the message appear even if the program ends right after it.
  std::fflush(stderr);
}

std::unique_ptr<HostEnvironment> WithErrorSink(std::unique_ptr<HostEnvironment> platform, ErrorSink sink) {
  // A null sink is swapped for printing, so sink_ is never null.
  return std::make_unique<ErrorReportingEnvironment>(std::move(platform),
                                                     sink != nullptr ? sink : &PrintErrorToStandardError);
}

}  // namespace plugfw
