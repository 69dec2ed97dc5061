/*
 * Makes the texts for numbers and status codes. DecimalText is the base: the grouping lays its
 * digits into a pattern, and the code lookups fall back on it when their table has no word.
 */
#include "Texts.h"

#include <array>
#include <cstddef>
#include <string>

#include "InterfaceCodes.h"

namespace qm {

std::u16string DecimalText(std::uint32_t value) {
    // Ten places suffice for the largest value, 4294967295. The digits come out last one first and
    // are copied in reverse.
    char16_t digits[10];
    std::size_t n = 0;
    // The body runs before the test so that 0 still yields one digit.
    do {
        digits[n++] = static_cast<char16_t>(u'0' + value % 10);
        value /= 10;
    } while (value != 0);
    std::u16string text;
    text.reserve(n);
    while (n > 0) text.push_back(digits[--n]);
    return text;
}

// With nine places, 1234567 leaves two places empty and reads "1 234 567", while 4294967295 has
// one surplus digit and reads "4294 967 295". A value of 0 yields an empty text in a pattern of
// places and blanks.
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
        // The surplus goes in at the first place, after any pattern characters ahead of it.
        if (place == 0) {
            text.append(digits, 0, surplus);
            next = surplus;
        }
        if (place >= empty) text.push_back(digits[next++]);
        ++place;
    }
    // A pattern without places never reached the branch that lays digits, so the whole number goes
    // in front.
    if (places == 0) text.insert(0, digits);

    // Blanks that stood between empty places at the left are dropped here.
    const std::size_t first = text.find_first_not_of(u' ');
    if (first == std::u16string::npos) return {};
    const std::size_t last = text.find_last_not_of(u' ');
    return text.substr(first, last - first + 1);
}

namespace {

template <std::size_t N>
std::u16string Lookup(std::uint32_t code, const std::array<ifcode::Word, N>& table) {
    // The first entry with the code wins.
    for (const ifcode::Word& w : table)
        if (w.code == code) return std::u16string(w.word);
    return DecimalText(code);
}

}  // namespace

std::u16string InterfaceTypeText(std::uint32_t code) {
    return Lookup(code, ifcode::kTypeWords);
}

std::u16string AdminStatusText(std::uint32_t code) {
    return Lookup(code, ifcode::kAdminWords);
}

std::u16string OperationalStatusText(std::uint32_t code) {
    return Lookup(code, ifcode::kOperWords);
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
