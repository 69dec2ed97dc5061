#include "TextCodec.h"

namespace qm {

namespace {

void AppendUtf16(std::u16string& out, char32_t cp) {
    if (cp >= 0x10000) {
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
        out.push_back(static_cast<char16_t>(cp));
    }
}

constexpr char32_t kLeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
// The smallest code point that needs a sequence of this many bytes.
constexpr char32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};

struct Sequence {
    std::size_t length = 0;  // 0: no whole sequence starts here
    char32_t cp = 0;
    bool valid = false;  // a code point that UTF-8 may carry, in its shortest form
};

// The sequence at the start of s: its lead and all its continuation bytes.
Sequence SequenceAt(std::string_view s) {
    const std::size_t len = Utf8SequenceLength(static_cast<unsigned char>(s[0]));
    if (len == 0 || len > s.size()) return {};
    char32_t cp = static_cast<unsigned char>(s[0]) & kLeadBits[len];
    for (std::size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[k]);
        if ((b >> 6) != 0x2) return {};
        cp = cp << 6 | (b & 0x3Fu);
    }
    const bool valid = cp >= kShortest[len] && cp <= 0x10FFFF && (cp < 0xD800 || cp >= 0xE000);
    return {len, cp, valid};
}

}  // namespace

std::size_t Utf8SequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead >> 5) == 0x6) return 2;
    if ((lead >> 4) == 0xE) return 3;
    if ((lead >> 3) == 0x1E) return 4;
    return 0;
}

std::size_t ValidUtf8Length(std::string_view s) {
    if (s.empty()) return 0;
    const Sequence seq = SequenceAt(s);
    return seq.valid ? seq.length : 0;
}

bool IsValidUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t len = ValidUtf8Length(s.substr(i));
        if (len == 0) return false;
        i += len;
    }
    return true;
}

std::u16string ToU16(std::string_view utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        if (lead < 0x80) {
            out.push_back(lead);
            ++i;
            continue;
        }
        const Sequence seq = SequenceAt(utf8.substr(i));
        if (seq.length == 0) {
            // Only the lead is lost: what follows it may be a character of its own.
            out.push_back(u'\uFFFD');
            ++i;
            continue;
        }
        // A whole sequence of a code point that UTF-8 may not carry is one character.
        if (seq.valid) {
            AppendUtf16(out, seq.cp);
        } else {
            out.push_back(u'\uFFFD');
        }
        i += seq.length;
    }
    return out;
}

std::string ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp < 0xE000) {
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

}  // namespace qm
