/*
 * Answers each accessibility query from the check list's model, which it finds through the window
 * each time rather than holding it. Each query that needs the model reports CO_E_OBJNOTCONNECTED
 * when it is gone. ChildOf turns the caller's VARIANT into an id: below zero is refused with
 * E_INVALIDARG, CHILDID_SELF (zero) goes to the base object built over the window and the standard
 * object, and id n stands for entry n - 1. Places and hits come from the list view itself, and the
 * default action is posted to the window instead of being done here.
 */
#include "vcl/CheckListModel.h"
#include "vcl/win/Accessible.h"

#include <commctrl.h>

namespace vcl::win {
namespace {

// The check list as assistive technology sees it: a list whose children are its entries, child i
// + 1 for entry i, each a list item named by its text, with its tick as the checked state, the
// current entry as the selected one (and the focused one while the list has the focus), and a
// default action that toggles the tick as a click in its box does.
class CheckListAccessible : public AccessibleObject {
public:
    using AccessibleObject::AccessibleObject;

    HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override {
        if (!count) return E_POINTER;
        if (!Model()) return CO_E_OBJNOTCONNECTED;
        *count = ChildCount();
        return S_OK;
    }

    // The entries are simple children, answered by this object with their ids.
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (!Model()) return CO_E_OBJNOTCONNECTED;
        // Entries have no object of their own, so S_FALSE with a null object tells the caller to
        // use the parent with the child id; the list itself and refused ids get E_INVALIDARG.
        return ChildOf(child) > 0 ? S_FALSE : E_INVALIDARG;
    }

    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
        const CheckListModel* model = Model();
        if (!model) return CO_E_OBJNOTCONNECTED;
        const int id = ChildOf(child);
        if (id < 0) return E_INVALIDARG;
        if (id == CHILDID_SELF) return AccessibleObject::get_accName(child, name);
        // Child id 3 is named by entry 2's text.
        return TextAnswer(model->entries[id - 1].text, name);
    }

    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
        if (!Model()) return CO_E_OBJNOTCONNECTED;
        const int id = ChildOf(child);
        if (id < 0) return E_INVALIDARG;
        return NumberAnswer(id == CHILDID_SELF ? ROLE_SYSTEM_LIST : ROLE_SYSTEM_LISTITEM, role);
    }

    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
        const CheckListModel* model = Model();
        if (!model) return CO_E_OBJNOTCONNECTED;
        const int id = ChildOf(child);
        if (id < 0) return E_INVALIDARG;
        if (id == CHILDID_SELF) return AccessibleObject::get_accState(child, state);
        const int entry = id - 1;
        LONG flags = STATE_SYSTEM_SELECTABLE | STATE_SYSTEM_FOCUSABLE;
        if (model->entries[entry].ticked) flags |= STATE_SYSTEM_CHECKED;
        if (model->Current() == entry) {
            flags |= STATE_SYSTEM_SELECTED;
            // An entry is focused only while it is current and the list view has the keyboard
            // focus.
            if (GetFocus() == Window()) flags |= STATE_SYSTEM_FOCUSED;
        }
        // The upper bound is inclusive: with top row 10 and 8 whole rows per page, entries 10 to
        // 18 count as shown, so a partly visible last row is not marked invisible.
        if (!Shown(entry)) flags |= STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_OFFSCREEN;
        return NumberAnswer(flags, state);
    }

    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
        if (!Model()) return CO_E_OBJNOTCONNECTED;
        const int id = ChildOf(child);
        if (id < 0) return E_INVALIDARG;
        if (id == CHILDID_SELF) return AccessibleObject::get_accValue(child, value);
        // Entries have no value or description of their own, so both are answered with empty text.
        return TextAnswer(std::wstring(), value);
    }

    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override {
        if (!Model()) return CO_E_OBJNOTCONNECTED;
        const int id = ChildOf(child);
        if (id < 0) return E_INVALIDARG;
        if (id == CHILDID_SELF) return AccessibleObject::get_accDescription(child, description);
        return TextAnswer(std::wstring(), description);
    }

    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
        if (!Model()) return CO_E_OBJNOTCONNECTED;
        const int id = ChildOf(child);
        if (id < 0) return E_INVALIDARG;
        if (id == CHILDID_SELF) return AccessibleObject::get_accDefaultAction(child, action);
        return TextAnswer(std::wstring(L"Toggle"), action);
    }

    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
        if (!Model()) return CO_E_OBJNOTCONNECTED;
        const int id = ChildOf(child);
        if (id < 0) return E_INVALIDARG;
        if (id == CHILDID_SELF) return AccessibleObject::accDoDefaultAction(child);
        // The toggle happens later, when the window handles the posted message as a click in entry
        // id - 1's box, so S_OK means only that the action was requested.
        PostMessageW(Window(), kDefaultActionMessage, WPARAM(id), 0);
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override {
        if (!child) return E_POINTER;
        const CheckListModel* model = Model();
        if (!model) return CO_E_OBJNOTCONNECTED;
        // While the list view lacks the focus, nothing here is focused.
        if (GetFocus() != Window()) {
            child->vt = VT_EMPTY;
            return S_FALSE;
        }
        // With no current entry, Current() is -1 and the answer is 0, the list itself.
        return NumberAnswer(model->Current() + 1, child);
    }

    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override {
        if (!children) return E_POINTER;
        const CheckListModel* model = Model();
        if (!model) return CO_E_OBJNOTCONNECTED;
        // With no current entry, nothing is selected.
        if (model->Current() < 0) {
            children->vt = VT_EMPTY;
            return S_FALSE;
        }
        return NumberAnswer(model->Current() + 1, children);
    }

    HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height, VARIANT child) override {
        if (!left || !top || !width || !height) return E_POINTER;
        if (!Model()) return CO_E_OBJNOTCONNECTED;
        const int id = ChildOf(child);
        if (id < 0) return E_INVALIDARG;
        if (id == CHILDID_SELF) return AccessibleObject::accLocation(left, top, width, height, child);
        RECT place{};
        // The item rectangle is in the list view's client coordinates; the RECT is then mapped as
        // two points to screen coordinates, which callers expect.
        if (!ListView_GetItemRect(Window(), id - 1, &place, LVIR_BOUNDS)) return E_FAIL;
        MapWindowPoints(Window(), nullptr, reinterpret_cast<POINT*>(&place), 2);
        *left = place.left;
        *top = place.top;
        *width = place.right - place.left;
        *height = place.bottom - place.top;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE accHitTest(LONG left, LONG top, VARIANT* child) override {
        if (!child) return E_POINTER;
        if (!Model()) return CO_E_OBJNOTCONNECTED;
        POINT at{left, top};
        ScreenToClient(Window(), &at);
        RECT area;
        GetClientRect(Window(), &area);
        // Points outside the client area, such as on the scroll bar, are left to the base object.
        if (!PtInRect(&area, at)) return AccessibleObject::accHitTest(left, top, child);
        LVHITTESTINFO hit{};
        hit.pt = at;
        const int entry = ListView_HitTest(Window(), &hit);
        // A point on empty space below the rows has no entry and answers the list itself.
        return NumberAnswer(entry >= 0 && entry < ChildCount() ? entry + 1 : CHILDID_SELF, child);
    }

    // From the list to its first or last entry, and from an entry to the one before or after it;
    // the list's own moves among windows are the system's.
    HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* end) override {
        if (!end) return E_POINTER;
        if (!Model()) return CO_E_OBJNOTCONNECTED;
        const int id = ChildOf(start);
        if (id < 0) return E_INVALIDARG;
        const int count = ChildCount();
        int to = 0;
        if (id == CHILDID_SELF) {
            if (direction == NAVDIR_FIRSTCHILD)
                to = count > 0 ? 1 : 0;
            else if (direction == NAVDIR_LASTCHILD)
                to = count;
            else
                return AccessibleObject::accNavigate(direction, start, end);
        } else if (direction == NAVDIR_NEXT || direction == NAVDIR_DOWN) {
            // Going on from the last child gives 0: with 5 entries, next from child 5 finds no
            // neighbour.
            to = id < count ? id + 1 : 0;
        } else if (direction == NAVDIR_PREVIOUS || direction == NAVDIR_UP) {
            // Going back from child 1 likewise gives 0.
            to = id - 1;
        }
        // Zero stands for no target, including for left and right from an entry and for first or
        // last child of an empty list.
        if (to <= 0) {
            end->vt = VT_EMPTY;
            return S_FALSE;
        }
        return NumberAnswer(to, end);
    }

protected:
    int ChildCount() const override {
        const CheckListModel* model = Model();
        // The count follows the model's entries, not the number the list view has been told of.
        return model ? int(model->entries.size()) : 0;
    }

private:
    // When Control() gives nothing, no model is looked up and every query reports the object as
    // not connected.
    const CheckListModel* Model() const { return Control() ? ModelOf(HandleOf(Window())) : nullptr; }

    // Whether the entry is in the list's visible rows.
    bool Shown(int entry) const {
        const int top = ListView_GetTopIndex(Window());
        return entry >= top && entry <= top + ListView_GetCountPerPage(Window());
    }
};

}  // namespace

// The check list's window registers this as its maker when it is created.
AccessibleObject* MakeCheckListAccessible(HWND window, IAccessible* standard) {
    return new CheckListAccessible(window, standard);
}

}  // namespace vcl::win
