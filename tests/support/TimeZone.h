#pragma once

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

// The process's TZ, set and read again by the C library; the old value comes
// back when the guard goes.
namespace qm::test {

inline void SetTimeZone(const std::optional<std::string>& tz) {
#ifdef _WIN32
    // "TZ=" alone removes the variable.
    _putenv(("TZ=" + tz.value_or("")).c_str());
    _tzset();
#else
    if (tz) {
        setenv("TZ", tz->c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
#endif
}

class TimeZoneGuard {
  public:
    explicit TimeZoneGuard(const std::string& tz) {
        if (const char* old = std::getenv("TZ")) m_saved = old;
        SetTimeZone(tz);
    }
    ~TimeZoneGuard() { SetTimeZone(m_saved); }
    TimeZoneGuard(const TimeZoneGuard&) = delete;
    TimeZoneGuard& operator=(const TimeZoneGuard&) = delete;

    void Set(const std::string& tz) { SetTimeZone(tz); }

  private:
    std::optional<std::string> m_saved;
};

}  // namespace qm::test
