/*
 * Gives metrics and the message font for a resolution, through user32's per-resolution entries
 * where they exist and otherwise by scaling the system's own values by dpi / SystemDpi(). Each
 * entry is looked up once and kept in a static.
 */
#include "SystemMetrics.h"

#include "User32.h"

namespace qm::win {

UINT SystemDpi() {
    using ForSystem = UINT(WINAPI*)();
    static const auto forSystem = UserEntry<ForSystem>("GetDpiForSystem");
    if (forSystem) return forSystem();
    HDC dc = GetDC(nullptr);
    const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
    ReleaseDC(nullptr, dc);
    return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

// With the system at 120 dpi, a metric of 20 asked for at 144 gives 20 * 144 / 120 = 24.
int ScaledMetric(int index, UINT dpi) {
    // Already at the system's resolution: scaled from it, not from 96.
    return MulDiv(GetSystemMetrics(index), static_cast<int>(dpi), static_cast<int>(SystemDpi()));
}

LOGFONTW ScaledMessageFont(UINT dpi) {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
    LOGFONTW font = metrics.lfMessageFont;
    // A negative height keeps its sign: -12 at 96 dpi becomes -18 at 144.
    font.lfHeight = MulDiv(font.lfHeight, static_cast<int>(dpi), static_cast<int>(SystemDpi()));
    return font;
}

int MetricAt(int index, UINT dpi) {
    using ForDpi = int(WINAPI*)(int, UINT);
    static const auto forDpi = UserEntry<ForDpi>("GetSystemMetricsForDpi");
    return forDpi ? forDpi(index, dpi) : ScaledMetric(index, dpi);
}

LOGFONTW MessageFontAt(UINT dpi) {
    using ForDpi = BOOL(WINAPI*)(UINT, UINT, PVOID, UINT, UINT);
    static const auto forDpi = UserEntry<ForDpi>("SystemParametersInfoForDpi");
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    // A call that fails ends in the scaled font too, like a missing entry.
    if (forDpi && forDpi(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0, dpi))
        return metrics.lfMessageFont;
    return ScaledMessageFont(dpi);
}

}  // namespace qm::win
