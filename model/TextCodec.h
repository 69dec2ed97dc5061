#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The one UTF-8/UTF-16 codec, and the text of a fixed field up to its first NUL.
namespace qm {

// Bytes of the UTF-8 sequence that lead starts: 1 to 4, or 0 for a byte that
// starts none (a continuation byte, 0xF8 and above).
std::size_t Utf8SequenceLength(unsigned char lead);

// Bytes of the well-formed sequence at the start of bytes (a code point up to
// U+10FFFF, no surrogate, in its shortest form), or 0 when none starts there.
std::size_t ValidUtf8Length(std::string_view bytes);

// Every sequence is well-formed.
bool IsValidUtf8(std::string_view bytes);

// A lead without its continuation bytes, or a stray byte, gives U+FFFD and
// costs only itself; a whole sequence of an overlong form, a surrogate or a
// code point beyond U+10FFFF gives one U+FFFD.
std::u16string ToU16(std::string_view utf8);
// A lone surrogate gives U+FFFD.
std::string ToUtf8(std::u16string_view text);

// What a fixed field shows: its text up to the first NUL, or all of it.
inline std::u16string_view UpToFirstNul(std::u16string_view text) {
    return text.substr(0, text.find(u'\0'));
}
inline std::string_view UpToFirstNul(std::string_view text) {
    return text.substr(0, text.find('\0'));
}

}  // namespace qm
