/*
 * Keeps the check list's entries in the model and changes them only through its operations, so the
 * view shows each change at once. Program calls check the index first and raise EListError. They
 * then call Changed, which runs OnChange directly. The user's actions, reported by the view, also
 * run Changed first, then OnClick or OnClickCheck through Dispatch, so any error those raise
 * reaches the error report.
 */
#include "vcl/CheckListBox.h"

#include <new>

#include "vcl/Application.h"
#include "vcl/CheckListModel.h"

namespace vcl {

TCheckListBox::~TCheckListBox() = default;

void TCheckListBox::CheckIndex(int i) const {
    // For example, i = 5 in a list of five entries raises "List index out of bounds (5)".
    if (i < 0 || i >= Count()) throw EListError("List index out of bounds (" + std::to_string(i) + ")");
}

void TCheckListBox::Changed() {
    if (OnChange) OnChange();
}

int TCheckListBox::Count() const { return int(model_->entries.size()); }

const std::string& TCheckListBox::Text(int i) const {
    CheckIndex(i);
    return model_->entries[i].text;
}

bool TCheckListBox::Checked(int i) const {
    CheckIndex(i);
    return model_->entries[i].ticked;
}

void TCheckListBox::SetChecked(int i, bool ticked) {
    CheckIndex(i);
    // An unchanged tick returns before Changed, so OnChange does not fire.
    if (model_->entries[i].ticked == ticked) return;
    model_->SetTicked(i, ticked);
    Changed();
}

int TCheckListBox::ItemIndex() const { return model_->Current(); }

void TCheckListBox::SetItemIndex(int i) {
    // Any negative i skips the check and clears the current entry; Changed fires even when nothing
    // was current.
    if (i >= 0) CheckIndex(i);
    model_->SetCurrent(i < 0 ? -1 : i);
    Changed();
}

int TCheckListBox::Add(const std::string& text) {
    // The count taken before appending is the new entry's index: with three entries, Add returns
    // 3.
    const int i = Count();
    // A failed allocation or an oversized vector becomes EListError, and Changed is not run.
    try {
        model_->Append(text);
    } catch (const std::bad_alloc&) {
        throw EListError("Unable to insert a line");
    } catch (const std::length_error&) {
        throw EListError("Unable to insert a line");
    }
    Changed();
    return i;
}

void TCheckListBox::Delete(int i) {
    CheckIndex(i);
    // This is read before Remove, because afterwards index i names the following entry.
    const bool wasCurrent = ItemIndex() == i;
    model_->Remove(i);
    if (wasCurrent) model_->SetCurrent(-1);
    Changed();
}

void TCheckListBox::Move(int from, int to) {
    CheckIndex(from);
    CheckIndex(to);
    if (from == to) return;
    model_->MoveRow(from, to);
    Changed();
}

void TCheckListBox::Clear() {
    model_->RemoveAll();
    model_->SetCurrent(-1);
    Changed();
}

void TCheckListBox::UserMadeCurrent() {
    Changed();
    if (OnClick) Dispatch([this] { OnClick(this); });
}

void TCheckListBox::UserToggled(int i) {
    // An index the view passes out of range is ignored rather than raised, since this runs inside
    // the view's event handling.
    if (i < 0 || i >= Count()) return;
    model_->SetTicked(i, !model_->entries[i].ticked);
    Changed();
    if (OnClickCheck) Dispatch([this] { OnClickCheck(this); });
}

void TCheckListBox::UserDropped(const std::vector<std::string>& files) {
    if (OnDropFiles) Dispatch([this, &files] { OnDropFiles(this, files); });
}

}  // namespace vcl
