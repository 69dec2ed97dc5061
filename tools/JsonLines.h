#pragma once

#include <string>
#include <string_view>

#include "InterfaceFields.h"
#include "SystemTable.h"

// The table for scripts as JSON lines: one object per interface, each on one
// line, every column under its name. Numbers are written the same in every
// locale.
namespace qm::tool {

// A UTF-8 text as a JSON string, quotes included.
std::string JsonString(std::string_view utf8);
// A number as JSON writes it: 12 significant digits, null when it is none.
std::string JsonNumber(double value, int significant = 12);

// A property under its name, "name":value; texts up to their first NUL.
std::string JsonMember(const PropertyDoc& property, const CInterface& record);

// The record's 22 properties under their names (texts up to their first
// NUL), then OctetsReceived64 and OctetsSent64 when counters is given; no
// line break.
std::string JsonRecord(const CInterface& record, const ByteCounters* counters);

}  // namespace qm::tool
