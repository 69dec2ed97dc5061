#include "OleDate.h"

#include <cmath>
#include <ctime>

namespace qm {

OleDate OleDateFromUnixLocal(double unixSeconds) {
    if (!std::isfinite(unixSeconds)) return kZeroDate;
    // Beyond what time_t and localtime can place; keep the UTC value.
    long offset = 0;
    if (std::fabs(unixSeconds) < 1e15) {
        std::time_t t = static_cast<std::time_t>(std::floor(unixSeconds));
        std::tm local{};
        if (localtime_r(&t, &local) != nullptr) offset = local.tm_gmtoff;
    }
    return (unixSeconds + static_cast<double>(offset)) / 86400.0 + kUnixEpochOleDay;
}

}  // namespace qm
