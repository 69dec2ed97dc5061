#pragma once

#include <cstddef>
#include <cstdint>

#include "LittleEndian.h"

// The interface table image: a 4-byte row count, then fixed 860-byte rows.
// All integers are little-endian unsigned 32-bit.
namespace qm::iftable {

inline constexpr std::size_t kNumEntriesOffset = 0;
inline constexpr std::size_t kRowsOffset = 4;
inline constexpr std::size_t kRowSize = 860;

inline constexpr std::size_t kNameOffset = 0;  // 256 UTF-16LE code units
inline constexpr std::size_t kNameUnits = 256;
inline constexpr std::size_t kIndexOffset = 512;
inline constexpr std::size_t kTypeOffset = 516;
inline constexpr std::size_t kMtuOffset = 520;
inline constexpr std::size_t kSpeedOffset = 524;
inline constexpr std::size_t kPhysAddrLenOffset = 528;
inline constexpr std::size_t kPhysAddrOffset = 532;
inline constexpr std::size_t kPhysAddrSize = 8;
inline constexpr std::size_t kAdminStatusOffset = 540;
inline constexpr std::size_t kOperStatusOffset = 544;
inline constexpr std::size_t kLastChangeOffset = 548;
inline constexpr std::size_t kInOctetsOffset = 552;
inline constexpr std::size_t kInUcastPktsOffset = 556;
inline constexpr std::size_t kInNUcastPktsOffset = 560;
inline constexpr std::size_t kInDiscardsOffset = 564;
inline constexpr std::size_t kInErrorsOffset = 568;
inline constexpr std::size_t kInUnknownProtosOffset = 572;
inline constexpr std::size_t kOutOctetsOffset = 576;
inline constexpr std::size_t kOutUcastPktsOffset = 580;
inline constexpr std::size_t kOutNUcastPktsOffset = 584;
inline constexpr std::size_t kOutDiscardsOffset = 588;
inline constexpr std::size_t kOutErrorsOffset = 592;
inline constexpr std::size_t kOutQLenOffset = 596;
inline constexpr std::size_t kDescrLenOffset = 600;
inline constexpr std::size_t kDescrOffset = 604;
inline constexpr std::size_t kDescrSize = 256;

static_assert(kDescrOffset + kDescrSize == kRowSize);

// Answers of the table source.
inline constexpr std::uint32_t kNoError = 0;
inline constexpr std::uint32_t kErrorNotSupported = 50;
inline constexpr std::uint32_t kErrorInsufficientBuffer = 122;
// The system has a table but could not give it this time.
inline constexpr std::uint32_t kErrorGenFailure = 31;

using qm::ReadU32;
using qm::WriteU32;

inline constexpr std::size_t ImageSize(std::size_t rows) {
    return kRowsOffset + rows * kRowSize;
}

// The byte count of a table travels in 32 bits: no image is larger, and none
// holds more rows than fit in it.
inline constexpr std::uint64_t kMaxImageSize = 0xFFFFFFFFu;
inline constexpr std::uint64_t kMaxRows = (kMaxImageSize - kRowsOffset) / kRowSize;

}  // namespace qm::iftable
