/* The yardstick under Wine: an empty Win32 window, shown, with its message
   loop running and nothing else. */
#include <windows.h>

static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    /* Posts the WM_QUIT that ends the message loop; without it the process would keep waiting
       after its window is gone. */
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, w, l);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR line, int show) {
    (void)previous;
    (void)line;
    WNDCLASSA type = {0};
    type.lpfnWndProc = Procedure;
    type.hInstance = instance;
    type.hCursor = LoadCursorA(NULL, (LPCSTR)IDC_ARROW);
    /* A class brush given as a system colour is the colour's index plus one, which keeps index 0
       distinct from a null brush. */
    type.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
    type.lpszClassName = "empty";
    RegisterClassA(&type);
    HWND window = CreateWindowA("empty", "empty", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                                432, 483, NULL, NULL, instance, NULL);
    ShowWindow(window, show);
    MSG message;
    /* GetMessageA returns 0 for WM_QUIT and -1 on an error; a plain truth test would keep looping
       on the error. */
    while (GetMessageA(&message, NULL, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return 0;
}
