/*
 * Implements the accessible object that a control's window hands out for its client area. The
 * object wraps the system's standard object for the window and forwards almost every query to it,
 * answering the name itself when the control has one. A maker stored as a window property can
 * build a subclass that answers more. AnswerGetObject creates the standard object, picks the
 * maker, and returns the result through LresultFromObject. TextAnswer, NumberAnswer and TellChange
 * help subclasses form answers and report changes.
 */
#include "vcl/win/Accessible.h"

#include "rtl/windows/WideText.h"

namespace vcl::win {
namespace {

// This is the window property that holds the window's AccessibleMaker; SetAccessibleMaker writes
// it and AnswerGetObject reads it.
constexpr const wchar_t* kMakerProperty = L"QuilbyAccessible";

}  // namespace

// The object takes over the caller's reference on the standard object and releases it in the
// destructor; its own count starts at one, held by its creator.
AccessibleObject::AccessibleObject(HWND window, IAccessible* standard) : window_(window), standard_(standard) {}

AccessibleObject::~AccessibleObject() { standard_->Release(); }

HRESULT AccessibleObject::QueryInterface(REFIID iid, void** object) {
    if (!object) return E_POINTER;
    // IUnknown, IDispatch and IAccessible all resolve to the IAccessible base, and IOleWindow to
    // its own base; each success adds a reference, as COM requires of QueryInterface.
    if (iid == __uuidof(IUnknown) || iid == __uuidof(IDispatch) || iid == __uuidof(IAccessible))
        *object = static_cast<IAccessible*>(this);
    else if (iid == __uuidof(IOleWindow))
        *object = static_cast<IOleWindow*>(this);
    else
        *object = nullptr;
    if (!*object) return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

// Interlocked operations give concurrent AddRef and Release calls each a distinct count.
ULONG AccessibleObject::AddRef() { return ULONG(InterlockedIncrement(&references_)); }

ULONG AccessibleObject::Release() {
    const LONG left = InterlockedDecrement(&references_);
    // The last Release deletes the object, so the count returned comes from the local and not from
    // the freed member.
    if (left == 0) delete this;
    return ULONG(left);
}

HRESULT AccessibleObject::GetTypeInfoCount(UINT* count) { return standard_->GetTypeInfoCount(count); }
HRESULT AccessibleObject::GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) {
    return standard_->GetTypeInfo(index, locale, info);
}
HRESULT AccessibleObject::GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) {
    return standard_->GetIDsOfNames(iid, names, count, locale, ids);
}
// Calls through IDispatch reach this object's own answers: the type information describes
// IAccessible, whose methods it calls on this object.
HRESULT AccessibleObject::Invoke(DISPID member, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params,
                                 VARIANT* result, EXCEPINFO* exception, UINT* argument) {
    // IDispatch::Invoke accepts only IID_NULL as its interface id.
    if (!IsEqualIID(iid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
    ITypeInfo* info = nullptr;
    // Type information 0 of the standard object describes IAccessible; invoking it on this object
    // dispatches to this object's overrides, so scripted callers get the same answers as direct
    // ones.
    HRESULT answer = standard_->GetTypeInfo(0, locale, &info);
    if (FAILED(answer)) return answer;
    answer = info->Invoke(static_cast<IAccessible*>(this), member, flags, params, result, exception, argument);
    info->Release();
    return answer;
}

HRESULT AccessibleObject::GetWindow(HWND* window) {
    if (!window) return E_POINTER;
    *window = window_;
    return S_OK;
}

// IsWindow is checked first, so a destroyed window yields nullptr instead of a lookup on a dead
// handle.
TControl* AccessibleObject::Control() const { return IsWindow(window_) ? ControlOf(window_) : nullptr; }

int AccessibleObject::ChildOf(const VARIANT& child) const {
    if (child.vt != VT_I4) return -1;
    // Only VT_I4 ids count; with ChildCount 3, ids 0 through 3 pass, while 4 or -1 give -1.
    return child.lVal >= 0 && child.lVal <= ChildCount() ? int(child.lVal) : -1;
}

HRESULT AccessibleObject::get_accParent(IDispatch** parent) { return standard_->get_accParent(parent); }
HRESULT AccessibleObject::get_accChildCount(LONG* count) { return standard_->get_accChildCount(count); }
HRESULT AccessibleObject::get_accChild(VARIANT child, IDispatch** object) {
    return standard_->get_accChild(child, object);
}

HRESULT AccessibleObject::get_accName(VARIANT child, BSTR* name) {
    if (!name) return E_POINTER;
    const TControl* control = Control();
    if (!control) return CO_E_OBJNOTCONNECTED;
    // Only the control itself, child 0, takes the control's name, and only when that name is
    // non-empty; children and an empty name fall back to the standard object.
    if (ChildOf(child) == CHILDID_SELF && !control->AccessibleName().empty())
        return TextAnswer(control->AccessibleName(), name);
    return standard_->get_accName(child, name);
}

HRESULT AccessibleObject::get_accValue(VARIANT child, BSTR* value) { return standard_->get_accValue(child, value); }
HRESULT AccessibleObject::get_accDescription(VARIANT child, BSTR* description) {
    return standard_->get_accDescription(child, description);
}
HRESULT AccessibleObject::get_accRole(VARIANT child, VARIANT* role) { return standard_->get_accRole(child, role); }
HRESULT AccessibleObject::get_accState(VARIANT child, VARIANT* state) { return standard_->get_accState(child, state); }
HRESULT AccessibleObject::get_accHelp(VARIANT child, BSTR* help) { return standard_->get_accHelp(child, help); }
HRESULT AccessibleObject::get_accHelpTopic(BSTR* file, VARIANT child, LONG* topic) {
    return standard_->get_accHelpTopic(file, child, topic);
}
HRESULT AccessibleObject::get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) {
    return standard_->get_accKeyboardShortcut(child, shortcut);
}
HRESULT AccessibleObject::get_accFocus(VARIANT* child) { return standard_->get_accFocus(child); }
HRESULT AccessibleObject::get_accSelection(VARIANT* children) { return standard_->get_accSelection(children); }
HRESULT AccessibleObject::get_accDefaultAction(VARIANT child, BSTR* action) {
    return standard_->get_accDefaultAction(child, action);
}
HRESULT AccessibleObject::accSelect(LONG flags, VARIANT child) { return standard_->accSelect(flags, child); }
HRESULT AccessibleObject::accLocation(LONG* left, LONG* top, LONG* width, LONG* height, VARIANT child) {
    return standard_->accLocation(left, top, width, height, child);
}
HRESULT AccessibleObject::accNavigate(LONG direction, VARIANT start, VARIANT* end) {
    return standard_->accNavigate(direction, start, end);
}
HRESULT AccessibleObject::accHitTest(LONG left, LONG top, VARIANT* child) {
    return standard_->accHitTest(left, top, child);
}
HRESULT AccessibleObject::accDoDefaultAction(VARIANT child) { return standard_->accDoDefaultAction(child); }
// The name cannot be set from outside, so this answers E_NOTIMPL.
HRESULT AccessibleObject::put_accName(VARIANT, BSTR) { return E_NOTIMPL; }
HRESULT AccessibleObject::put_accValue(VARIANT child, BSTR value) { return standard_->put_accValue(child, value); }

void SetAccessibleMaker(HWND window, AccessibleMaker make) {
    // The maker's function pointer is stored as the property's HANDLE; a null maker removes the
    // property, so the window gets the plain object.
    if (make)
        SetPropW(window, kMakerProperty, reinterpret_cast<HANDLE>(make));
    else
        RemovePropW(window, kMakerProperty);
}

bool AnswerGetObject(HWND window, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    // The object id is a 32-bit value that may arrive without its sign extended.
    if (LONG(DWORD(lParam)) != OBJID_CLIENT || !ControlOf(window)) return false;
    IAccessible* standard = nullptr;
    // If the standard object cannot be made, false leaves WM_GETOBJECT to default handling.
    if (FAILED(CreateStdAccessibleObject(window, OBJID_CLIENT, __uuidof(IAccessible),
                                         reinterpret_cast<void**>(&standard))))
        return false;
    const auto make = reinterpret_cast<AccessibleMaker>(GetPropW(window, kMakerProperty));
    AccessibleObject* object = make ? make(window, standard) : new AccessibleObject(window, standard);
    // LresultFromObject holds its own reference for the caller, so the creation reference is
    // dropped right after.
    result = LresultFromObject(__uuidof(IAccessible), wParam, static_cast<IAccessible*>(object));
    object->Release();
    return true;
}

HRESULT TextAnswer(const std::wstring& text, BSTR* answer) {
    if (!answer) return E_POINTER;
    *answer = nullptr;
    if (text.empty()) return S_FALSE;
    *answer = SysAllocStringLen(text.data(), UINT(text.size()));
    return *answer ? S_OK : E_OUTOFMEMORY;
}

// Narrow text is passed through WidenShown and answered as wide text.
HRESULT TextAnswer(const std::string& text, BSTR* answer) { return TextAnswer(rtl::WidenShown(text), answer); }

HRESULT NumberAnswer(LONG number, VARIANT* answer) {
    if (!answer) return E_POINTER;
    // Only vt and lVal are set, giving a 32-bit integer variant.
    answer->vt = VT_I4;
    answer->lVal = number;
    return S_OK;
}

// The event names OBJID_CLIENT, the same object that AnswerGetObject hands out for this window.
void TellChange(HWND window, DWORD event, LONG child) { NotifyWinEvent(event, window, OBJID_CLIENT, child); }

}  // namespace vcl::win
