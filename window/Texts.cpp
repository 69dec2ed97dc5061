#include "Texts.h"

#include <array>
#include <cstddef>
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

std::u16string TipText(std::uint32_t bytesReceived, std::uint32_t bytesSent) {
    std::u16string text = u"Bytes received: ";
    text += DecimalText(bytesReceived);
    text += u" Bytes sent: ";
    text += DecimalText(bytesSent);
    text += u'\0';
    return text;
}

}  // namespace qm
