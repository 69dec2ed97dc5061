/*
 * Asks the kernel to drop those pages of the loaded ELF objects that can be read back from their
 * files. ReleaseUnwrittenPages walks the objects with dl_iterate_phdr, and ReleaseObject turns
 * each one's program headers into segments. UnwrittenPages then works out the page ranges by
 * arithmetic alone, without touching memory, and ReleaseObject passes them to madvise, adding up
 * the outcome in the ReleasedPages reached through the data pointer.
 */
#include "ResidentPages.h"

#include <elf.h>
#include <link.h>
#include <sys/auxv.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

namespace qm::bench {

namespace {

std::uintptr_t Down(std::uintptr_t a, std::size_t page) {
    return a / page * page;
}
std::uintptr_t Up(std::uintptr_t a, std::size_t page) {
    // An aligned address stays put: with 4096-byte pages 8192 gives 8192, and 8193 gives 12288.
    return (a + page - 1) / page * page;
}

// The ranges sorted and joined where they touch or overlap.
std::vector<AddressRange> Joined(std::vector<AddressRange> ranges) {
    std::sort(ranges.begin(), ranges.end(),
              [](const AddressRange& a, const AddressRange& b) { return a.begin < b.begin; });
    std::vector<AddressRange> out;
    for (const AddressRange& r : ranges) {
        if (r.begin >= r.end) continue;
        // Sorting by begin makes the last range the only one to compare with; the maximum matters
        // when r lies wholly inside it.
        if (!out.empty() && r.begin <= out.back().end)
            out.back().end = std::max(out.back().end, r.end);
        else
            out.push_back(r);
    }
    return out;
}

// Text relocations are written into the code pages themselves, so a page read back from the file
// would lack them. An object may announce them by the DT_TEXTREL tag or by a bit in DT_FLAGS.
bool RelocatesCode(const dl_phdr_info& info) {
    for (int i = 0; i < info.dlpi_phnum; ++i) {
        const ElfW(Phdr)& ph = info.dlpi_phdr[i];
        if (ph.p_type != PT_DYNAMIC) continue;
        const auto* d = reinterpret_cast<const ElfW(Dyn)*>(info.dlpi_addr + ph.p_vaddr);
        for (; d->d_tag != DT_NULL; ++d) {
            if (d->d_tag == DT_TEXTREL) return true;
            if (d->d_tag == DT_FLAGS && (d->d_un.d_val & DF_TEXTREL)) return true;
        }
    }
    return false;
}

int ReleaseObject(dl_phdr_info* info, std::size_t, void* data) {
    auto& released = *static_cast<ReleasedPages*>(data);
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    // The vDSO is the kernel's, not a file's.
    const std::uintptr_t vdso = getauxval(AT_SYSINFO_EHDR);
    // The vDSO is recognised by its program headers lying within the page where its ELF header
    // starts.
    const auto headers = reinterpret_cast<std::uintptr_t>(info->dlpi_phdr);
    if (vdso != 0 && headers >= vdso && headers < vdso + page) return 0;

    std::vector<LoadedSegment> segments;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& ph = info->dlpi_phdr[i];
        const std::uintptr_t begin = info->dlpi_addr + ph.p_vaddr;
        const AddressRange range{begin, begin + ph.p_memsz};
        if (ph.p_type == PT_LOAD)
            segments.push_back(
                {LoadedSegment::Kind::Load, range, (ph.p_flags & PF_W) != 0, ph.p_filesz});
        else if (ph.p_type == PT_GNU_RELRO)
            segments.push_back({LoadedSegment::Kind::MadeReadOnlyAfterRelocation, range});
    }
    for (const AddressRange& r : UnwrittenPages(segments, page, RelocatesCode(*info))) {
        // On a private file mapping MADV_DONTNEED discards modified copies as well, and the next
        // touch reads the file again; a written page in these ranges would lose its data.
        if (madvise(reinterpret_cast<void*>(r.begin), r.end - r.begin, MADV_DONTNEED) == 0)
            released.bytes += r.end - r.begin;
        else
            ++released.refused;
    }
    // A nonzero result would stop dl_iterate_phdr before the remaining objects.
    return 0;
}

}  // namespace

std::vector<AddressRange> UnwrittenPages(const std::vector<LoadedSegment>& segments,
                                         std::size_t pageSize, bool relocatesCode) {
    if (relocatesCode) return {};
    std::vector<AddressRange> unwritten;
    std::vector<AddressRange> written;
    for (const LoadedSegment& s : segments) {
        // A partial page at either end is shared with whatever lies beside it.
        const AddressRange whole{Down(s.range.begin, pageSize), Up(s.range.end, pageSize)};
        if (s.kind == LoadedSegment::Kind::Load && !s.writable) {
            unwritten.push_back(whole);
            const std::size_t size = s.range.end - s.range.begin;
            // With 0x1000-byte pages, a segment from 0x1000 to 0x4000 with 0x1800 file bytes has
            // zeros from 0x2800, so 0x2000 to 0x4000 counts as written.
            if (s.fileBytes < size)
                written.push_back({Down(s.range.begin + s.fileBytes, pageSize), whole.end});
        } else {
            written.push_back(whole);
        }
    }
    unwritten = Joined(std::move(unwritten));
    written = Joined(std::move(written));
    std::vector<AddressRange> out;
    // Cuts the written ranges out of a copy of each unwritten one, whose begin moves past each
    // cut. Pages 0 to 10 less 2 to 3 and 5 to 6 leave 0 to 2, 3 to 5 and 6 to 10. This relies on
    // Joined having sorted the written ranges.
    for (AddressRange r : unwritten) {
        for (const AddressRange& w : written) {
            if (w.end <= r.begin || w.begin >= r.end) continue;
            if (w.begin > r.begin) out.push_back({r.begin, w.begin});
            r.begin = std::max(r.begin, w.end);
            if (r.begin >= r.end) break;
        }
        if (r.begin < r.end) out.push_back(r);
    }
    return out;
}

ReleasedPages ReleaseUnwrittenPages() {
    ReleasedPages released;
    dl_iterate_phdr(ReleaseObject, &released);
    return released;
}

}  // namespace qm::bench
