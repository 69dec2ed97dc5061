#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Settings.h"

// The user's settings as an INI file through QSettings, in the XDG config
// folder: $XDG_CONFIG_HOME/quillmere/quillmere.conf, by default
// ~/.config/quillmere/quillmere.conf.
//
// A file that is no regular file, cannot be read, is larger than
// kMostSettingsBytes, is no INI file or holds a value of the wrong kind is
// ignored and kept as it is: one line through warn, then nothing is read from
// it or written to it in this run. A write that fails says so once.
namespace qm::qt {

inline constexpr long long kMostSettingsBytes = 64 * 1024;

std::string UserSettingsPath();
std::shared_ptr<ISettings> MakeUserSettings(std::function<void(const std::string&)> warn);

}  // namespace qm::qt
