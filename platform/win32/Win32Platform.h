#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "DateTimeText.h"
#include "Seams.h"
#include "Settings.h"

// The seams over the system itself: IP Helper's interface table, the user32
// message box, the ANSI code page and the locale's date-time text.
namespace qm::win {

// GetIfTable from iphlpapi.dll, bound by name at the first call; its answers
// and the image as the system gives them. A size query (no buffer) reads the
// table once, and the fill after it is answered from that reading: one call
// into the system per read, where a query and a fill each made one.
class Win32IfTableSource final : public IIfTableSource {
  public:
    Win32IfTableSource() = default;
    // For tests: bind another library and entry point.
    Win32IfTableSource(std::wstring library, std::string entry)
        : m_library(std::move(library)), m_entry(std::move(entry)) {}
    ~Win32IfTableSource() override;
    Win32IfTableSource(const Win32IfTableSource&) = delete;
    Win32IfTableSource& operator=(const Win32IfTableSource&) = delete;

    std::uint32_t GetIfTable(std::uint8_t* pIfTable, std::uint32_t* pdwSize,
                             std::uint32_t bOrder) override;
    // The wall clock less GetTickCount64; kept while the two stay within a
    // second of each other, so that the tick's coarse steps do not move it.
    double BootTime() const override;

    // Why the last call answered 50 without asking the system ("cannot load
    // iphlpapi.dll"); empty otherwise.
    const std::string& LastError() const { return m_lastError; }

  private:
    using Entry = unsigned long(__stdcall*)(void*, unsigned long*, int);
    bool Bind();
    // The system's table into m_reading, grown as the system asks.
    unsigned long Read(std::uint32_t bOrder);

    std::wstring m_library = L"iphlpapi.dll";
    std::string m_entry = "GetIfTable";
    void* m_module = nullptr;
    Entry m_getIfTable = nullptr;
    bool m_bound = false;
    std::string m_lastError;
    // A size query reads the whole table (the system does that work for a
    // size alone too); the fill that follows takes that reading.
    std::vector<std::uint8_t> m_reading;
    unsigned long m_readingSize = 0;
    std::uint32_t m_readingOrder = 0;
    bool m_sized = false;
    mutable double m_bootTime = 0;
    mutable bool m_bootKnown = false;
};

// MessageBoxW with one OK button, no icon, modal to the calling thread's windows.
class Win32MessageBox final : public IMessageBox {
  public:
    void MsgBox(const std::u16string& prompt, const std::u16string& title) override;
};

// MultiByteToWideChar from CP_ACP, the code page of the system's default locale.
class Win32AnsiDecoder final : public IAnsiDecoder {
  public:
    std::u16string Decode(std::span<const std::uint8_t> bytes) const override;
};

// The short date and the long time of the user's locale, through
// VarBstrFromDate; years before 1900 too.
class Win32DateTimeText final : public IDateTimeText {
  public:
    Win32DateTimeText() = default;
    // For tests: the text of another locale (an LCID).
    explicit Win32DateTimeText(unsigned long locale) : m_locale(locale) {}
    std::u16string Text(OleDate value) const override;

  private:
    unsigned long m_locale = 0x0400;  // LOCALE_USER_DEFAULT
};

// The words of a command line as CommandLineToArgvW splits it, in UTF-8; a
// line with no arguments gives one empty word for the program's name. None
// when the splitter cannot be had.
std::optional<std::vector<std::string>> CommandLineWords(const wchar_t* line);

std::shared_ptr<Win32IfTableSource> MakeIfTableSource();
std::shared_ptr<IMessageBox> MakeMessageBox();
std::shared_ptr<IAnsiDecoder> MakeAnsiDecoder();
std::shared_ptr<const IDateTimeText> MakeDateTimeText();

// Wall-clock seconds since 1970-01-01 UTC from a FILETIME count (100 ns since 1601).
double UnixSecondsFromFileTime(std::uint64_t fileTime);

// The user's settings under HKEY_CURRENT_USER\Software\Quillmere: flags as
// REG_DWORD 0 or 1, texts as REG_SZ. A value of another type or size reads as
// absent; a key that cannot be opened reads as empty.
inline constexpr wchar_t kSettingsKey[] = L"Software\\Quillmere";
std::shared_ptr<ISettings> MakeUserSettings();

}  // namespace qm::win
