#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Start-up runs a great deal of code once (the toolkit's set-up, the font
// database, the first layout) whose pages stay mapped, and so resident, for
// the life of the process although the running window never reaches them
// again. Their contents are the files' own, so they can be let go of: what
// is still used comes back from the page cache on its next touch.
namespace qm::bench {

// [begin, end) in the process's address space.
struct AddressRange {
    std::uintptr_t begin = 0;
    std::uintptr_t end = 0;
    friend bool operator==(const AddressRange&, const AddressRange&) = default;
};

// One program header of a loaded object, at its loaded address.
struct LoadedSegment {
    enum class Kind { Load, MadeReadOnlyAfterRelocation };
    Kind kind = Kind::Load;
    AddressRange range;
    bool writable = false;
    // How much of the range the file holds; the loader writes zeros past it.
    std::size_t fileBytes = SIZE_MAX;
};

// The whole pages of an object that nobody writes once it is loaded: its
// read-only loadable segments, less every page that a writable segment, the
// part made read-only after relocation or the loader's zeros reach. None
// when the object relocates its code in place.
std::vector<AddressRange> UnwrittenPages(const std::vector<LoadedSegment>& segments,
                                         std::size_t pageSize, bool relocatesCode);

struct ReleasedPages {
    std::size_t bytes = 0;  // asked to be let go of
    int refused = 0;        // ranges the kernel refused (locked memory, say)
};

// Lets go of the unwritten pages of every loaded object (not the kernel's
// own vDSO). No object can be unloaded meanwhile: the loader's list is held
// throughout, and the loader unmaps an object only while it holds it.
ReleasedPages ReleaseUnwrittenPages();

}  // namespace qm::bench
