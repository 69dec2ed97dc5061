#include "OleDate.h"

#include <cmath>
#include <ctime>

namespace qm {

namespace {

// The local zone's offset from UTC at t, in seconds; false where the C
// library cannot place t.
bool LocalOffset(std::time_t t, long& offset) {
    std::tm local{};
#ifdef _WIN32
    if (localtime_s(&local, &t) != 0) return false;
#else
    if (localtime_r(&t, &local) == nullptr) return false;
#endif
    // The local wall clock read as if it were UTC, less the moment itself.
    const long long wall =
        DaysFromCivil(local.tm_year + 1900LL, local.tm_mon + 1, local.tm_mday) * 86400 +
        local.tm_hour * 3600LL + local.tm_min * 60LL + local.tm_sec;
    offset = static_cast<long>(wall - static_cast<long long>(t));
    return true;
}

}  // namespace

long long DaysFromCivil(long long y, unsigned m, unsigned d) {
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

void CivilFromDays(long long z, long long& y, unsigned& m, unsigned& d) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<long long>(yoe) + era * 400 + (m <= 2);
}

OleDate OleDateFromUnixLocal(double unixSeconds) {
    if (!std::isfinite(unixSeconds)) return kZeroDate;
    // Beyond what time_t and localtime can place; keep the UTC value.
    long offset = 0;
    if (std::fabs(unixSeconds) < 1e15) {
        if (!LocalOffset(static_cast<std::time_t>(std::floor(unixSeconds)), offset)) offset = 0;
    }
    return (unixSeconds + static_cast<double>(offset)) / 86400.0 + kUnixEpochOleDay;
}

}  // namespace qm
