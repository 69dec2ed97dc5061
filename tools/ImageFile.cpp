/*
 * Accepts a table image only when its length fits the row count at its head exactly. ReadImage
 * judges the size seen at opening before it allocates room for the rows, then reads them and asks
 * the file whether it changed meanwhile. ReadImageFile and SaveImageFile turn the results of the
 * platform functions into one-line problems.
 */
#include "ImageFile.h"

#include <new>

#include "IfTableLayout.h"
#include "OutputText.h"

namespace qm::tool {

namespace {

using namespace iftable;

std::string Count(std::uint64_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// All n bytes, or false when the file ends or fails first.
bool ReadAll(InputFile& file, std::uint8_t* to, std::size_t n, bool& failed) {
    // One Read may give less than was asked, so the loop goes on until n bytes are there. failed
    // is only ever set here, so the caller starts it as false; a false result with failed unset
    // means that the file ended.
    while (n > 0) {
        const auto got = file.Read(to, n);
        if (!got) failed = true;
        if (!got || *got == 0) return false;
        to += *got;
        n -= *got;
    }
    return true;
}

}  // namespace

LoadedImage ReadImage(InputFile& file, const std::string& name) {
    // Control characters in a file name would otherwise break the problem's single line.
    const std::string shown = EscapeControls(name);
    auto problem = [&shown](const std::string& what) {
        return LoadedImage{{}, shown + ": " + what};
    };
    const std::uint64_t size = file.Size();
    if (size == 0) return problem("empty file");
    if (size < kRowsOffset)
        return problem(Count(size, "byte", "bytes") + ", too short for the row count");

    // The count tells how long the file must be before any row is read.
    LoadedImage image;
    image.bytes.resize(kRowsOffset);
    bool failed = false;
    if (!ReadAll(file, image.bytes.data(), kRowsOffset, failed))
        return failed ? LoadedImage{{}, "cannot read " + shown}
                      : problem("changed while it was read");
    const std::uint64_t count = ReadU32(image.bytes.data() + kNumEntriesOffset);
    // Computed in 64 bits, so a large 32-bit count times the row size does not wrap to a small
    // length.
    const std::uint64_t expected = kRowsOffset + count * kRowSize;
    if (size < expected) {
        // With 3 rows announced and two and a half present, whole is 2 and the message names row 3
        // as cut short. With one and a half present it says 1 present, and the piece is not
        // mentioned.
        const std::uint64_t whole = (size - kRowsOffset) / kRowSize;
        const std::uint64_t part = (size - kRowsOffset) % kRowSize;
        if (part > 0 && whole + 1 == count)
            return problem("row " + std::to_string(count) + " cut short, " + std::to_string(part) +
                           " of " + std::to_string(kRowSize) + " bytes");
        return problem(Count(count, "row", "rows") + " announced, " + std::to_string(whole) +
                       " present");
    }
    // Reached only by a file that really is as long as its count says; shorter ones were refused
    // above.
    if (count > kMaxRows)
        return problem(Count(count, "row", "rows") + " announced, more than an image can hold");
    if (size > expected)
        return problem(Count(count, "row", "rows") + " announced, " +
                       Count(size - expected, "byte", "bytes") + " after " +
                       (count == 0   ? "the count"
                        : count == 1 ? "it"
                                     : "them"));

    // Exactly the size that was seen, then no byte more, and the same file
    // still: a file rewritten meanwhile could give rows of two tables.
    try {
        // Keeps the head already read and makes room for the rows behind it.
        image.bytes.resize(static_cast<std::size_t>(size));
    } catch (const std::bad_alloc&) {
        return problem("too large for the memory there is");
    }
    // Reading this extra byte must fail: success means that the file grew. A read error in either
    // call sets failed, which chooses the message.
    std::uint8_t more = 0;
    if (!ReadAll(file, image.bytes.data() + kRowsOffset,
                 static_cast<std::size_t>(size) - kRowsOffset, failed) ||
        ReadAll(file, &more, 1, failed) || !file.Unchanged())
        return failed ? LoadedImage{{}, "cannot read " + shown}
                      : problem("changed while it was read");
    return image;
}

LoadedImage ReadImageFile(const std::string& path) {
    std::unique_ptr<InputFile> file;
    switch (OpenInput(path, file)) {
        case OpenResult::opened:
            return ReadImage(*file, path);
        case OpenResult::notRegular:
            return {{}, EscapeControls(path) + ": not a regular file"};
        case OpenResult::cannotOpen:
            break;
    }
    return {{}, "cannot read " + EscapeControls(path)};
}

std::string SaveImageFile(const std::string& path, std::span<const std::uint8_t> bytes) {
    return SaveReplacing(path, bytes) ? std::string() : "cannot write " + EscapeControls(path);
}

}  // namespace qm::tool
