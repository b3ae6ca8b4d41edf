#pragma once
// The base of every visible control: a place on its form, an enabled state,
// a tab position, a cursor and the name that assistive technology gives it.

#include <string>

#include "vcl/Types.h"

namespace vcl {

class TForm;

class TControl : public TObject {
public:
    ~TControl() override;
    TControl(const TControl&) = delete;
    TControl& operator=(const TControl&) = delete;

    void SetBounds(int left, int top, int width, int height);
    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;

    bool Enabled() const;
    virtual void SetEnabled(bool enabled);
    void SetCursor(TCursor cursor);
    TCursor Cursor() const { return cursor_; }
    int TabOrder() const { return tabOrder_; }
    void SetTabOrder(int order);  // the form puts its controls into this order
    // The name a screen reader says for the control, where it shows no caption of its own.
    void SetAccessibleName(const std::string& name);
    const std::string& AccessibleName() const { return accessibleName_; }

    // The platform's window of the control.
    THandle Handle() const { return handle_; }

protected:
    // Takes ownership of the platform's window and puts it on the form's client area.
    TControl(TForm* parent, THandle handle);
    TForm* Parent() const { return parent_; }

private:
    THandle handle_;
    TForm* parent_;
    TCursor cursor_ = TCursor::crDefault;
    int tabOrder_ = -1;
    std::string accessibleName_;
};

}  // namespace vcl
