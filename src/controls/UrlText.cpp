#include "controls/UrlText.h"

#include "vcl/LinkOpener.h"

TUrlText::TUrlText(vcl::TForm* parent) : vcl::TStaticText(parent) {
    SetCursor(vcl::TCursor::crHandPoint);
    SetTabStop(true);
}

vcl::TFont* TUrlText::HighLightFont() {
    if (!highLightFont_) highLightFont_ = std::make_unique<vcl::TFont>();
    return highLightFont_.get();
}

void TUrlText::Click() {
    // The click event comes first, so it may still change the target of this click.
    vcl::TStaticText::Click();
    if (Url != kNoLink) vcl::OpenLink(Url);
}

vcl::TAccessibleRole TUrlText::AccessibleRole() const {
    return Url == kNoLink ? vcl::TAccessibleRole::arButton : vcl::TAccessibleRole::arLink;
}

std::string TUrlText::AccessibleDescription() const { return Url == kNoLink ? std::string() : Url; }

void TUrlText::SetEnabled(bool enabled) {
    vcl::TStaticText::SetEnabled(enabled);
    if (!enabled)
        MouseLeave();
    else if (MouseOver())
        MouseEnter();
}

void TUrlText::MouseEnter() {
    // A held button (a press on this or another label) means the pointer is
    // being dragged across: no highlight then. Only a plain label saves its
    // font, so a second enter can never take the highlight for the own font.
    if (highlighted_ || !Enabled() || vcl::MouseCaptured()) return;
    savedFont_.Assign(*Font());
    Font()->Assign(*HighLightFont());
    highlighted_ = true;
    Repaint();
}

void TUrlText::MouseLeave() {
    // The leave puts back the font that the enter replaced, whatever became
    // of the label in between.
    if (!highlighted_) return;
    highlighted_ = false;
    Font()->Assign(savedFont_);
    Invalidate();
}
