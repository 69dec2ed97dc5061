/*
 * Converts between the two UTF-16 string types by copying the units unchanged; the length is
 * passed along, so embedded nuls survive.
 */
#include "Trace.h"

namespace qm::win {

std::wstring Wide(std::u16string_view text) {
    static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows' wide characters are UTF-16");
    return std::wstring(reinterpret_cast<const wchar_t*>(text.data()), text.size());
}

std::u16string FromWide(const std::wstring& text) {
    return std::u16string(reinterpret_cast<const char16_t*>(text.data()), text.size());
}

}  // namespace qm::win
