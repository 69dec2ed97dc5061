#pragma once

// The 8-byte OLE Automation date: days since midnight, 30 December 1899,
// with the time of day as the fraction. Stored bit for bit; never computed on
// in the record.
namespace qm {

using OleDate = double;

inline constexpr OleDate kZeroDate = 0.0;

// Days between 1899-12-30 and 1970-01-01.
inline constexpr double kUnixEpochOleDay = 25569.0;

// Days since 1970-01-01 of a proleptic Gregorian date, and back (H. Hinnant's
// method): no C library call, so any year the OLE range holds.
long long DaysFromCivil(long long y, unsigned m, unsigned d);
void CivilFromDays(long long z, long long& y, unsigned& m, unsigned& d);

// Unix seconds (UTC) as an OLE date in the local time zone.
OleDate OleDateFromUnixLocal(double unixSeconds);

}  // namespace qm
