#include "vcl/StaticText.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <optional>
#include <utility>

#include "vcl/Application.h"
#include "vcl/qt/Accessible.h"
#include "vcl/qt/Palette.h"
#include "vcl/qt/Widget.h"

namespace vcl {
namespace {

TMouseButton ButtonOf(Qt::MouseButton button) {
    if (button == Qt::RightButton) return TMouseButton::mbRight;
    if (button == Qt::MiddleButton) return TMouseButton::mbMiddle;
    return TMouseButton::mbLeft;
}

TShiftState ShiftOf(const QMouseEvent* event) {
    TShiftState shift = 0;
    const auto mods = event->modifiers();
    if (mods & Qt::ShiftModifier) shift |= ssShift;
    if (mods & Qt::AltModifier) shift |= ssAlt;
    if (mods & Qt::ControlModifier) shift |= ssCtrl;
    const auto buttons = event->buttons() | event->button();
    if (buttons & Qt::LeftButton) shift |= ssLeft;
    if (buttons & Qt::RightButton) shift |= ssRight;
    if (buttons & Qt::MiddleButton) shift |= ssMiddle;
    return shift;
}

// Space and Enter (of either keyboard block), with no modifier held.
bool IsActivation(const QKeyEvent* event) {
    const int key = event->key();
    return (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) &&
           (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// The label as assistive technology sees it: its caption as its name (the widget's accessible
// name), the role and the description that the label gives, and for a button or a link a press
// action. The press runs
// the click after the assistive technology has had its answer, as a command may open a modal
// dialog.
class LabelAccessible : public QAccessibleWidget {
public:
    LabelAccessible(QWidget* widget, TStaticText* owner) : QAccessibleWidget(widget), owner_(owner) {}

    QAccessible::Role role() const override {
        switch (owner_->AccessibleRole()) {
            case TAccessibleRole::arButton:
                return QAccessible::Button;
            case TAccessibleRole::arLink:
                return QAccessible::Link;
            case TAccessibleRole::arStaticText:
                break;
        }
        return QAccessible::StaticText;
    }

    QString text(QAccessible::Text which) const override {
        if (which == QAccessible::Description) return QString::fromStdString(owner_->AccessibleDescription());
        return QAccessibleWidget::text(which);
    }

    QStringList actionNames() const override {
        QStringList names;
        if (Pressable()) names << pressAction();
        return names + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override {
        if (action != pressAction()) return QAccessibleWidget::doAction(action);
        if (!Pressable()) return;
        TStaticText* owner = owner_;
        QTimer::singleShot(0, widget(), [owner] {
            if (owner->Enabled()) Dispatch([owner] { owner->Click(); });
        });
    }

private:
    bool Pressable() const { return owner_->AccessibleRole() != TAccessibleRole::arStaticText && owner_->Enabled(); }
    TStaticText* owner_;
};

class Label : public QLabel, public AccessibleWidget {
public:
    explicit Label(TStaticText* owner) : owner_(owner) {}

    bool Over() const { return over_; }
    QAccessibleInterface* MakeAccessible() override { return new LabelAccessible(this, owner_); }

protected:
    // Only a focused label is given keys: it is a tab stop, and enabled.
    void keyPressEvent(QKeyEvent* event) override {
        if (!IsActivation(event)) return QLabel::keyPressEvent(event);
        if (!event->isAutoRepeat()) Dispatch([this] { owner_->Click(); });
    }
    // The focus shows as a dotted frame around the text, in the text's colour, its foot
    // below an underline.
    void paintEvent(QPaintEvent* event) override {
        QLabel::paintEvent(event);
        if (!hasFocus()) return;
        QPainter painter(this);
        QPen pen(palette().color(QPalette::WindowText));
        pen.setStyle(Qt::DotLine);
        painter.setPen(pen);
        const int frameHeight = std::min(height(), fontMetrics().height() + 2);
        painter.drawRect(0, 0, width() - 1, frameHeight - 1);
    }

    // Enter and leave reach disabled labels as well. While a button pressed on
    // the label is held, Qt sends the label the pointer's moves instead of
    // enter and leave; the label then tells them itself as the pointer crosses
    // its edge, so the pressed label learns of the pointer going off and back.
    void enterEvent(QEnterEvent* event) override {
        QLabel::enterEvent(event);
        Follow(true);
    }
    void leaveEvent(QEvent* event) override {
        QLabel::leaveEvent(event);
        Follow(false);
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        QLabel::mouseMoveEvent(event);
        if (event->buttons() != Qt::NoButton) Follow(rect().contains(event->position().toPoint()));
    }
    void mousePressEvent(QMouseEvent* event) override {
        const QPoint at = event->position().toPoint();
        if (event->button() == Qt::LeftButton) leftPressed_ = true;
        if (owner_->OnMouseDown)
            Dispatch([&] { owner_->OnMouseDown(owner_, ButtonOf(event->button()), ShiftOf(event), at.x(), at.y()); });
    }
    // The click and then the mouse-up event run at the release. What the pointer
    // does meanwhile is told after both: a click that opens a modal dialog makes
    // Qt send the label a leave as the dialog comes up, and the label is to keep
    // what it shows until the dialog has closed and the mouse-up has run.
    void mouseReleaseEvent(QMouseEvent* event) override {
        const QPoint at = event->position().toPoint();
        releasing_ = true;
        if (event->button() == Qt::LeftButton) {
            const bool click = leftPressed_ && rect().contains(at);
            leftPressed_ = false;
            if (click) Dispatch([this] { owner_->Click(); });
        }
        if (owner_->OnMouseUp)
            Dispatch([&] { owner_->OnMouseUp(owner_, ButtonOf(event->button()), ShiftOf(event), at.x(), at.y()); });
        releasing_ = false;
        // A leave told meanwhile may be the dialog's: where the pointer is now decides.
        if (const auto told = std::exchange(toldMeanwhile_, std::nullopt)) Follow(*told || PointerOver());
    }

private:
    void Follow(bool over) {
        if (releasing_) {
            toldMeanwhile_ = over;
            return;
        }
        if (over == over_) return;
        over_ = over;
        Dispatch([this, over] { over ? owner_->MouseEnter() : owner_->MouseLeave(); });
    }
    bool PointerOver() const { return QApplication::widgetAt(QCursor::pos()) == this; }

    TStaticText* owner_;
    bool leftPressed_ = false;
    bool over_ = false;
    bool releasing_ = false;
    std::optional<bool> toldMeanwhile_;
};

}  // namespace

TStaticText::TStaticText(TForm* parent) : TControl(parent, HandleOf(new Label(this))) {
    auto* label = static_cast<QLabel*>(WidgetOf(this));
    label->setAutoFillBackground(false);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setFocusPolicy(Qt::NoFocus);
    font_.OnChange = [this] {
        ShowFont(WidgetOf(this), font_, QPalette::WindowText);
        QPalette palette = WidgetOf(this)->palette();
        palette.setColor(QPalette::Disabled, QPalette::WindowText, ToQColor(font_.Color()).darker(160));
        WidgetOf(this)->setPalette(palette);
        Resize();
    };
    font_.OnChange();
}

// The caption is the label's accessible name as well: Qt tells a screen reader of each change
// of that name once, and of a caption set again unchanged not at all.
void TStaticText::SetCaption(const std::string& caption) {
    if (caption == caption_) return;
    caption_ = caption;
    const QString text = QString::fromStdString(caption);
    static_cast<QLabel*>(WidgetOf(this))->setText(text);
    WidgetOf(this)->setAccessibleName(text);
    Resize();
}

bool TStaticText::MouseOver() const { return static_cast<const Label*>(WidgetOf(this))->Over(); }

void TStaticText::SetTabStop(bool stop) { WidgetOf(this)->setFocusPolicy(stop ? Qt::TabFocus : Qt::NoFocus); }

void TStaticText::Repaint() { WidgetOf(this)->repaint(); }
void TStaticText::Invalidate() { WidgetOf(this)->update(); }

void TStaticText::Resize() {
    QWidget* label = WidgetOf(this);
    const QSize hint = static_cast<QLabel*>(label)->sizeHint();
    label->resize(hint.width(), std::max(label->height(), hint.height()));
}

bool MouseCaptured() { return QGuiApplication::mouseButtons() != Qt::NoButton; }

}  // namespace vcl
