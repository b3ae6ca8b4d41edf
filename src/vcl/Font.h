#pragma once
// A font: name, height in pixels, style and colour. A control
// shows its font and follows every change of it.

#include <functional>
#include <string>

#include "vcl/Types.h"

namespace vcl {

enum TFontStyle : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = unsigned;

// The old desktop's dialog font, every font's name until it is given another. Windows has it;
// on Linux desktops a narrow sans face of similar metrics stands in for it.
inline constexpr const char* kDialogFont = "MS Sans Serif";

class TFont : public TObject {
public:
    TFont();

    const std::string& Name() const { return name_; }
    int Height() const { return height_; }
    TFontStyles Style() const { return style_; }
    TColor Color() const { return color_; }

    void SetName(const std::string& name);
    void SetHeight(int pixels);
    void SetStyle(TFontStyles style);
    void SetColor(TColor color);
    // Copies every attribute of the other font into this one.
    void Assign(const TFont& other);

    // Called after every change.
    std::function<void()> OnChange;

private:
    void Changed();
    std::string name_;
    int height_;
    TFontStyles style_ = 0;
    TColor color_ = clBlack;
};

}  // namespace vcl
