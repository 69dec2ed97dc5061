/*
 * Shows a message box through Win32 and turns text in the system's ANSI code page into UTF-16,
 * each handed out by a factory as a shared interface pointer. A wide character is 16 bits on
 * Windows, so the char16_t buffers go to the API by a cast, without conversion.
 */
#include <windows.h>

#include <string>

#include "Win32Platform.h"

namespace qm::win {

void Win32MessageBox::MsgBox(const std::u16string& prompt, const std::u16string& title) {
    // The reader has no window of its own: task-modal disables the thread's
    // top-level windows until the box is closed.
    MessageBoxW(nullptr, reinterpret_cast<LPCWSTR>(prompt.c_str()),
                reinterpret_cast<LPCWSTR>(title.c_str()), MB_OK | MB_TASKMODAL);
}

std::u16string Win32AnsiDecoder::Decode(std::span<const std::uint8_t> bytes) const {
    if (bytes.empty()) return {};
    const auto* in = reinterpret_cast<const char*>(bytes.data());
    const int length = static_cast<int>(bytes.size());
    // Without a buffer the call only counts UTF-16 units. The length is explicit, so no terminator
    // is needed or counted. A count of zero means failure and gives an empty string.
    const int units = MultiByteToWideChar(CP_ACP, 0, in, length, nullptr, 0);
    if (units <= 0) return {};
    std::u16string out(static_cast<std::size_t>(units), u'\0');
    MultiByteToWideChar(CP_ACP, 0, in, length, reinterpret_cast<LPWSTR>(out.data()), units);
    return out;
}

std::shared_ptr<IMessageBox> MakeMessageBox() {
    return std::make_shared<Win32MessageBox>();
}

std::shared_ptr<IAnsiDecoder> MakeAnsiDecoder() {
    return std::make_shared<Win32AnsiDecoder>();
}

}  // namespace qm::win
