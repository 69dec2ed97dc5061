#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "FakeIfTableSource.h"

// The rows that the table's readers are tested with.
namespace qm::test {

// A gigabit Ethernet card with its address, 00-0A-95-9D-68-16, and the fake
// row's defaults: type 6, MTU 1500, up and operational.
inline fake::Row GigabitEthernet(std::uint32_t index, std::u16string name, std::string descr) {
    fake::Row r;
    r.name = std::move(name);
    r.index = index;
    r.speed = 1000000000;
    r.physAddr = {0x00, 0x0A, 0x95, 0x9D, 0x68, 0x16};
    r.descr = std::move(descr);
    return r;
}

// The six counters of each direction, in the table's order.
inline constexpr std::array<std::uint32_t fake::Row::*, 6> kReceiveCounters{
    &fake::Row::inOctets,   &fake::Row::inUcastPkts, &fake::Row::inNUcastPkts,
    &fake::Row::inDiscards, &fake::Row::inErrors,    &fake::Row::inUnknownProtos};
inline constexpr std::array<std::uint32_t fake::Row::*, 6> kSendCounters{
    &fake::Row::outOctets,   &fake::Row::outUcastPkts, &fake::Row::outNUcastPkts,
    &fake::Row::outDiscards, &fake::Row::outErrors,    &fake::Row::outQLen};

// Each direction's counters count up by one from their first value, so that
// two swapped counters show.
inline void CountUp(fake::Row& r, std::uint32_t receiveFirst, std::uint32_t sendFirst) {
    for (auto counter : kReceiveCounters) r.*counter = receiveFirst++;
    for (auto counter : kSendCounters) r.*counter = sendFirst++;
}

// Every counter at the same value.
inline void SetCounters(fake::Row& r, std::uint32_t value) {
    for (auto counter : kReceiveCounters) r.*counter = value;
    for (auto counter : kSendCounters) r.*counter = value;
}

}  // namespace qm::test
