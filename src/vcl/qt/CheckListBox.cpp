/*
 * Builds the check list box on a CheckListView that owns its Qt model, and exposes that model
 * through the platform-neutral CheckListModel. The control's font and base colour are applied to
 * the view.
 */
#include "vcl/CheckListBox.h"

#include "vcl/qt/CheckListView.h"
#include "vcl/qt/Palette.h"
#include "vcl/qt/Widget.h"

namespace vcl {

THandle MakeCheckListView(TForm*, TCheckListBox* owner) {
    auto* entries = new QtCheckListModel;
    auto* view = new CheckListView(owner, entries);
    // Parenting the model to the view ties the model's lifetime to the view, and the model reaches
    // its view through this parent.
    entries->setParent(view);
    return HandleOf(view);
}

CheckListModel* ModelOf(THandle view) {
    return static_cast<QtCheckListModel*>(static_cast<CheckListView*>(WidgetOf(view))->model());
}

TCheckListBox::TCheckListBox(TForm* parent)
    : TControl(parent, MakeCheckListView(parent, this)), model_(ModelOf(Handle())) {
    font_.OnChange = [this] { ShowFont(WidgetOf(this), font_, QPalette::Text); };
    // Called once here, so the initial font shows before any change is made to it.
    font_.OnChange();
}

void TCheckListBox::SetColor(TColor color) { SetWidgetColor(WidgetOf(this), QPalette::Base, color); }

}  // namespace vcl
