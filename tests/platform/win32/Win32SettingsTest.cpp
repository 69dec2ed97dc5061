// The user's settings in the registry: what a restart reads back, and values
// that are not what the program wrote.
#include <windows.h>

#include <gtest/gtest.h>

#include "Win32Platform.h"

namespace {

namespace setting = qm::setting;

// Both ends delete the settings key of the user running the test, so a test starts with no values
// and leaves none, and whatever the key held before is lost.
class Win32SettingsTest : public ::testing::Test {
  protected:
    void SetUp() override { RegDeleteTreeW(HKEY_CURRENT_USER, qm::win::kSettingsKey); }
    void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, qm::win::kSettingsKey); }
};

TEST_F(Win32SettingsTest, LiveUnderTheUsersSoftwareKeyAndOutliveARestart) {
    {
        // The block ends the first object's life before the second is made, so what the second
        // returns has come from the registry.
        auto first = qm::win::MakeUserSettings();
        // An unset value reads as nullopt, which keeps it apart from a flag stored as false.
        EXPECT_EQ(first->Flag(setting::kShowRates), std::nullopt);
        EXPECT_EQ(first->Text(setting::kInterface), std::nullopt);
        first->SetFlag(setting::kShowRates, true);
        first->SetFlag(setting::kRatesInBits, false);
        first->SetFlag(setting::kStartOnInterface, true);
        first->SetText(setting::kInterface, u"Ethernet \u00c4");
    }
    // Starts at 7, so the 1 below must have come from the registry. Key and name are spelt out
    // here, so that a changed kSettingsKey or value name, which would lose settings already saved,
    // fails the test.
    DWORD value = 7, size = sizeof(value);
    ASSERT_EQ(RegGetValueW(HKEY_CURRENT_USER, L"Software\\Quillmere", L"ShowRates",
                           RRF_RT_REG_DWORD, nullptr, &value, &size),
              ERROR_SUCCESS);
    EXPECT_EQ(value, 1u);
    auto again = qm::win::MakeUserSettings();
    EXPECT_EQ(again->Flag(setting::kShowRates), true);
    EXPECT_EQ(again->Flag(setting::kRatesInBits), false);
    EXPECT_EQ(again->Flag(setting::kStartOnInterface), true);
    EXPECT_EQ(again->Text(setting::kInterface), u"Ethernet \u00c4");
}

TEST_F(Win32SettingsTest, AValueOfAnotherKindOrSizeReadsAsAbsent) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, qm::win::kSettingsKey, 0, nullptr, 0,
                              KEY_SET_VALUE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const wchar_t yes[] = L"yes";
    RegSetValueExW(key, L"ShowRates", 0, REG_SZ, reinterpret_cast<const BYTE*>(yes), sizeof(yes));
    // The right type but neither 0 nor 1, so it does not read as a flag.
    const DWORD two = 2;
    RegSetValueExW(key, L"RatesInBits", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&two),
                   sizeof(two));
    const DWORD number = 5;
    RegSetValueExW(key, L"Interface", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                   sizeof(number));
    // A text under a flag's name: 5001 characters with the terminator, so 10002 bytes where a
    // DWORD has four.
    std::wstring longName(5000, L'x');
    RegSetValueExW(key, L"StartOnInterface", 0, REG_SZ,
                   reinterpret_cast<const BYTE*>(longName.c_str()),
                   static_cast<DWORD>((longName.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    auto settings = qm::win::MakeUserSettings();
    EXPECT_EQ(settings->Flag(setting::kShowRates), std::nullopt);
    EXPECT_EQ(settings->Flag(setting::kRatesInBits), std::nullopt);
    EXPECT_EQ(settings->Flag(setting::kStartOnInterface), std::nullopt);
    EXPECT_EQ(settings->Text(setting::kInterface), std::nullopt);
}

}  // namespace
