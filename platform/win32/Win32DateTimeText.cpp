#include <windows.h>
// After windows.h: the OLE Automation date conversions.
#include <oleauto.h>

#include "Win32Platform.h"

namespace qm::win {

static_assert(LOCALE_USER_DEFAULT == 0x0400, "the default of Win32DateTimeText's locale");

std::u16string Win32DateTimeText::Text(OleDate value) const {
    // The rules of the text (range, rounding to the second, what is left out)
    // are those of every platform; the calendar and the words are the system's.
    const std::optional<DateTimeParts> p = SplitDateTime(value);
    if (!p) return {};
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(p->year);
    st.wMonth = static_cast<WORD>(p->month);
    st.wDay = static_cast<WORD>(p->day);
    st.wDayOfWeek = static_cast<WORD>(p->weekday);
    st.wHour = static_cast<WORD>(p->hour);
    st.wMinute = static_cast<WORD>(p->minute);
    st.wSecond = static_cast<WORD>(p->second);
    double exact = 0;
    if (!SystemTimeToVariantTime(&st, &exact)) return {};
    const ULONG flags = !p->withDate ? VAR_TIMEVALUEONLY : (!p->withTime ? VAR_DATEVALUEONLY : 0UL);
    BSTR text = nullptr;
    // VarBstrFromDate writes years 100 to 9999, where GetDateFormatEx stops at 1601.
    if (FAILED(VarBstrFromDate(exact, m_locale, flags, &text)) || text == nullptr) return {};
    std::u16string out(reinterpret_cast<const char16_t*>(text), SysStringLen(text));
    SysFreeString(text);
    return out;
}

std::shared_ptr<const IDateTimeText> MakeDateTimeText() {
    return std::make_shared<const Win32DateTimeText>();
}

}  // namespace qm::win
