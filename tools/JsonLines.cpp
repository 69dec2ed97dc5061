/*
 * Turns an interface record into the text of a JSON object. JsonRecord walks the property table
 * and hands each entry to JsonMember, which picks the number or string form by the type the value
 * holds. Strings go through JsonString and day counts through JsonNumber. The functions share no
 * state and end no line; the caller adds the line break.
 */
#include "JsonLines.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <variant>

#include "TextCodec.h"

namespace qm::tool {

std::string JsonString(std::string_view utf8) {
    std::string out = "\"";
    auto escape = [&out](unsigned code) {
        // Six characters and the NUL fit, since the codes passed here come from single bytes.
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\u%04x", code);
        out += escaped;
    };
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20 || u == 0x7f) {
            escape(u);
        } else if (u == 0xc2 && i + 1 < utf8.size() &&
                   static_cast<unsigned char>(utf8[i + 1]) < 0xa0) {
            // A C1 control: as escaped as the others, so no terminal acts on it.
            escape(static_cast<unsigned char>(utf8[++i]));
        } else {
            out += c;
        }
    }
    out += '"';
    return out;
}

std::string JsonNumber(double value, int significant) {
    // JSON has no spelling for infinity or NaN.
    if (!std::isfinite(value)) return "null";
    char text[64];
    const auto r =
        std::to_chars(text, text + sizeof text, value, std::chars_format::general, significant);
    // to_chars writes no NUL, so r.ptr marks the end.
    return std::string(text, r.ptr);
}

std::string JsonMember(const PropertyDoc& property, const CInterface& record) {
    struct {
        std::string operator()(std::uint32_t v) const { return std::to_string(v); }
        std::string operator()(std::u16string_view v) const {
            return JsonString(ToUtf8(UpToFirstNul(v)));
        }
        std::string operator()(OleDate v) const { return JsonNumber(v); }
    } value;
    return JsonString(property.name) + ':' + std::visit(value, property.value(record));
}

std::string JsonRecord(const CInterface& record, const ByteCounters* counters) {
    std::string line = "{";
    for (const auto& p : kInterfaceProperties) {
        // A length above 1 means a member already follows the brace.
        if (line.size() > 1) line += ',';
        line += JsonMember(p, record);
    }
    if (counters) {
        line += ",\"OctetsReceived64\":" + std::to_string(counters->received);
        line += ",\"OctetsSent64\":" + std::to_string(counters->sent);
    }
    line += '}';
    return line;
}

}  // namespace qm::tool
