#pragma once
// The entries of a check list and the platform's view of them. The check list changes its
// entries only through these operations, and each one is shown at once.

#include <string>
#include <vector>

#include "vcl/Types.h"

namespace vcl {

class TCheckListBox;
class TForm;

struct CheckListEntry {
    std::string text;
    bool ticked = false;
};

class CheckListModel {
public:
    virtual ~CheckListModel() = default;

    std::vector<CheckListEntry> entries;

    virtual void Append(const std::string& text) = 0;
    virtual void Remove(int i) = 0;
    virtual void MoveRow(int from, int to) = 0;  // to is an index of the list without the entry
    virtual void RemoveAll() = 0;
    virtual void SetTicked(int i, bool ticked) = 0;
    virtual int Current() const = 0;  // -1 when no entry is current
    // Makes entry i the only current one and scrolls it into view; -1: none.
    virtual void SetCurrent(int i) = 0;
};

// The platform's list view for the check list, over a new model that the view owns.
THandle MakeCheckListView(TForm* parent, TCheckListBox* owner);
CheckListModel* ModelOf(THandle view);

}  // namespace vcl
