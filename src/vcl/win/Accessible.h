#pragma once
// The layer's controls in Microsoft Active Accessibility, which screen readers read. A control's
// window answers WM_GETOBJECT for its client area with an object of its own, which gives what the
// control tells beyond the system's standard object for the window (its name, role, state,
// value, description, default action, and the check list's entries as its children) and hands
// the rest (place, focus, parent and navigation among windows) to the standard object.

#include "vcl/win/Win.h"

#include <oleacc.h>

namespace vcl::win {

class AccessibleObject : public IAccessible, public IOleWindow {
public:
    AccessibleObject(HWND window, IAccessible* standard);
    virtual ~AccessibleObject();
    AccessibleObject(const AccessibleObject&) = delete;
    AccessibleObject& operator=(const AccessibleObject&) = delete;

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // IDispatch
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params,
                                     VARIANT* result, EXCEPINFO* exception, UINT* argument) override;

    // IOleWindow: the control's window.
    HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override;
    HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

    // IAccessible: the standard object's answers; the name is the control's accessible name
    // where it has one.
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override;
    HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override;
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override;
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override;
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override;
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override;
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override;
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override;
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override;
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, LONG* topic) override;
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override;
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override;
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override;
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override;
    HRESULT STDMETHODCALLTYPE accSelect(LONG flags, VARIANT child) override;
    HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height, VARIANT child) override;
    HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* end) override;
    HRESULT STDMETHODCALLTYPE accHitTest(LONG left, LONG top, VARIANT* child) override;
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override;
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override;
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override;

protected:
    HWND Window() const { return window_; }
    IAccessible* Standard() const { return standard_; }
    // The control behind the window; nullptr once it is gone, when the object answers that it
    // is no longer connected.
    TControl* Control() const;
    // The child that a child id names: 0 for the control itself, 1 and up for its children; -1
    // for none of them.
    int ChildOf(const VARIANT& child) const;
    virtual int ChildCount() const { return 0; }

private:
    LONG references_ = 1;
    HWND window_;
    IAccessible* standard_;
};

// Makes a control's object from the system's standard one, which it takes over.
using AccessibleMaker = AccessibleObject* (*)(HWND window, IAccessible* standard);

// The maker of a window's object; a control without one gets the plain object above. nullptr
// takes the maker away.
void SetAccessibleMaker(HWND window, AccessibleMaker make);
AccessibleObject* MakeLabelAccessible(HWND window, IAccessible* standard);
AccessibleObject* MakeCheckListAccessible(HWND window, IAccessible* standard);

// The answer to WM_GETOBJECT: the control's object for OBJID_CLIENT; false for the other
// objects, which stay the system's.
bool AnswerGetObject(HWND window, WPARAM wParam, LPARAM lParam, LRESULT& result);

// An assistive technology asked for a default action: posted to the control's window, so that
// the action runs after the caller has had its answer (it may open a modal dialog), through the
// window's own handling of the click or key that it stands for. wParam is the child.
constexpr UINT kDefaultActionMessage = WM_APP + 2;

// A BSTR of a text; nullptr (S_FALSE) for an empty one.
HRESULT TextAnswer(const std::string& text, BSTR* answer);
HRESULT TextAnswer(const std::wstring& text, BSTR* answer);
HRESULT NumberAnswer(LONG number, VARIANT* answer);

// Tells assistive technology of a change of the control's client area (child 0) or of a child.
void TellChange(HWND window, DWORD event, LONG child = CHILDID_SELF);

}  // namespace vcl::win
