/*
 * Holds a font's attributes and calls OnChange after each setter that changes one.
 */
#include "vcl/Font.h"

namespace vcl {

// A new font is kDialogFont at 11 pixels, with no style, in black.
TFont::TFont() : name_(kDialogFont), height_(11) {}

void TFont::SetName(const std::string& name) {
    // Setting the same value returns early, so OnChange does not fire.
    if (name_ == name) return;
    name_ = name;
    Changed();
}

void TFont::SetHeight(int pixels) {
    if (height_ == pixels) return;
    height_ = pixels;
    Changed();
}

void TFont::SetStyle(TFontStyles style) {
    if (style_ == style) return;
    style_ = style;
    Changed();
}

void TFont::SetColor(TColor color) {
    if (color_ == color) return;
    color_ = color;
    Changed();
}

void TFont::Assign(const TFont& other) {
    name_ = other.name_;
    height_ = other.height_;
    style_ = other.style_;
    color_ = other.color_;
    // Assign calls Changed once, even when no attribute differs.
    Changed();
}

void TFont::Changed() {
    if (OnChange) OnChange();
}

}  // namespace vcl
