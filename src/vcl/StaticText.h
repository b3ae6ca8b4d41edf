#pragma once
// A static text: a caption in its own font that reports clicks and mouse
// presses, and is told when the pointer comes onto it and goes off it. It
// sizes itself to its text. A label that is a tab stop takes the keyboard
// focus with Tab and Shift+Tab (never with a click), shows it with a dotted
// frame around its text, and runs its click on Space and Enter.

#include <memory>
#include <string>

#include "vcl/Control.h"
#include "vcl/Font.h"

namespace vcl {

// What a label is to assistive technology.
enum class TAccessibleRole { arStaticText, arButton, arLink };

class TStaticText : public TControl {
public:
    explicit TStaticText(TForm* parent);

    std::string Caption() const { return caption_; }
    void SetCaption(const std::string& caption);
    // The font the label shows; every change shows at once.
    TFont* Font() { return &font_; }

    TNotifyEvent OnClick;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;

    // The left button, pressed on the label, was released over it: runs OnClick.
    virtual void Click();
    // The pointer came onto the label / went off it.
    virtual void MouseEnter() {}
    virtual void MouseLeave() {}
    // True from the enter until the leave.
    bool MouseOver() const;

    void SetTabStop(bool stop);
    // To assistive technology the caption is the label's name; the role and a description
    // beside the name are the label's to say. A button or a link offers a press action, which
    // runs the click as a click does, unless the label is disabled.
    virtual TAccessibleRole AccessibleRole() const { return TAccessibleRole::arStaticText; }
    virtual std::string AccessibleDescription() const { return {}; }

    void Repaint();     // paints the label now
    void Invalidate();  // paints the label at the next chance

private:
    void Resize();
    std::string caption_;
    TFont font_;
};

// True while a mouse button is held down in this application.
bool MouseCaptured();

}  // namespace vcl
