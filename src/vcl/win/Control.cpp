/*
 * Ties each control object to its native window. The constructor records the object on the window,
 * subclasses it with ControlProc and shows it; the destructor undoes these in reverse order and
 * destroys the window. Position and size are always read back from the window in the parent's
 * client coordinates, with nothing cached. Changes that assistive technology sees are announced
 * through TellChange.
 */
#include "vcl/Control.h"

#include "vcl/win/Accessible.h"

#include <commctrl.h>

namespace vcl {
namespace {

// What every control does alike: the pointer's shape over it, and its object for assistive
// technology.
LRESULT CALLBACK ControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data) {
    const auto* control = reinterpret_cast<const TControl*>(data);
    // Accessibility object requests are answered first; those AnswerGetObject does not handle go
    // on to the other cases.
    if (LRESULT object; message == WM_GETOBJECT && win::AnswerGetObject(window, wParam, lParam, object)) return object;
    // Only the client area gets the hand; TRUE stops further cursor handling so it is not reset.
    if (message == WM_SETCURSOR && LOWORD(lParam) == HTCLIENT && control->Cursor() == TCursor::crHandPoint) {
        SetCursor(LoadCursorW(nullptr, IDC_HAND));
        return TRUE;
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

}  // namespace

TControl::TControl(TForm* parent, THandle handle) : handle_(handle), parent_(parent) {
    HWND window = win::HwndOf(handle);
    win::SetControlOf(window, this);
    SetWindowSubclass(window, ControlProc, 0, reinterpret_cast<DWORD_PTR>(this));
    // SW_SHOWNA shows the window without activating it, so making a control does not take
    // activation.
    ShowWindow(window, SW_SHOWNA);
}

TControl::~TControl() {
    HWND window = win::HwndOf(this);
    // The subclass, whose data is this object, comes off before DestroyWindow, so ControlProc
    // never runs for a destroyed object.
    RemoveWindowSubclass(window, ControlProc, 0);
    win::SetAccessibleMaker(window, nullptr);
    win::SetControlOf(window, nullptr);
    DestroyWindow(window);
}

void TControl::SetBounds(int left, int top, int width, int height) {
    MoveWindow(win::HwndOf(this), left, top, width, height, TRUE);
}

namespace {

// The control's place in its parent's client area.
RECT PlaceOf(HWND window) {
    RECT place;
    GetWindowRect(window, &place);
    // Screen to parent client coordinates: window at screen (300, 200), parent client origin at
    // (250, 150), gives Left 50 and Top 50.
    MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&place), 2);
    return place;
}

}  // namespace

int TControl::Left() const { return PlaceOf(win::HwndOf(this)).left; }
int TControl::Top() const { return PlaceOf(win::HwndOf(this)).top; }
int TControl::Width() const {
    const RECT place = PlaceOf(win::HwndOf(this));
    return place.right - place.left;
}
int TControl::Height() const {
    const RECT place = PlaceOf(win::HwndOf(this));
    return place.bottom - place.top;
}

bool TControl::Enabled() const { return IsWindowEnabled(win::HwndOf(this)); }

// Assistive technology is told that the control became available or unavailable.
void TControl::SetEnabled(bool enabled) {
    HWND window = win::HwndOf(this);
    // Compared before EnableWindow, so the event is sent only on a real change.
    const bool change = enabled != Enabled();
    EnableWindow(window, enabled);
    InvalidateRect(window, nullptr, TRUE);
    if (change) win::TellChange(window, EVENT_OBJECT_STATECHANGE);
}

// Only stored; ControlProc reads it on each WM_SETCURSOR.
void TControl::SetCursor(TCursor cursor) { cursor_ = cursor; }

// The control's object for assistive technology answers with the name.
void TControl::SetAccessibleName(const std::string& name) {
    // Setting the same name sends no event.
    if (name == accessibleName_) return;
    accessibleName_ = name;
    win::TellChange(win::HwndOf(this), EVENT_OBJECT_NAMECHANGE);
}

}  // namespace vcl
