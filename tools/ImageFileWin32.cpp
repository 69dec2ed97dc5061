/*
 * Does the platform's part of image files with Win32 calls. OpenInput lets through only files on a
 * disk, and hands the handle with the information read at opening to Win32Input, which closes the
 * one and compares against the other. SaveReplacing fills a new file beside the target, flushes
 * and closes it, and then moves it over the target; when a step fails it deletes the new file.
 */
#include <windows.h>

#include "ImageFile.h"
#include "TextCodec.h"

namespace qm::tool {

namespace {

// Paths come as UTF-8 and go to the system as UTF-16, whatever the code page.
std::wstring Wide(const std::string& utf8) {
    const std::u16string units = ToU16(utf8);
    // wchar_t has 16 bits on Windows, so the units carry over one to one, surrogate pairs
    // included.
    return std::wstring(units.begin(), units.end());
}

// Reads and writes go in pieces that a DWORD can count.
constexpr std::size_t kPiece = std::size_t{1} << 30;

// Volume serial number and file index together identify the file; size and last write time show
// whether it was written to.
bool SameFile(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
    return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
           a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow &&
           a.nFileSizeHigh == b.nFileSizeHigh && a.nFileSizeLow == b.nFileSizeLow &&
           a.ftLastWriteTime.dwHighDateTime == b.ftLastWriteTime.dwHighDateTime &&
           a.ftLastWriteTime.dwLowDateTime == b.ftLastWriteTime.dwLowDateTime;
}

class Win32Input final : public InputFile {
  public:
    Win32Input(HANDLE handle, const BY_HANDLE_FILE_INFORMATION& info)
        : m_handle(handle), m_info(info) {}
    ~Win32Input() override { CloseHandle(m_handle); }
    Win32Input(const Win32Input&) = delete;
    Win32Input& operator=(const Win32Input&) = delete;

    std::uint64_t Size() const override {
        // Widened before the shift, which would otherwise lose the high half: high 1 and low 5
        // give 4294967301.
        return static_cast<std::uint64_t>(m_info.nFileSizeHigh) << 32 | m_info.nFileSizeLow;
    }
    std::optional<std::size_t> Read(std::uint8_t* to, std::size_t n) override {
        DWORD got = 0;
        // A request above 1 GiB gets at most 1 GiB per call, so callers loop as ReadAll does. At
        // the end of the file ReadFile succeeds with got 0.
        if (!ReadFile(m_handle, to, static_cast<DWORD>(n < kPiece ? n : kPiece), &got, nullptr))
            return std::nullopt;
        return got;
    }
    bool Unchanged() override {
        BY_HANDLE_FILE_INFORMATION now{};
        return GetFileInformationByHandle(m_handle, &now) && SameFile(now, m_info);
    }

  private:
    HANDLE m_handle;
    BY_HANDLE_FILE_INFORMATION m_info;
};

bool WriteAll(HANDLE handle, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        DWORD put = 0;
        const DWORD piece = static_cast<DWORD>(bytes.size() < kPiece ? bytes.size() : kPiece);
        // A write that succeeds but takes nothing counts as failure, or the loop might never end.
        if (!WriteFile(handle, bytes.data(), piece, &put, nullptr) || put == 0) return false;
        bytes = bytes.subspan(put);
    }
    return true;
}

}  // namespace

// Sharing is wide open, so others may write, rename or delete the file while it is read; Unchanged
// is there to notice. Until Win32Input takes the handle over, each early return has to close it.
OpenResult OpenInput(const std::string& path, std::unique_ptr<InputFile>& file) {
    // Backup semantics open a folder too, so that it is refused as one.
    HANDLE handle = CreateFileW(Wide(path).c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return OpenResult::cannotOpen;
    BY_HANDLE_FILE_INFORMATION info{};
    // A pipe or a device such as NUL is no file on a disk.
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        CloseHandle(handle);
        return OpenResult::notRegular;
    }
    if (!GetFileInformationByHandle(handle, &info)) {
        CloseHandle(handle);
        return OpenResult::cannotOpen;
    }
    // Backup semantics let a folder get this far, and its attribute turns it away here.
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        CloseHandle(handle);
        return OpenResult::notRegular;
    }
    file = std::make_unique<Win32Input>(handle, info);
    return OpenResult::opened;
}

bool SaveReplacing(const std::string& path, std::span<const std::uint8_t> bytes) {
    const std::wstring target = Wide(path);
    std::wstring temporary;
    HANDLE handle = INVALID_HANDLE_VALUE;
    // A name beside the target that nobody else has.
    for (unsigned attempt = 0; attempt < 100 && handle == INVALID_HANDLE_VALUE; ++attempt) {
        // Process 1234 saving t.img first tries t.img.tmp1234-0, then t.img.tmp1234-1.
        temporary = target + L".tmp" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                    std::to_wstring(attempt);
        handle = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
        // CREATE_NEW never opens an existing file. Only a name already taken is worth another try;
        // other errors, such as a missing folder, would come back each time.
        if (handle == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) return false;
    }
    if (handle == INVALID_HANDLE_VALUE) return false;
    // Flushed before the move, so that the target is not replaced by data still waiting in the
    // cache.
    bool ok = WriteAll(handle, bytes) && FlushFileBuffers(handle);
    // CloseHandle stands first so that it runs even after a failed write. The handle shares
    // nothing, so it has to be closed before the file can be moved or deleted.
    ok = CloseHandle(handle) && ok;
    // Without the replace flag the move would fail whenever the target exists. Write-through makes
    // the call return only once the move has reached the disk.
    ok = ok && MoveFileExW(temporary.c_str(), target.c_str(),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!ok) DeleteFileW(temporary.c_str());
    return ok;
}

}  // namespace qm::tool
