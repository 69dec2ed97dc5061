// The user's settings file: where it is, what a restart reads back, and that a
// file it cannot use is left alone with one line said.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "UserSettings.h"

namespace {

namespace fs = std::filesystem;
using qm::qt::MakeUserSettings;
namespace setting = qm::setting;

// Each test works in a new folder that XDG_CONFIG_HOME points to, so the settings opened there
// never meet the user's own. A test prepares the file, opens the settings and then compares three
// things: the values read, the lines said through the callback, and the raw bytes on disk, which
// are read past the settings object. TearDown removes the folder and unsets the variable.
std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class UserSettings : public ::testing::Test {
  public:
    void SetUp() override {
        // An array and not a pointer to the literal, because mkdtemp writes the name it made over
        // the X characters.
        char pattern[] = "/tmp/qm-settings-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        home = pattern;
        setenv("XDG_CONFIG_HOME", home.c_str(), 1);
        file = home / "quillmere" / "quillmere.conf";
    }
    void TearDown() override {
        std::error_code ignored;
        // Gives back the access that a test may have taken away. A symbolic link is left out
        // because the change would apply to its target. Errors are ignored, as many tests leave no
        // file here.
        if (!fs::is_symlink(file, ignored)) fs::permissions(file, fs::perms::owner_all, ignored);
        fs::remove_all(home, ignored);
        unsetenv("XDG_CONFIG_HOME");
    }
    std::shared_ptr<qm::ISettings> Open() {
        // The callback holds the fixture, so the settings must not outlive the test.
        return MakeUserSettings([this](const std::string& line) { said.push_back(line); });
    }
    void Write(const std::string& bytes) {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
    }

    fs::path home, file;
    std::vector<std::string> said;
};

TEST_F(UserSettings, LiveInTheXdgConfigFolderAndOutliveARestart) {
    EXPECT_EQ(qm::qt::UserSettingsPath(), file.string());
    {
        // The inner scope destroys this object before the file is opened again, so the values
        // below can only have come from the file.
        auto first = Open();
        EXPECT_EQ(first->Flag(setting::kShowRates), std::nullopt);
        EXPECT_EQ(first->Text(setting::kInterface), std::nullopt);
        // Written at once, without waiting for the program to end.
        first->SetFlag(setting::kShowRates, true);
        EXPECT_NE(Slurp(file).find("ShowRates=true"), std::string::npos) << Slurp(file);
        // A stored false must come back as false and not as the nullopt of a setting never
        // written.
        first->SetFlag(setting::kRatesInBits, false);
        first->SetFlag(setting::kStartOnInterface, true);
        // A letter outside ASCII shows that the name survives the way into the file and back.
        first->SetText(setting::kInterface, u"wl\u00e4n0");
    }
    auto again = Open();
    EXPECT_EQ(again->Flag(setting::kShowRates), true);
    EXPECT_EQ(again->Flag(setting::kRatesInBits), false);
    EXPECT_EQ(again->Flag(setting::kStartOnInterface), true);
    EXPECT_EQ(again->Text(setting::kInterface), u"wl\u00e4n0");
    EXPECT_TRUE(said.empty());
}

TEST_F(UserSettings, AFileThatCannotBeUsedIsIgnoredWithOneLineAndKeptAsItIs) {
    struct Case {
        const char* name;
        std::function<void(UserSettings&)> make;
        std::string why;
    };
    // Valid but for its size: 10 and 15 bytes for the two lines, then a comment of 65538 with its
    // mark and line end, make 65563, just over the 65536 allowed.
    const std::string big = "[General]\nShowRates=true\n#" + std::string(64 * 1024, 'x') + "\n";
    const Case cases[] = {
        {"not an INI file", [](UserSettings& t) { t.Write("[General\nShowRates=true\n"); },
         "it is not a settings file"},
        {"binary junk",
         [](UserSettings& t) { t.Write(std::string("ShowRates=true\n\xff\xfe\0\x01junk", 20)); },
         "it is not a settings file"},
        {"a flag that is no flag",
         [](UserSettings& t) { t.Write("[General]\nShowRates=maybe\nRatesInBits=true\n"); },
         "ShowRates is neither true nor false"},
        {"a name that is a list",
         [](UserSettings& t) { t.Write("[General]\nInterface=a, b\nShowRates=true\n"); },
         "Interface is not an interface's name"},
        {"too large", [&big](UserSettings& t) { t.Write(big); }, "it is larger than 64 KiB"},
        {"a folder in its place",
         [](UserSettings& t) { fs::create_directories(t.file / "ShowRates=true"); },
         "it is not a file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears away what the case before left, which may be a file or a folder.
        fs::remove_all(home / "quillmere");
        said.clear();
        c.make(*this);
        // The folder case has no bytes to compare, so the contents are kept only for a regular
        // file.
        const bool isFile = fs::is_regular_file(file);
        const std::string before = isFile ? Slurp(file) : std::string();
        auto settings = Open();
        EXPECT_EQ(said, std::vector<std::string>{"ignoring settings file " + file.string() + ": " +
                                                 c.why});
        EXPECT_EQ(settings->Flag(setting::kShowRates), std::nullopt);
        // One bad value discards the whole file: RatesInBits=true beside ShowRates=maybe is not
        // taken either.
        EXPECT_EQ(settings->Flag(setting::kRatesInBits), std::nullopt);
        // Changes made after the refusal must neither reach the file nor add a second line.
        settings->SetFlag(setting::kShowRates, false);
        settings->SetText(setting::kInterface, u"eth0");
        EXPECT_EQ(said.size(), 1u);
        if (isFile) {
            EXPECT_EQ(Slurp(file), before);
        }
    }
}

TEST_F(UserSettings, AFileThatCannotBeReadIsIgnoredWithOneLine) {
    if (geteuid() == 0) {
        // Root reads a file whatever its mode; this one fails every read.
        fs::create_directories(file.parent_path());
        fs::create_symlink("/proc/self/mem", file);
    } else {
        Write("[General]\nShowRates=true\n");
        fs::permissions(file, fs::perms::none);
    }
    auto settings = Open();
    EXPECT_EQ(said, std::vector<std::string>{"ignoring settings file " + file.string() +
                                             ": cannot read it"});
    EXPECT_EQ(settings->Flag(setting::kShowRates), std::nullopt);
}

TEST_F(UserSettings, AWriteThatFailsSaysSoOnce) {
    // The folder cannot be made: a file stands where it would go.
    std::ofstream(home / "quillmere") << "in the way";
    auto settings = Open();
    // A missing file is no error on opening; the trouble shows only at the first write.
    EXPECT_TRUE(said.empty());
    settings->SetFlag(setting::kShowRates, true);
    // The second write fails for the same reason and must stay silent.
    settings->SetFlag(setting::kRatesInBits, true);
    EXPECT_EQ(said, std::vector<std::string>{"cannot write settings file " + file.string()});
    EXPECT_EQ(Slurp(home / "quillmere"), "in the way");
}

}  // namespace
