#pragma once
// A top-level window of fixed size with a client area of the form's colour.
// The form owns its components and releases them when it is destroyed.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "vcl/Font.h"
#include "vcl/Types.h"

namespace vcl {

class TControl;

// The keyboard's media keys.
enum class TMediaKey { mkPlayPause, mkPlay, mkPause, mkStop, mkNext, mkPrevious };

class TForm : public TObject {
public:
    TForm();
    ~TForm() override;
    TForm(const TForm&) = delete;
    TForm& operator=(const TForm&) = delete;

    std::string Caption() const;
    void SetCaption(const std::string& caption);
    // Place on the screen and size of the client area; the window cannot be resized.
    void SetBounds(int left, int top, int clientWidth, int clientHeight);
    void SetColor(TColor color);
    TColor Color() const { return color_; }
    TFont* Font() { return &font_; }

    void Show();
    void Close();  // as the user closing the window: the message loop ends
    bool Visible() const;
    bool Minimized() const;
    void Minimize();

    // The keyboard's media keys, where the platform hands them to a window: on Windows while the
    // window is active, and from the whole session (global hot keys) once the window has been
    // shown with the event set, unless another program holds them. Linux desktops hand them to
    // players over MPRIS instead, so there the event never comes. Runs through the error report.
    std::function<void(TMediaKey)> OnMediaKey;

    // Makes a component that the form owns and releases with itself.
    template <class T, class... Args>
    T* Own(Args&&... args) {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = component.get();
        components_.push_back(std::move(component));
        return raw;
    }

    // The platform's window of the form.
    THandle Handle() const { return handle_; }
    // Puts the controls into their tab positions; controls without one are no tab stops.
    void UpdateTabOrder();

private:
    // Gives the platform's windows the keyboard order of the controls.
    void LinkTabOrder(const std::vector<TControl*>& ordered);
    THandle handle_;
    TColor color_ = clBlack;
    TFont font_;
    std::vector<std::unique_ptr<TObject>> components_;
};

}  // namespace vcl
