/*
 * An IAccessible for the label windows. Each method first finds the TStaticText behind the window,
 * answering CO_E_OBJNOTCONNECTED when there is none, and rejects any child but the object itself.
 * The state starts from the standard object's and has its focusable, unavailable and linked bits
 * set anew from the label. The default action is posted to the label's window, whose own procedure
 * runs the click.
 */
#include "vcl/StaticText.h"
#include "vcl/win/Accessible.h"

namespace vcl::win {
namespace {

// A label as assistive technology sees it: its caption as its name, the role and description
// that the label gives, a tab stop as focusable, and for a button or a link, while it is
// enabled, a default action that runs the click as Space and Enter on it do.
class LabelAccessible : public AccessibleObject {
public:
    using AccessibleObject::AccessibleObject;

    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
        const TStaticText* label = Label();
        if (!label) return CO_E_OBJNOTCONNECTED;
        if (ChildOf(child) != CHILDID_SELF) return E_INVALIDARG;
        return TextAnswer(label->Caption(), name);
    }

    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
        const TStaticText* label = Label();
        if (!label) return CO_E_OBJNOTCONNECTED;
        if (ChildOf(child) != CHILDID_SELF) return E_INVALIDARG;
        switch (label->AccessibleRole()) {
            case TAccessibleRole::arButton:
                return NumberAnswer(ROLE_SYSTEM_PUSHBUTTON, role);
            case TAccessibleRole::arLink:
                return NumberAnswer(ROLE_SYSTEM_LINK, role);
            case TAccessibleRole::arStaticText:
                break;
        }
        // Plain static text, and any role not named above, is read as static text.
        return NumberAnswer(ROLE_SYSTEM_STATICTEXT, role);
    }

    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
        const TStaticText* label = Label();
        if (!label) return CO_E_OBJNOTCONNECTED;
        if (ChildOf(child) != CHILDID_SELF) return E_INVALIDARG;
        const HRESULT answer = AccessibleObject::get_accState(child, state);
        if (FAILED(answer)) return answer;
        // A state that is not a number starts from zero.
        if (state->vt != VT_I4) NumberAnswer(0, state);
        // These three bits are cleared so that only the label's own state sets them.
        LONG flags = state->lVal & ~(STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_UNAVAILABLE | STATE_SYSTEM_LINKED);
        if (!label->Enabled())
            flags |= STATE_SYSTEM_UNAVAILABLE;
        else if (GetWindowLongPtrW(Window(), GWL_STYLE) & WS_TABSTOP)
            flags |= STATE_SYSTEM_FOCUSABLE;
        // A link is marked linked whether or not it is enabled.
        if (label->AccessibleRole() == TAccessibleRole::arLink) flags |= STATE_SYSTEM_LINKED;
        return NumberAnswer(flags, state);
    }

    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override {
        const TStaticText* label = Label();
        if (!label) return CO_E_OBJNOTCONNECTED;
        if (ChildOf(child) != CHILDID_SELF) return E_INVALIDARG;
        return TextAnswer(label->AccessibleDescription(), description);
    }

    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
        const TStaticText* label = Label();
        if (!label) return CO_E_OBJNOTCONNECTED;
        if (ChildOf(child) != CHILDID_SELF) return E_INVALIDARG;
        // Plain or disabled labels have an empty action name.
        if (!Pressable(label)) return TextAnswer(std::wstring(), action);
        return TextAnswer(label->AccessibleRole() == TAccessibleRole::arLink ? L"Jump" : L"Press", action);
    }

    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
        const TStaticText* label = Label();
        if (!label) return CO_E_OBJNOTCONNECTED;
        if (ChildOf(child) != CHILDID_SELF) return E_INVALIDARG;
        if (!Pressable(label)) return DISP_E_MEMBERNOTFOUND;
        // Posted rather than run here, so the click runs later in the window's message handling,
        // after this call has returned.
        PostMessageW(Window(), kDefaultActionMessage, CHILDID_SELF, 0);
        return S_OK;
    }

private:
    // Null once the control is gone or when it is not a TStaticText.
    const TStaticText* Label() const { return dynamic_cast<const TStaticText*>(Control()); }
    static bool Pressable(const TStaticText* label) {
        return label->AccessibleRole() != TAccessibleRole::arStaticText && label->Enabled();
    }
};

}  // namespace

AccessibleObject* MakeLabelAccessible(HWND window, IAccessible* standard) {
    return new LabelAccessible(window, standard);
}

}  // namespace vcl::win
