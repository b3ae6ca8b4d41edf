/*
 * Shows messages as modal Qt boxes with only an OK button, owned by the main form when there is
 * one; the Stop icon maps to the critical icon and any other to none.
 */
#include <QMessageBox>

#include "vcl/Application.h"
#include "vcl/Platform.h"
#include "vcl/qt/Widget.h"

namespace vcl {
namespace {

class QtMessageBoxes : public MessageBoxService {
public:
    void Show(const std::string& text, const std::string& caption, TMsgIcon icon) override {
        QWidget* owner = Application && Application->MainForm ? WidgetOf(Application->MainForm) : nullptr;
        QMessageBox box(icon == TMsgIcon::Stop ? QMessageBox::Critical : QMessageBox::NoIcon,
                        QString::fromStdString(caption), QString::fromStdString(text), QMessageBox::Ok, owner);
        box.exec();
    }
};

}  // namespace

MessageBoxService& PlatformMessageBoxes() {
    static QtMessageBoxes boxes;
    return boxes;
}

}  // namespace vcl
