/*
 * Keeps settings as values of one registry key under the current user. Each call opens the key
 * anew and nothing is cached, so a read sees what the registry holds at that moment. Failed reads
 * come back as nullopt, and failed writes are silent.
 */
#include <windows.h>

#include <string>

#include "Win32Platform.h"

namespace qm::win {

namespace {

// Longer than any interface's name or description.
constexpr DWORD kMostTextChars = 1024;

// Widens char by char without decoding, so names must be ASCII.
std::wstring ValueName(std::string_view name) {
    return std::wstring(name.begin(), name.end());
}

class RegistrySettings final : public ISettings {
  public:
    std::optional<bool> Flag(std::string_view name) const override {
        DWORD value = 0, size = sizeof(value), type = 0;
        if (RegGetValueW(HKEY_CURRENT_USER, kSettingsKey, ValueName(name).c_str(), RRF_RT_REG_DWORD,
                         &type, &value, &size) != ERROR_SUCCESS)
            return std::nullopt;
        // A DWORD other than 0 or 1, such as 2, counts as absent rather than as true.
        if (value > 1) return std::nullopt;
        return value == 1;
    }

    std::optional<std::u16string> Text(std::string_view name) const override {
        // One more than the limit, for the terminator. A longer stored text makes the call fail
        // and so reads as absent.
        std::wstring text(kMostTextChars + 1, L'\0');
        DWORD size = static_cast<DWORD>(text.size() * sizeof(wchar_t));
        if (RegGetValueW(HKEY_CURRENT_USER, kSettingsKey, ValueName(name).c_str(), RRF_RT_REG_SZ,
                         nullptr, text.data(), &size) != ERROR_SUCCESS)
            return std::nullopt;
        // The size comes back in bytes and includes the terminator, which the loop below strips.
        text.resize(size / sizeof(wchar_t));
        while (!text.empty() && text.back() == L'\0') text.pop_back();
        return std::u16string(text.begin(), text.end());
    }

    void SetFlag(std::string_view name, bool value) override {
        const DWORD v = value ? 1 : 0;
        Store(name, REG_DWORD, &v, sizeof(v));
    }

    void SetText(std::string_view name, const std::u16string& value) override {
        const std::wstring text(value.begin(), value.end());
        // REG_SZ data is counted in bytes with its terminator: "eth0" takes (4 + 1) * 2 = 10.
        Store(name, REG_SZ, text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    }

  private:
    static void Store(std::string_view name, DWORD type, const void* data, DWORD size) {
        HKEY key = nullptr;
        // Creates the key if it does not exist yet, so the first write needs no setup.
        if (RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                            &key, nullptr) != ERROR_SUCCESS)
            return;
        RegSetValueExW(key, ValueName(name).c_str(), 0, type, static_cast<const BYTE*>(data), size);
        RegCloseKey(key);
    }
};

}  // namespace

std::shared_ptr<ISettings> MakeUserSettings() {
    return std::make_shared<RegistrySettings>();
}

}  // namespace qm::win
