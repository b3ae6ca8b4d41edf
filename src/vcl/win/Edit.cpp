#include "vcl/Edit.h"

#include "vcl/win/Win.h"

namespace vcl {
namespace {

// The font of the box, made anew at every change; its colour is the form's to give (WM_CTLCOLOREDIT).
struct EditFont {
    win::FontHandle font;
};

THandle MakeEdit(TForm* parent) {
    return win::HandleOf(CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"", WS_CHILD | WS_TABSTOP | ES_AUTOHSCROLL, 0, 0,
                                         0, 0, win::ParentWindow(parent), nullptr, win::Instance(), nullptr));
}

}  // namespace

TEdit::TEdit(TForm* parent) : TControl(parent, MakeEdit(parent)) {
    auto font = std::make_shared<EditFont>();
    font_.OnChange = [this, font] {
        font->font.Make(font_);
        SendMessageW(win::HwndOf(this), WM_SETFONT, WPARAM(font->font.Get()), TRUE);
    };
    font_.OnChange();
}

std::string TEdit::Text() const { return win::TextOf(win::HwndOf(this)); }
void TEdit::SetText(const std::string& text) { win::SetTextOf(win::HwndOf(this), text); }

}  // namespace vcl
