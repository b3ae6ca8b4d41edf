#include "vcl/CheckListBox.h"

#include <algorithm>
#include <utility>

#include "rtl/windows/WideText.h"
#include "vcl/CheckListModel.h"
#include "vcl/win/Accessible.h"

#include <commctrl.h>
#include <shellapi.h>

namespace vcl {
namespace {

constexpr int kBoxSize = 13;
constexpr const wchar_t* kModelProperty = L"QuilbyCheckList";

// The list view of the system, in report view with one column and no header, over the entries
// as a virtual list: it holds their number only and asks for the texts and ticks it shows, so
// that it stays quick with many entries. The ticks are state images of its own. The list view's own clicks, Space and
// right button are taken over here, so that the events tell only the user's moves and toggles.
class ListViewModel : public CheckListModel {
public:
    ListViewModel(TCheckListBox* owner, HWND view) : owner(owner), view(view) {}

    TCheckListBox* owner;
    HWND view;
    win::FontHandle font;
    TColor textColor = clBlack;
    TColor background = clWhite;
    int current = -1;
    int shown = -1;        // the entry that the view shows as current
    int counted = 0;       // the number of entries that the view knows
    bool pending = false;  // the current entry is yet to be shown
    int told = -1;         // the current entry that assistive technology was last told of

    // The view learns the new number of entries when it next draws or is used: telling it is
    // slow, and a command may add thousands at once.
    void Append(const std::string& text) override {
        entries.push_back({text, false});
        if (int(entries.size()) == counted + 1) InvalidateRect(view, nullptr, FALSE);
    }

    void Count() {
        if (counted == int(entries.size())) return;
        counted = int(entries.size());
        ListView_SetItemCountEx(view, counted, LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
    }

    void Remove(int i) override {
        entries.erase(entries.begin() + i);
        const int was = current;
        Shown(was > i ? was - 1 : was == i ? -1 : was);
    }

    // The current entry goes with its row, as the others stay with theirs.
    void MoveRow(int from, int to) override {
        CheckListEntry entry = std::move(entries[from]);
        entries.erase(entries.begin() + from);
        entries.insert(entries.begin() + to, std::move(entry));
        int moved = current;
        if (current == from)
            moved = to;
        else if (from < current && current <= to)
            moved = current - 1;
        else if (to <= current && current < from)
            moved = current + 1;
        Shown(moved);
    }

    void RemoveAll() override {
        entries.clear();
        Shown(-1);
    }

    void SetTicked(int i, bool ticked) override {
        entries[i].ticked = ticked;
        if (i < counted) ListView_RedrawItems(view, i, i);
        win::TellChange(view, EVENT_OBJECT_STATECHANGE, i + 1);
    }

    int Current() const override { return current; }

    // The view shows the current entry when it next draws or is used, as a cursor move may pass
    // thousands of entries.
    void SetCurrent(int i) override {
        current = i;
        if (!std::exchange(pending, true)) InvalidateRect(view, nullptr, FALSE);
    }

    // Brings the view up to the entries: their number, and the current entry, scrolled into
    // view. Only the entry that showed as current is changed: the view is single-selection.
    void Sync() {
        const bool apply = std::exchange(pending, false);
        Count();
        if (!apply) return;
        if (shown >= 0 && shown != current && shown < counted)
            ListView_SetItemState(view, shown, 0, LVIS_SELECTED | LVIS_FOCUSED);
        shown = current;
        if (current < 0) {
            told = -1;
            return;
        }
        ListView_SetItemState(view, current, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        ListView_EnsureVisible(view, current, FALSE);
        if (std::exchange(told, current) != current) TellCurrent(EVENT_OBJECT_SELECTION);
    }

    // Tells assistive technology of the current entry: that it is selected, or that it has the
    // focus, which it has while the list has it.
    void TellCurrent(DWORD event) {
        if (current < 0) return;
        if (event == EVENT_OBJECT_SELECTION) win::TellChange(view, event, current + 1);
        if (GetFocus() == view) win::TellChange(view, EVENT_OBJECT_FOCUS, current + 1);
    }

    // The user moved the view's current entry with a key.
    void Moved(int i) {
        shown = i;
        UserMadeCurrent(i);
    }

    // The boxes, unticked and ticked, in the text's colour on the list's background.
    void DrawBoxes() {
        HDC screen = GetDC(nullptr);
        HDC dc = CreateCompatibleDC(screen);
        HBITMAP boxes = CreateCompatibleBitmap(screen, 2 * kBoxSize, kBoxSize);
        ReleaseDC(nullptr, screen);
        HGDIOBJ oldBitmap = SelectObject(dc, boxes);
        RECT all{0, 0, 2 * kBoxSize, kBoxSize};
        win::Fill(dc, all, background);
        HPEN pen = CreatePen(PS_SOLID, 1, win::ColorRef(textColor));
        HGDIOBJ oldPen = SelectObject(dc, pen);
        HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
        for (int box = 0; box < 2; ++box) {
            const int left = box * kBoxSize + 1;
            Rectangle(dc, left, 1, left + kBoxSize - 2, kBoxSize - 1);
        }
        const int left = kBoxSize + 1, mid = kBoxSize / 2;
        const POINT tick[] = {{left + 2, mid}, {left + mid - 2, kBoxSize - 4}, {left + kBoxSize - 4, 3}};
        Polyline(dc, tick, 3);
        SelectObject(dc, oldBrush);
        SelectObject(dc, oldPen);
        DeleteObject(pen);
        SelectObject(dc, oldBitmap);
        DeleteDC(dc);
        HIMAGELIST images = ImageList_Create(kBoxSize, kBoxSize, ILC_COLOR24, 2, 0);
        ImageList_Add(images, boxes, nullptr);
        DeleteObject(boxes);
        if (HIMAGELIST old = ListView_SetImageList(view, images, LVSIL_STATE)) ImageList_Destroy(old);
    }

    // Entry i as the user made it current: it becomes the only selected one.
    void UserMadeCurrent(int i) {
        SetCurrent(i);
        owner->UserMadeCurrent();
    }

    // A click in entry i's box: the entry becomes current, and its tick changes.
    void ClickBox(int i) {
        UserMadeCurrent(i);
        owner->UserToggled(i);
    }

private:
    // The entries shown anew after rows have changed places, with `now` the current one.
    void Shown(int now) {
        SetCurrent(now);
        InvalidateRect(view, nullptr, TRUE);
    }
};

ListViewModel* ModelOfView(HWND view) { return static_cast<ListViewModel*>(ModelOf(win::HandleOf(view))); }

// The one column spans the list.
void FitColumn(HWND view) {
    RECT area;
    GetClientRect(view, &area);
    ListView_SetColumnWidth(view, 0, area.right - area.left);
}

std::vector<std::string> DroppedFiles(HDROP drop) {
    std::vector<std::string> files;
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        std::wstring file(DragQueryFileW(drop, i, nullptr, 0) + 1, L'\0');
        file.resize(DragQueryFileW(drop, i, file.data(), UINT(file.size())));
        files.push_back(rtl::Narrow(file));
    }
    DragFinish(drop);
    return files;
}

bool NoModifier() { return GetKeyState(VK_SHIFT) >= 0 && GetKeyState(VK_CONTROL) >= 0 && GetKeyState(VK_MENU) >= 0; }

LRESULT CALLBACK ListProc(HWND view, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data) {
    auto* model = reinterpret_cast<ListViewModel*>(data);
    if (message != WM_NCDESTROY) model->Sync();
    switch (message) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            SetFocus(view);
            LVHITTESTINFO hit{};
            hit.pt = {short(LOWORD(lParam)), short(HIWORD(lParam))};
            const int i = ListView_HitTest(view, &hit);
            if (i < 0 || i >= int(model->entries.size())) return 0;
            if (hit.flags & LVHT_ONITEMSTATEICON)
                model->ClickBox(i);
            else
                model->UserMadeCurrent(i);
            return 0;
        }
        case win::kDefaultActionMessage: {
            // The default action of an assistive technology on child wParam, entry wParam - 1.
            const int i = int(wParam) - 1;
            if (i >= 0 && i < int(model->entries.size())) model->ClickBox(i);
            return 0;
        }
        case WM_SETFOCUS: {
            const LRESULT result = DefSubclassProc(view, message, wParam, lParam);
            model->TellCurrent(EVENT_OBJECT_FOCUS);
            return result;
        }
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
        case WM_RBUTTONDBLCLK:
        case WM_MBUTTONDOWN:
        case WM_MBUTTONUP:
        case WM_MBUTTONDBLCLK:
        case WM_LBUTTONUP:
        case WM_CONTEXTMENU:
            return 0;
        case WM_KEYDOWN:
            if (wParam == VK_SPACE && NoModifier()) {
                if (model->current >= 0) model->owner->UserToggled(model->current);
                return 0;
            }
            [[fallthrough]];
        case WM_CHAR: {
            if (message == WM_CHAR && wParam == L' ') return 0;
            // The arrow and paging keys, and typing the first letters of an entry.
            const LRESULT result = DefSubclassProc(view, message, wParam, lParam);
            const int after = ListView_GetNextItem(view, -1, LVNI_FOCUSED);
            if (after >= 0 && after != model->current) model->Moved(after);
            return result;
        }
        case WM_DROPFILES:
            model->owner->UserDropped(DroppedFiles(reinterpret_cast<HDROP>(wParam)));
            return 0;
        case WM_SIZE: {
            const LRESULT result = DefSubclassProc(view, message, wParam, lParam);
            FitColumn(view);
            return result;
        }
        case WM_NCDESTROY:
            RemoveWindowSubclass(view, ListProc, 1);
            RemovePropW(view, kModelProperty);
            if (HIMAGELIST images = ListView_GetImageList(view, LVSIL_STATE)) ImageList_Destroy(images);
            delete model;
            break;
    }
    return DefSubclassProc(view, message, wParam, lParam);
}

}  // namespace

THandle MakeCheckListView(TForm* parent, TCheckListBox* owner) {
    HWND view = CreateWindowExW(0, WC_LISTVIEWW, L"",
                                WS_CHILD | WS_TABSTOP | WS_VSCROLL | LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SINGLESEL |
                                    LVS_SHOWSELALWAYS | LVS_NOSORTHEADER | LVS_OWNERDATA,
                                0, 0, 0, 0, win::ParentWindow(parent), nullptr, win::Instance(), nullptr);
    ListView_SetExtendedListViewStyle(view, LVS_EX_FULLROWSELECT);
    ListView_SetCallbackMask(view, LVIS_STATEIMAGEMASK);
    LVCOLUMNW column{};
    column.mask = LVCF_WIDTH;
    ListView_InsertColumn(view, 0, &column);
    auto* model = new ListViewModel(owner, view);
    SetPropW(view, kModelProperty, model);
    win::SetAccessibleMaker(view, win::MakeCheckListAccessible);
    SetWindowSubclass(view, ListProc, 1, reinterpret_cast<DWORD_PTR>(model));
    DragAcceptFiles(view, TRUE);
    return win::HandleOf(view);
}

CheckListModel* ModelOf(THandle view) {
    return static_cast<ListViewModel*>(GetPropW(win::HwndOf(view), kModelProperty));
}

TCheckListBox::TCheckListBox(TForm* parent)
    : TControl(parent, MakeCheckListView(parent, this)), model_(ModelOf(Handle())) {
    font_.OnChange = [this] {
        auto* model = static_cast<ListViewModel*>(model_);
        model->font.Make(font_);
        model->textColor = font_.Color();
        SendMessageW(model->view, WM_SETFONT, WPARAM(model->font.Get()), TRUE);
        ListView_SetTextColor(model->view, win::ColorRef(font_.Color()));
        model->DrawBoxes();
    };
    font_.OnChange();
}

void TCheckListBox::SetColor(TColor color) {
    auto* model = static_cast<ListViewModel*>(model_);
    model->background = color;
    ListView_SetBkColor(model->view, win::ColorRef(color));
    ListView_SetTextBkColor(model->view, win::ColorRef(color));
    model->DrawBoxes();
    InvalidateRect(model->view, nullptr, TRUE);
}

namespace {

// The entry's text and tick, asked for by the list view as it shows them.
void Describe(const ListViewModel& model, LVITEMW& item) {
    static std::wstring text;
    const int i = item.iItem;
    if (i < 0 || i >= int(model.entries.size())) return;
    if (item.mask & LVIF_TEXT) {
        text = rtl::WidenShown(model.entries[i].text);
        item.pszText = text.data();
    }
    if (item.mask & LVIF_STATE) {
        item.state = (item.state & ~LVIS_STATEIMAGEMASK) | INDEXTOSTATEIMAGEMASK(model.entries[i].ticked ? 2 : 1);
        item.stateMask |= LVIS_STATEIMAGEMASK;
    }
}

// Typing the first letters of an entry: the next entry from `start` on, round the list, whose
// text begins with them, whatever their case.
int Find(const ListViewModel& model, const NMLVFINDITEMW& find) {
    if (!(find.lvfi.flags & (LVFI_STRING | LVFI_PARTIAL)) || !find.lvfi.psz) return -1;
    const std::wstring typed = find.lvfi.psz;
    const int count = int(model.entries.size());
    for (int step = 0; step < count; ++step) {
        const int i = (std::max(find.iStart, 0) + step) % count;
        const std::wstring text = rtl::WidenShown(model.entries[i].text);
        if (text.size() >= typed.size() &&
            CompareStringOrdinal(text.data(), int(typed.size()), typed.data(), int(typed.size()), TRUE) == CSTR_EQUAL)
            return i;
    }
    return -1;
}

}  // namespace

bool win::CheckListNotice(NMHDR* header, LRESULT& result) {
    const ListViewModel* model = ModelOfView(header->hwndFrom);
    if (!model) return false;
    if (header->code == LVN_GETDISPINFOW) {
        Describe(*model, reinterpret_cast<NMLVDISPINFOW*>(header)->item);
        result = 0;
        return true;
    }
    if (header->code == LVN_ODFINDITEMW) {
        result = Find(*model, *reinterpret_cast<NMLVFINDITEMW*>(header));
        return true;
    }
    return false;
}

}  // namespace vcl
