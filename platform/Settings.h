#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

// What the window remembers for the user between runs, by name. Each
// platform keeps it in its own place (a file under the XDG config folder, the
// registry); a store it cannot read reads as empty and is left as it is.
namespace qm {

class ISettings {
  public:
    virtual ~ISettings() = default;
    // Nothing when the name is absent or its value is not a flag.
    virtual std::optional<bool> Flag(std::string_view name) const = 0;
    virtual std::optional<std::u16string> Text(std::string_view name) const = 0;
    // Stored at once.
    virtual void SetFlag(std::string_view name, bool value) = 0;
    virtual void SetText(std::string_view name, const std::u16string& value) = 0;
};

// Kept in memory only: for tests, and for a window given no store.
std::shared_ptr<ISettings> MakeMemorySettings();

// The names the window uses.
namespace setting {
inline constexpr std::string_view kShowRates = "ShowRates";
inline constexpr std::string_view kRatesInBits = "RatesInBits";
inline constexpr std::string_view kStartOnInterface = "StartOnInterface";
inline constexpr std::string_view kInterface = "Interface";
}  // namespace setting

}  // namespace qm
