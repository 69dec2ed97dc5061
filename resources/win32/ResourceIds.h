#pragma once

// Resource numbers shared by quillmere.rc and the toolkit. Plain macros: the
// resource compiler reads this file too.
#define QM_IDI_WINDOW 1
// ImageList1, the tray icons: picture n is QM_IDI_TRAY1 + n - 1.
#define QM_IDI_TRAY1 101
// ImageList2, the activity pictures: picture n is QM_IDB_PICTURE1 + n - 1.
#define QM_IDB_PICTURE1 201
