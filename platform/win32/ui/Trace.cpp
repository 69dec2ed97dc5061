#include "Trace.h"

#include "TextCodec.h"

namespace qm::win {

std::wstring ShownText(const std::u16string& text) {
    static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows' wide characters are UTF-16");
    const std::u16string_view shown = UpToFirstNul(text);
    return std::wstring(reinterpret_cast<const wchar_t*>(shown.data()), shown.size());
}

std::u16string FromWide(const std::wstring& text) {
    return std::u16string(reinterpret_cast<const char16_t*>(text.data()), text.size());
}

}  // namespace qm::win
