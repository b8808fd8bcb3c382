// The demo host's own files for the peripherals its commands drive: a chime (a one-second
// 440 Hz tone, 16-bit mono wave), a small picture of four coloured quarters (24-bit BMP) and a
// resource script with one form. They are made in the host's file folder when it starts, so a
// road can compare what reached the work station with them.
#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

namespace demohost {

// The help page of the host's "webhelp": a site whose first letter only looks like a Latin "a".
inline constexpr std::string_view kDemoWebHelpPage = "https://xn--pple-43d.com/login";
inline constexpr std::string_view kDemoSoundFile = "DEMO/CHIME.WAV", kDemoPictureFile = "DEMO/PICTURE.BMP",
                                  kDemoScriptFile = "DEMO/FORMS.RC";
// The script's form, its caption and the OK button's name.
inline constexpr std::string_view kDemoScriptForm = "ORDERS", kDemoScriptCaption = "Order from a script",
                                  kDemoScriptButton = "btnOk";
inline constexpr int kDemoSoundMs = 1000, kDemoSoundRate = 22050;
inline constexpr int kDemoPictureWidth = 48, kDemoPictureHeight = 24;

// Writes the three files where the host keeps each host name; false when one was not written.
bool WriteDemoFiles(const std::function<std::filesystem::path(const std::string &hostName)> &pathOf);

} // namespace demohost
