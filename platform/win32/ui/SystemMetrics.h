#pragma once

#include <windows.h>

// The system's metrics and message font at a screen's resolution. Windows 10
// gives them for any resolution; Windows 7 and 8.1 give them only at the
// system's own (the primary screen's at logon), from which they are scaled.
namespace qm::win {

int MetricAt(int index, UINT dpi);
LOGFONTW MessageFontAt(UINT dpi);

// The same from the system's own resolution alone, as on Windows 7 and 8.1.
int ScaledMetric(int index, UINT dpi);
LOGFONTW ScaledMessageFont(UINT dpi);
// The resolution the system's own metrics are given at.
UINT SystemDpi();

}  // namespace qm::win
