#include "Texts.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <ctime>
#include <string>

namespace qm {

std::u16string DecimalText(std::uint32_t value) {
    char16_t digits[10];
    std::size_t n = 0;
    do {
        digits[n++] = static_cast<char16_t>(u'0' + value % 10);
        value /= 10;
    } while (value != 0);
    std::u16string text;
    text.reserve(n);
    while (n > 0) text.push_back(digits[--n]);
    return text;
}

std::u16string GroupedNumberText(std::uint32_t value, std::u16string_view pattern) {
    const std::u16string digits = value == 0 ? std::u16string() : DecimalText(value);
    std::size_t places = 0;
    for (char16_t c : pattern) places += c == u'#';

    // Digits that find no place of their own stand ahead of the leftmost one.
    const std::size_t surplus = digits.size() > places ? digits.size() - places : 0;
    // Places at the left that stay without a digit.
    const std::size_t empty = digits.size() < places ? places - digits.size() : 0;

    std::u16string text;
    text.reserve(pattern.size() + surplus);
    std::size_t place = 0;
    std::size_t next = 0;  // next digit to lay
    for (char16_t c : pattern) {
        if (c != u'#') {
            text.push_back(c);
            continue;
        }
        if (place == 0) {
            text.append(digits, 0, surplus);
            next = surplus;
        }
        if (place >= empty) text.push_back(digits[next++]);
        ++place;
    }
    if (places == 0) text.insert(0, digits);

    const std::size_t first = text.find_first_not_of(u' ');
    if (first == std::u16string::npos) return {};
    const std::size_t last = text.find_last_not_of(u' ');
    return text.substr(first, last - first + 1);
}

namespace {

struct Word {
    std::uint32_t code;
    std::u16string_view word;
};

std::u16string Lookup(std::uint32_t code, const Word* begin, const Word* end) {
    for (const Word* w = begin; w != end; ++w)
        if (w->code == code) return std::u16string(w->word);
    return DecimalText(code);
}

template <std::size_t N>
std::u16string Lookup(std::uint32_t code, const std::array<Word, N>& table) {
    return Lookup(code, table.data(), table.data() + N);
}

// The seven words first, then the names of the kinds the Linux table
// source reports beyond them.
constexpr std::array<Word, 9> kInterfaceTypes{{
    {1, u"Other"},
    {6, u"Ethernet"},
    {9, u"TokenRing"},
    {15, u"FDDI"},
    {23, u"PPP"},
    {24, u"Loopback"},
    {28, u"SLIP"},
    {71, u"ieee80211"},
    {131, u"tunnel"},
}};

constexpr std::array<Word, 3> kAdminStatus{{
    {1, u"Up"},
    {2, u"Down"},
    {3, u"Testing"},
}};

constexpr std::array<Word, 6> kOperationalStatus{{
    {0, u"Non operational"},
    {1, u"Unreachable"},
    {2, u"Disconnected"},
    {3, u"Connecting"},
    {4, u"Connected"},
    {5, u"Operational"},
}};

}  // namespace

std::u16string InterfaceTypeText(std::uint32_t code) {
    return Lookup(code, kInterfaceTypes);
}

std::u16string AdminStatusText(std::uint32_t code) {
    return Lookup(code, kAdminStatus);
}

std::u16string OperationalStatusText(std::uint32_t code) {
    return Lookup(code, kOperationalStatus);
}

namespace {

// 1 January 100 and the day after 31 December 9999, in OLE days.
constexpr double kFirstOleDay = -657434.0;
constexpr double kEndOleDay = 2958466.0;
constexpr long long kSecondsPerDay = 86400;

// Days since 1970-01-01 to a proleptic Gregorian date (H. Hinnant's method).
void CivilFromDays(long long z, long long& y, unsigned& m, unsigned& d) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<long long>(yoe) + era * 400 + (m <= 2);
}

long long DaysFromCivil(long long y, unsigned m, unsigned d) {
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

bool ValidUtf8(const std::string& s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t len = c < 0x80           ? 1
                          : (c >> 5) == 0x6  ? 2
                          : (c >> 4) == 0xE  ? 3
                          : (c >> 3) == 0x1E ? 4
                                             : 0;
        if (len == 0 || i + len > s.size()) return false;
        for (std::size_t k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(s[i + k]) >> 6) != 0x2) return false;
        i += len;
    }
    return true;
}

// The locale's bytes: UTF-8 where they are, else taken one to one.
std::u16string FromLocaleBytes(const std::string& s) {
    std::u16string out;
    out.reserve(s.size());
    if (!ValidUtf8(s)) {
        for (char c : s) out.push_back(static_cast<unsigned char>(c));
        return out;
    }
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        char32_t cp;
        std::size_t len;
        if (c < 0x80) {
            cp = c;
            len = 1;
        } else if ((c >> 5) == 0x6) {
            cp = c & 0x1Fu;
            len = 2;
        } else if ((c >> 4) == 0xE) {
            cp = c & 0x0Fu;
            len = 3;
        } else {
            cp = c & 0x07u;
            len = 4;
        }
        for (std::size_t k = 1; k < len; ++k)
            cp = cp << 6 | (static_cast<unsigned char>(s[i + k]) & 0x3Fu);
        i += len;
        if (cp >= 0x10000 && cp <= 0x10FFFF) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char16_t>(cp));
        } else {
            out.push_back(u'\uFFFD');
        }
    }
    return out;
}

std::string Format(const char* format, const std::tm& t) {
    std::string buffer(64, '\0');
    while (buffer.size() <= 4096) {
        const std::size_t n = std::strftime(buffer.data(), buffer.size(), format, &t);
        if (n > 0) return buffer.substr(0, n);
        buffer.resize(buffer.size() * 4);
    }
    return {};
}

std::string Trimmed(const std::string& s) {
    const std::size_t first = s.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

}  // namespace

std::u16string DateTimeText(OleDate value) {
    // Also false for NaN.
    if (!(value > kFirstOleDay - 1.0 && value < kEndOleDay)) return {};

    // The whole part names the day, the fraction's magnitude the time of day,
    // also before 1899-12-30.
    const double whole = std::trunc(value);
    long long day = static_cast<long long>(whole);
    long long seconds = std::llround(std::fabs(value - whole) * kSecondsPerDay);
    if (seconds >= kSecondsPerDay) {
        seconds -= kSecondsPerDay;
        ++day;
    }

    const long long unixDay = day - static_cast<long long>(kUnixEpochOleDay);
    long long year;
    unsigned month, mday;
    CivilFromDays(unixDay, year, month, mday);

    std::tm t{};
    t.tm_year = static_cast<int>(year - 1900);
    t.tm_mon = static_cast<int>(month) - 1;
    t.tm_mday = static_cast<int>(mday);
    t.tm_hour = static_cast<int>(seconds / 3600);
    t.tm_min = static_cast<int>(seconds / 60 % 60);
    t.tm_sec = static_cast<int>(seconds % 60);
    t.tm_wday = static_cast<int>(((unixDay % 7) + 11) % 7);  // 1970-01-01 was a Thursday
    t.tm_yday = static_cast<int>(unixDay - DaysFromCivil(year, 1, 1));
    // Unknown daylight saving and no zone: locales whose time carries a zone
    // name or offset get nothing there.
    t.tm_isdst = -1;

    const bool withDate = day != 0;
    const bool withTime = seconds != 0 || !withDate;
    std::string text;
    if (withDate) text = Trimmed(Format("%x", t));
    if (withTime) {
        const std::string time = Trimmed(Format("%X", t));
        if (!text.empty() && !time.empty()) text += ' ';
        text += time;
    }
    return FromLocaleBytes(text);
}

}  // namespace qm
