/*
 * Keeps flags and texts in an INI file in the user's configuration folder and serves them as
 * ISettings. On construction Problem() examines the file, partly as raw bytes and partly through
 * QSettings, and an objection is passed to the warn callback. From then on a null m_settings means
 * that the file is ignored: reads answer nothing and Store() returns at once, so a file that was
 * refused is left as it stands.
 */
#include "UserSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace qm::qt {

namespace {

// Problem() checks the flags listed here. A malformed flag missing from the list would not get the
// file refused; Flag() would just answer nothing for it.
constexpr std::string_view kFlags[] = {setting::kShowRates, setting::kRatesInBits,
                                       setting::kStartOnInterface};
// Longer than any interface's name or description.
constexpr qsizetype kMostTextChars = 1024;

QString Key(std::string_view name) {
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

// What QSettings writes for a flag, and what it is read back as.
std::optional<bool> FlagOf(const QVariant& value) {
    // A flag set in this run is still a bool, while one parsed from the file is text. Only the
    // exact lower-case words count, so "True" or "1" gives no value.
    if (value.typeId() == QMetaType::Bool) return value.toBool();
    if (value.typeId() != QMetaType::QString) return std::nullopt;
    const QString text = value.toString();
    if (text == QLatin1String("true")) return true;
    if (text == QLatin1String("false")) return false;
    return std::nullopt;
}

class UserSettings final : public ISettings {
  public:
    explicit UserSettings(std::function<void(const std::string&)> warn)
        : m_path(QString::fromStdString(UserSettingsPath())), m_warn(std::move(warn)) {
        const std::string why = Problem();
        if (!why.empty()) {
            // Problem() may have opened the settings before it found the fault, and a non-null
            // pointer would let reads and writes through.
            m_settings.reset();
            Warn("ignoring settings file " + m_path.toStdString() + ": " + why);
        }
    }

    std::optional<bool> Flag(std::string_view name) const override {
        if (!m_settings) return std::nullopt;
        const QVariant value = m_settings->value(Key(name));
        return value.isValid() ? FlagOf(value) : std::nullopt;
    }

    std::optional<std::u16string> Text(std::string_view name) const override {
        if (!m_settings) return std::nullopt;
        const QVariant value = m_settings->value(Key(name));
        // QSettings reads an unquoted value with commas as a string list, which counts as no text
        // here.
        if (value.typeId() != QMetaType::QString) return std::nullopt;
        return value.toString().toStdU16String();
    }

    void SetFlag(std::string_view name, bool value) override { Store(name, value); }
    void SetText(std::string_view name, const std::u16string& value) override {
        Store(name, QString::fromStdU16String(value));
    }

  private:
    // Why the file is not to be used; empty when it is fine or not there yet.
    std::string Problem() {
        const QFileInfo info(m_path);
        // A missing file is the normal first start: reads find no keys, and the first Store()
        // creates it.
        if (!info.exists()) {
            m_settings = std::make_unique<QSettings>(m_path, QSettings::IniFormat);
            return {};
        }
        if (!info.isFile()) return "it is not a file";
        if (info.size() > kMostSettingsBytes)
            return "it is larger than " + std::to_string(kMostSettingsBytes / 1024) + " KiB";
        QFile file(m_path);
        if (!file.open(QIODevice::ReadOnly)) return "cannot read it";
        // The limit bounds the read even if the file has grown since its size was taken. The bytes
        // are checked before QSettings parses them: fromUtf8() turns an invalid sequence, such as
        // a lone 0xFF, into the replacement character, and that refuses the file.
        const QByteArray bytes = file.read(kMostSettingsBytes + 1);
        if (file.error() != QFileDevice::NoError) return "cannot read it";
        file.close();
        // QSettings takes much as keys that no editor would have written; a
        // write would then lose it.
        if (bytes.contains('\0') || QString::fromUtf8(bytes).contains(QChar::ReplacementCharacter))
            return "it is not a settings file";
        m_settings = std::make_unique<QSettings>(m_path, QSettings::IniFormat);
        if (m_settings->status() == QSettings::AccessError) return "cannot read it";
        if (m_settings->status() == QSettings::FormatError) return "it is not a settings file";
        for (std::string_view flag : kFlags) {
            const QVariant value = m_settings->value(Key(flag));
            // An absent flag is fine, but one set to "yes" refuses the whole file, the other
            // settings included.
            if (value.isValid() && !FlagOf(value))
                return std::string(flag) + " is neither true nor false";
        }
        const QVariant name = m_settings->value(Key(setting::kInterface));
        if (name.isValid() &&
            (name.typeId() != QMetaType::QString || name.toString().size() > kMostTextChars))
            return std::string(setting::kInterface) + " is not an interface's name";
        return {};
    }

    void Store(std::string_view name, const QVariant& value) {
        if (!m_settings) return;
        // The folder may not exist yet. The result is not looked at, because a failure shows up as
        // a write error below.
        QDir().mkpath(QFileInfo(m_path).absolutePath());
        m_settings->setValue(Key(name), value);
        // Writes now instead of at some later time, so that the status below tells how this change
        // fared.
        m_settings->sync();
        // m_writeFailed is not cleared again, so a disk that stays full brings one warning and not
        // one for each change.
        if (m_settings->status() != QSettings::NoError && !m_writeFailed) {
            m_writeFailed = true;
            Warn("cannot write settings file " + m_path.toStdString());
        }
    }

    void Warn(const std::string& line) const {
        if (m_warn) m_warn(line);
    }

    QString m_path;
    std::function<void(const std::string&)> m_warn;
    std::unique_ptr<QSettings> m_settings;
    bool m_writeFailed = false;
};

}  // namespace

std::string UserSettingsPath() {
    // The generic location does not depend on the application's name, so the path is the same
    // whatever name the application object carries, typically ~/.config/quillmere/quillmere.conf
    // on Linux.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (folder.isEmpty()) folder = QDir::homePath() + QStringLiteral("/.config");
    return (folder + QStringLiteral("/quillmere/quillmere.conf")).toStdString();
}

std::shared_ptr<ISettings> MakeUserSettings(std::function<void(const std::string&)> warn) {
    return std::make_shared<UserSettings>(std::move(warn));
}

}  // namespace qm::qt
