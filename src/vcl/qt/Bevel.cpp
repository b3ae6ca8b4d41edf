/*
 * Draws TBevel as a two-pixel etched line, grey above white, across the widget's full width. The
 * custom widget reports itself to assistive technology as a separator.
 */
#include "vcl/Bevel.h"

#include <QAccessibleWidget>
#include <QPainter>

#include "vcl/qt/Accessible.h"
#include "vcl/qt/Widget.h"

namespace vcl {
namespace {

// To assistive technology the line is a separator.
class TopLine : public QWidget, public AccessibleWidget {
public:
    QAccessibleInterface* MakeAccessible() override { return new QAccessibleWidget(this, QAccessible::Separator); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(QColor(128, 128, 128));
        // width() - 1 is the last pixel column, so each line spans the whole widget.
        painter.drawLine(0, 0, width() - 1, 0);
        painter.setPen(QColor(255, 255, 255));
        painter.drawLine(0, 1, width() - 1, 1);
    }
};

}  // namespace

TBevel::TBevel(TForm* parent) : TControl(parent, HandleOf(new TopLine)) {
    // Clicks pass through the line to whatever lies beneath it.
    WidgetOf(this)->setAttribute(Qt::WA_TransparentForMouseEvents);
}

}  // namespace vcl
