/*
 * Turns an OleDate into UTF-16 date and time text. Text splits the value into a std::tm, Follow
 * brings a cached locale and iconv descriptor in line with the process's current LC_TIME, Format
 * runs strftime_l with that locale, and Decode turns the bytes into UTF-16 by way of UTF-8. The
 * cached pair is mutable state behind a const interface, so one mutex is held from Follow to the
 * end of Decode.
 */
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <cerrno>
#include <clocale>
#include <ctime>
#include <mutex>
#include <string>

#include "PosixPlatform.h"
#include "TextCodec.h"

namespace qm::posix {

namespace {

// iconv_open reports failure with this value, not with null, so it doubles as "nothing open" here.
const iconv_t kNoConversion = reinterpret_cast<iconv_t>(-1);

// strftime's %x and %X in the process's LC_TIME, decoded from that locale's
// own code set: LC_CTYPE may name another one.
class LocaleDateTimeText final : public IDateTimeText {
  public:
    ~LocaleDateTimeText() override { Close(); }

    // A value that SplitDateTime rejects gives empty text, before the lock is taken.
    std::u16string Text(OleDate value) const override {
        const std::optional<DateTimeParts> p = SplitDateTime(value);
        if (!p) return {};
        std::tm t{};
        // std::tm counts years from 1900 and months from 0: March 2024 becomes 124 and 2.
        t.tm_year = p->year - 1900;
        t.tm_mon = p->month - 1;
        t.tm_mday = p->day;
        t.tm_hour = p->hour;
        t.tm_min = p->minute;
        t.tm_sec = p->second;
        t.tm_wday = p->weekday;
        t.tm_yday = p->yearDay;
        // Unknown daylight saving and no zone: locales whose time carries a
        // zone name or offset get nothing there.
        t.tm_isdst = -1;

        std::lock_guard lock(m_mutex);
        Follow();
        std::string text;
        if (p->withDate) text = Trimmed(Format("%x", t));
        if (p->withTime) {
            const std::string time = Trimmed(Format("%X", t));
            // The space goes in only between two non-empty parts, so a locale with an empty %X
            // leaves no trailing blank.
            if (!text.empty() && !time.empty()) text += ' ';
            text += time;
        }
        return Decode(text);
    }

  private:
    // Opens the locale and the conversion again when LC_TIME names another locale.
    void Follow() const {
        const char* name = std::setlocale(LC_TIME, nullptr);
        const std::string current = name != nullptr ? name : "C";
        // If no locale could be opened last time, m_locale is null and the next call tries again
        // even under the same name.
        if (m_locale != nullptr && current == m_name) return;
        Close();
        m_name = current;
        // LC_CTYPE is taken from the LC_TIME name too, because nl_langinfo_l reads CODESET from
        // the LC_CTYPE part of the locale.
        m_locale = newlocale(LC_CTYPE_MASK | LC_TIME_MASK, m_name.c_str(), nullptr);
        if (m_locale == nullptr) m_locale = newlocale(LC_CTYPE_MASK | LC_TIME_MASK, "C", nullptr);
        const char* codeset = m_locale != nullptr ? nl_langinfo_l(CODESET, m_locale) : nullptr;
        // To UTF-8, which needs no gconv module (see LocaleText.cpp).
        m_cd = iconv_open("UTF-8", codeset != nullptr ? codeset : "ANSI_X3.4-1968");
    }

    // Resets both handles after freeing them, so Follow and the destructor can each call it
    // whatever is open.
    void Close() const {
        if (m_cd != kNoConversion) iconv_close(m_cd);
        m_cd = kNoConversion;
        if (m_locale != nullptr) freelocale(m_locale);
        m_locale = nullptr;
    }

    std::string Format(const char* format, const std::tm& t) const {
        if (m_locale == nullptr) return {};
        std::string buffer(64, '\0');
        // strftime_l returns 0 both for a buffer too small and for an empty result. The sizes
        // tried are 64, 256, 1024 and 4096; after that the text counts as empty, which also ends
        // the loop for a format that yields nothing.
        while (buffer.size() <= 4096) {
            const std::size_t n = strftime_l(buffer.data(), buffer.size(), format, &t, m_locale);
            if (n > 0) return buffer.substr(0, n);
            buffer.resize(buffer.size() * 4);
        }
        return {};
    }

    static std::string Trimmed(const std::string& s) {
        const std::size_t first = s.find_first_not_of(' ');
        if (first == std::string::npos) return {};
        return s.substr(first, s.find_last_not_of(' ') - first + 1);
    }

    // One U+FFFD for each byte the code set does not know.
    std::u16string Decode(const std::string& bytes) const {
        std::u16string out;
        if (m_cd == kNoConversion) {
            for (char c : bytes)
                out.push_back(static_cast<unsigned char>(c) < 0x80 ? c : u'\uFFFD');
            return out;
        }
        // Puts the descriptor back in its initial shift state, which an earlier text may have left
        // changed.
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        char* in = const_cast<char*>(bytes.data());
        std::size_t inLeft = bytes.size();
        char scratch[256];
        while (inLeft > 0) {
            char* op = scratch;
            std::size_t outLeft = sizeof scratch;
            const std::size_t r = iconv(m_cd, &in, &inLeft, &op, &outLeft);
            out += ToU16(std::string_view(scratch, static_cast<std::size_t>(op - scratch)));
            if (r != static_cast<std::size_t>(-1)) break;
            // Only the scratch buffer was full: iconv has moved in and inLeft past what it
            // converted, so the next round goes on from there.
            if (errno == E2BIG) continue;
            out.push_back(u'\uFFFD');
            ++in;
            --inLeft;
            iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        }
        return out;
    }

    mutable std::mutex m_mutex;
    mutable std::string m_name;
    mutable locale_t m_locale = nullptr;
    mutable iconv_t m_cd = kNoConversion;
};

}  // namespace

std::shared_ptr<const IDateTimeText> MakeDateTimeText() {
    return std::make_shared<const LocaleDateTimeText>();
}

}  // namespace qm::posix
