#pragma once
// The Qt side of the check list: the model over the entries, the view that
// turns the user's clicks and keys into the list's events, the painting, and
// the entries as assistive technology sees them.

#include <QAbstractListModel>
#include <QListView>
#include <string>

#include "vcl/CheckListModel.h"
#include "vcl/qt/Accessible.h"

namespace vcl {

class CheckListView;

// The entries as Qt's model; the current entry is the view's.
class QtCheckListModel : public QAbstractListModel, public CheckListModel {
public:
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    void Append(const std::string& text) override;
    void Remove(int i) override;
    void MoveRow(int from, int to) override;
    void RemoveAll() override;
    void SetTicked(int i, bool ticked) override;
    int Current() const override;
    void SetCurrent(int i) override;

private:
    CheckListView* View() const;
};

class CheckListView : public QListView, public AccessibleWidget {
public:
    CheckListView(TCheckListBox* owner, QtCheckListModel* model);
    static constexpr int kBoxWidth = 13;

    // The user's click in the box of entry `row`: the entry becomes current and its tick
    // changes, and a screen reader is told the new tick.
    void ClickBox(int row);
    QAccessibleInterface* MakeAccessible() override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void Toggle(int row);
    TCheckListBox* owner_;
};

}  // namespace vcl
