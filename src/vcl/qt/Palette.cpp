/*
 * Converts the layer's colours and fonts to Qt values and applies them to widgets through their
 * palettes.
 */
#include "vcl/qt/Palette.h"

#include <QStringList>
#include <QWidget>

namespace vcl {

QColor ToQColor(TColor color) { return QColor(GetRValue(color), GetGValue(color), GetBValue(color)); }

QFont ToQFont(const TFont& from) {
    QFont font;
    // The dialog font name stands for a list of families that Qt tries in order.
    if (from.Name() == kDialogFont)
        font.setFamilies(QStringList{"Liberation Sans", "Arial", "DejaVu Sans"});
    else
        font.setFamily(QString::fromStdString(from.Name()));
    // A height of zero or less falls back to 11 pixels.
    font.setPixelSize(from.Height() > 0 ? from.Height() : 11);
    font.setBold(from.Style() & fsBold);
    font.setItalic(from.Style() & fsItalic);
    font.setUnderline(from.Style() & fsUnderline);
    font.setStrikeOut(from.Style() & fsStrikeOut);
    return font;
}

void SetWidgetColor(QWidget* widget, QPalette::ColorRole role, TColor color) {
    // The palette is copied, changed in one role and set back, so the widget's other roles keep
    // their colours.
    QPalette palette = widget->palette();
    palette.setColor(role, ToQColor(color));
    widget->setPalette(palette);
}

void ShowFont(QWidget* widget, const TFont& font, QPalette::ColorRole role) {
    widget->setFont(ToQFont(font));
    SetWidgetColor(widget, role, font.Color());
}

}  // namespace vcl
