/*
 * Makes record values printable in one table column. ColumnText chooses by the type a value holds,
 * sends texts to FieldText, and that finishes with EscapeControls, which can also be used alone on
 * UTF-8 text.
 */
#include "OutputText.h"

#include <cstdio>
#include <variant>

#include "TextCodec.h"

namespace qm::tool {

namespace {

void AppendEscape(std::string& out, unsigned code) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += "\\x";
    // Two hex digits, high half first, so code must stay below 0x100: 0x1b gives \x1b.
    out += kHex[code >> 4];
    out += kHex[code & 0xF];
}

}  // namespace

std::string EscapeControls(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b < 0x20 || b == 0x7F) {
            AppendEscape(out, b);
        } else if (b == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(s[i + 1]) <= 0x9F) {
            // U+0080 to U+009F, the C1 controls (U+009B starts a terminal's commands).
            AppendEscape(out, static_cast<unsigned char>(s[++i]));
        } else {
            out += s[i];
        }
    }
    return out;
}

std::string FieldText(std::u16string_view text) {
    std::string t = ToUtf8(UpToFirstNul(text));
    // Blanks go in before the escaping; afterwards a tab would already be the four characters
    // \x09.
    for (char& c : t)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return EscapeControls(t);
}

std::string ColumnText(const PropertyValue& value) {
    struct {
        std::string operator()(std::uint32_t v) const { return std::to_string(v); }
        std::string operator()(std::u16string_view v) const { return FieldText(v); }
        std::string operator()(OleDate v) const {
            char date[32];
            // The decimal sign follows the C locale here, unlike in JsonNumber.
            std::snprintf(date, sizeof date, "%.12g", v);
            return date;
        }
    } text;
    return std::visit(text, value);
}

}  // namespace qm::tool
