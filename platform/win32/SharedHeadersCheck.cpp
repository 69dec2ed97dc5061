// Compiled only: every header that model/, window/ and the platform seams
// share, after the system's own headers, so that no name in them is one of the
// system headers' macros (NIM_ADD, WM_MOUSEMOVE, MessageBox, interface, ...).
#include <windows.h>
// After windows.h: the headers the Windows platform code uses.
#include <commctrl.h>
#include <iphlpapi.h>
#include <oleauto.h>
#include <shellapi.h>

#include "CInterface.h"
#include "CInterfaces.h"
#include "CIpHelper.h"
#include "DateTimeText.h"
#include "EventBoundary.h"
#include "IfTableLayout.h"
#include "IfTableRow.h"
#include "InterfaceCodes.h"
#include "InterfaceRows.h"
#include "LittleEndian.h"
#include "NotifyIconData.h"
#include "OleDate.h"
#include "Seams.h"
#include "TextCodec.h"
#include "Texts.h"
#include "Toolkit.h"
#include "Win32Platform.h"
#include "frmInterfaces.h"
