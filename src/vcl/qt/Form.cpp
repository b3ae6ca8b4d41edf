/*
 * Backs a form with a top-level Qt window, reached through WidgetOf from every method. The
 * constructor ties the font's change callback to the window and paints it black. The destructor
 * pops the components before it deletes the window.
 */
#include "vcl/Form.h"

#include <QAccessibleWidget>

#include "vcl/qt/Accessible.h"
#include "vcl/qt/Palette.h"
#include "vcl/qt/Widget.h"

namespace vcl {
namespace {

// The top-level window, a frame named by its title to assistive technology.
class Window : public QWidget, public AccessibleWidget {
public:
    Window()
        : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                               Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint) {}
    QAccessibleInterface* MakeAccessible() override { return new QAccessibleWidget(this, QAccessible::Window); }
};

}  // namespace

TForm::TForm() : handle_(HandleOf(new Window)) {
    // Without auto-fill, the Window colour that SetColor puts into the palette would not be
    // painted behind the form.
    WidgetOf(this)->setAutoFillBackground(true);
    font_.OnChange = [this] { WidgetOf(this)->setFont(ToQFont(font_)); };
    SetColor(clBlack);
}

TForm::~TForm() {
    // Components go first, while the window they sit on still exists.
    while (!components_.empty()) components_.pop_back();
    delete WidgetOf(this);
}

std::string TForm::Caption() const { return WidgetOf(this)->windowTitle().toStdString(); }
void TForm::SetCaption(const std::string& caption) { WidgetOf(this)->setWindowTitle(QString::fromStdString(caption)); }

void TForm::SetBounds(int left, int top, int clientWidth, int clientHeight) {
    // A fixed size sets both the minimum and maximum, so the window cannot be resized; the
    // position is applied after the size.
    WidgetOf(this)->setFixedSize(clientWidth, clientHeight);
    WidgetOf(this)->move(left, top);
}

void TForm::SetColor(TColor color) {
    color_ = color;
    SetWidgetColor(WidgetOf(this), QPalette::Window, color);
}

void TForm::Show() { WidgetOf(this)->show(); }
void TForm::Close() { WidgetOf(this)->close(); }
bool TForm::Visible() const { return WidgetOf(this)->isVisible(); }
bool TForm::Minimized() const { return WidgetOf(this)->isMinimized(); }
void TForm::Minimize() { WidgetOf(this)->showMinimized(); }

// Chains each control to the next, so Tab moves through the list in order; three controls give two
// links, a to b and b to c, while fewer than two set nothing.
void TForm::LinkTabOrder(const std::vector<TControl*>& ordered) {
    for (std::size_t i = 1; i < ordered.size(); ++i)
        QWidget::setTabOrder(WidgetOf(ordered[i - 1]), WidgetOf(ordered[i]));
}

}  // namespace vcl
