#include "vcl/Bevel.h"

#include "vcl/win/Win.h"

namespace vcl {
namespace {

// A sunken line along the top edge: a grey line over a white one, on the form's colour. The
// pointer goes through it to what lies below.
LRESULT CALLBACK BevelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_NCHITTEST:
            return HTTRANSPARENT;
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT: {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(window, &paint);
            RECT area;
            GetClientRect(window, &area);
            win::Fill(dc, area, win::BackgroundOf(window));
            const RECT shadow{0, 0, area.right, 1}, light{0, 1, area.right, 2};
            FillRect(dc, &shadow, GetSysColorBrush(COLOR_BTNSHADOW));
            FillRect(dc, &light, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
            EndPaint(window, &paint);
            return 0;
        }
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

THandle MakeBevel(TForm* parent) {
    static const wchar_t* name = win::WindowClass(L"QuilbyBevel", BevelProc);
    return win::HandleOf(CreateWindowExW(0, name, L"", WS_CHILD, 0, 0, 0, 0, win::ParentWindow(parent), nullptr,
                                         win::Instance(), nullptr));
}

}  // namespace

TBevel::TBevel(TForm* parent) : TControl(parent, MakeBevel(parent)) {}

}  // namespace vcl
