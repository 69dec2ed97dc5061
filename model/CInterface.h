/*
 * Holds one network interface's figures and texts as plain values, with nothing computed from
 * them. A getter and its setter share one name and are told apart by the argument: Speed() reads,
 * Speed(10) writes. No setter checks its value or touches another field, so they may be called in
 * any order. Nothing here locks, so a record shared between threads needs outside care.
 */
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "OleDate.h"

namespace qm {

// One row of the interface table: a plain record, shared by reference.
class CInterface {
  public:
    // Gives the record's own string, not a copy. CInterfaces may write a record over for a later
    // table once nobody else holds it, so keep the shared pointer, or copy the text, rather than
    // the bare reference.
    const std::u16string& InterfaceName() const { return m_InterfaceName; }
    // The text setters copy into the record's own text, which keeps its room
    // when the reader writes a record over.
    void InterfaceName(std::u16string_view strNewValue) { m_InterfaceName.assign(strNewValue); }
    // The number the table's row carries for the interface, not its place in the list:
    // CInterfaces::Item takes the place, counted from 1.
    std::uint32_t InterfaceIndex() const { return m_InterfaceIndex; }
    void InterfaceIndex(std::uint32_t lngNewValue) { m_InterfaceIndex = lngNewValue; }
    // Kept as the bare number, so a value that no text or enumeration covers is still held as it
    // came.
    std::uint32_t InterfaceType() const { return m_InterfaceType; }
    void InterfaceType(std::uint32_t NewValue) { m_InterfaceType = NewValue; }
    std::uint32_t Speed() const { return m_Speed; }
    void Speed(std::uint32_t lngNewValue) { m_Speed = lngNewValue; }
    const std::u16string& AdapterAddress() const { return m_AdapterAddress; }
    void AdapterAddress(std::u16string_view strNewValue) { m_AdapterAddress.assign(strNewValue); }
    std::uint32_t AdminStatus() const { return m_AdminStatus; }
    void AdminStatus(std::uint32_t NewValue) { m_AdminStatus = NewValue; }
    std::uint32_t OperationalStatus() const { return m_OperationalStatus; }
    void OperationalStatus(std::uint32_t NewValue) { m_OperationalStatus = NewValue; }
    OleDate LastChange() const { return m_LastChange; }
    void LastChange(OleDate datNewValue) { m_LastChange = datNewValue; }
    // An unsigned 32-bit count, which can go no higher than 4294967295 before it starts again from
    // 0. Subtracting two readings in the same type still gives the right step across one such
    // turn: 5 - 4294967290 is 11.
    std::uint32_t OctetsReceived() const { return m_OctetsReceived; }
    void OctetsReceived(std::uint32_t lngNewValue) { m_OctetsReceived = lngNewValue; }
    std::uint32_t UnicastPacketsReceived() const { return m_UnicastPacketsReceived; }
    void UnicastPacketsReceived(std::uint32_t lngNewValue) {
        m_UnicastPacketsReceived = lngNewValue;
    }
    std::uint32_t MaximumTransmissionUnit() const { return m_MaximumTransmissionUnit; }
    void MaximumTransmissionUnit(std::uint32_t lngNewValue) {
        m_MaximumTransmissionUnit = lngNewValue;
    }
    std::uint32_t NonunicastPacketsReceived() const { return m_NonunicastPacketsReceived; }
    void NonunicastPacketsReceived(std::uint32_t lngNewValue) {
        m_NonunicastPacketsReceived = lngNewValue;
    }
    std::uint32_t DiscardedIncomingPackets() const { return m_DiscardedIncomingPackets; }
    void DiscardedIncomingPackets(std::uint32_t lngNewValue) {
        m_DiscardedIncomingPackets = lngNewValue;
    }
    std::uint32_t IncomingErrors() const { return m_IncomingErrors; }
    void IncomingErrors(std::uint32_t lngNewValue) { m_IncomingErrors = lngNewValue; }
    std::uint32_t UnknownProtocolPackets() const { return m_UnknownProtocolPackets; }
    void UnknownProtocolPackets(std::uint32_t lngNewValue) {
        m_UnknownProtocolPackets = lngNewValue;
    }
    // Once the list has made this record, CInterfaces::OctetsSentAt answers from here and not from
    // the table image, so a value set here shows there too.
    std::uint32_t OctetsSent() const { return m_OctetsSent; }
    void OctetsSent(std::uint32_t lngNewValue) { m_OctetsSent = lngNewValue; }
    std::uint32_t UnicastPacketsSent() const { return m_UnicastPacketsSent; }
    void UnicastPacketsSent(std::uint32_t lngNewValue) { m_UnicastPacketsSent = lngNewValue; }
    std::uint32_t NonunicastPacketsSent() const { return m_NonunicastPacketsSent; }
    void NonunicastPacketsSent(std::uint32_t lngNewValue) { m_NonunicastPacketsSent = lngNewValue; }
    std::uint32_t DiscardedOutgoingPackets() const { return m_DiscardedOutgoingPackets; }
    void DiscardedOutgoingPackets(std::uint32_t lngNewValue) {
        m_DiscardedOutgoingPackets = lngNewValue;
    }
    std::uint32_t OutgoingErrors() const { return m_OutgoingErrors; }
    void OutgoingErrors(std::uint32_t lngNewValue) { m_OutgoingErrors = lngNewValue; }
    std::uint32_t OutputQueueLength() const { return m_OutputQueueLength; }
    void OutputQueueLength(std::uint32_t lngNewValue) { m_OutputQueueLength = lngNewValue; }
    const std::u16string& InterfaceDescription() const { return m_InterfaceDescription; }
    // Sets no limit on the length: a longer text grows the string, a shorter or empty one replaces
    // it whole.
    void InterfaceDescription(std::u16string_view strNewValue) {
        m_InterfaceDescription.assign(strNewValue);
    }

  private:
    std::u16string m_InterfaceName;
    std::uint32_t m_InterfaceIndex = 0;
    std::uint32_t m_InterfaceType = 0;
    std::uint32_t m_Speed = 0;
    std::u16string m_AdapterAddress;
    std::uint32_t m_AdminStatus = 0;
    std::uint32_t m_OperationalStatus = 0;
    // A record not yet filled answers with this fixed date, as its numbers answer 0, rather than
    // with an indeterminate value.
    OleDate m_LastChange = kZeroDate;
    std::uint32_t m_OctetsReceived = 0;
    std::uint32_t m_UnicastPacketsReceived = 0;
    std::uint32_t m_MaximumTransmissionUnit = 0;
    std::uint32_t m_NonunicastPacketsReceived = 0;
    std::uint32_t m_DiscardedIncomingPackets = 0;
    std::uint32_t m_IncomingErrors = 0;
    std::uint32_t m_UnknownProtocolPackets = 0;
    std::uint32_t m_OctetsSent = 0;
    std::uint32_t m_UnicastPacketsSent = 0;
    std::uint32_t m_NonunicastPacketsSent = 0;
    std::uint32_t m_DiscardedOutgoingPackets = 0;
    std::uint32_t m_OutgoingErrors = 0;
    std::uint32_t m_OutputQueueLength = 0;
    std::u16string m_InterfaceDescription;
};

}  // namespace qm
