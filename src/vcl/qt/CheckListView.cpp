/*
 * Implements the check list on Qt's item views. QtCheckListModel holds the entries and announces
 * every change through Qt's begin/end calls. CheckListView turns clicks, keys and drops into
 * events of the owning TCheckListBox, and EntryPainter draws each row as a tick box followed by
 * text. The current entry lives in the view's selection model rather than in the entries, which is
 * why the model reaches its view through its QObject parent. ListAccessible caches one
 * EntryAccessible per row and discards the whole cache on any insertion, removal, move or reset of
 * rows.
 */
#include "vcl/qt/CheckListView.h"

#include <QAccessibleWidget>
#include <QDropEvent>
#include <QFile>
#include <QHash>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTimer>

#include "vcl/Application.h"
#include "vcl/CheckListBox.h"
#include "vcl/qt/FileUrl.h"

namespace vcl {
namespace {

class EntryPainter : public QStyledItemDelegate {
public:
    explicit EntryPainter(QObject* parent) : QStyledItemDelegate(parent) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QRect row = option.rect;
        const bool current = option.state & QStyle::State_Selected;
        const QPalette& palette = option.palette;
        // The row layout is a box inset by one pixel, then the text. For example, in a row
        // starting at x = 0 the box covers pixels 1–11, the highlight starts at 15 and the text is
        // drawn from 17.
        const QRect box(row.left() + 1, row.top() + 1, CheckListView::kBoxWidth - 2, CheckListView::kBoxWidth - 2);
        painter->save();
        painter->setPen(palette.color(QPalette::Text));
        painter->drawRect(box.adjusted(0, 0, -1, -1));
        if (index.data(Qt::CheckStateRole).toInt() == Qt::Checked) {
            // The tick is two strokes meeting below the box's centre column: one down from the
            // left middle, and one up to the top right.
            painter->drawLine(box.left() + 2, box.center().y(), box.center().x() - 1, box.bottom() - 3);
            painter->drawLine(box.center().x() - 1, box.bottom() - 3, box.right() - 2, box.top() + 2);
        }
        const QRect textRect(row.left() + CheckListView::kBoxWidth + 2, row.top(),
                             row.width() - CheckListView::kBoxWidth - 2, row.height());
        const QString text = index.data(Qt::DisplayRole).toString();
        // Only the text's width plus 4 pixels is highlighted, not the whole row.
        if (current) {
            const QRect mark(textRect.left(), row.top(), option.fontMetrics.horizontalAdvance(text) + 4, row.height());
            painter->fillRect(mark, palette.color(QPalette::Highlight));
            painter->setPen(palette.color(QPalette::HighlightedText));
        }
        painter->setFont(option.font);
        painter->drawText(textRect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        // Rows are a fixed 13 pixels high, whatever the font, and setUniformItemSizes lets the
        // view rely on that.
        return {option.rect.width(), 13};
    }
};

// The local files among the dragged URLs, in their order.
std::vector<std::string> LocalFiles(const QMimeData* data) {
    std::vector<std::string> files;
    if (!data || !data->hasUrls()) return files;
    for (const QUrl& url : data->urls())
        if (std::string path = LocalFilePath(url); !path.empty()) files.push_back(std::move(path));
    return files;
}

// One entry as assistive technology sees it: a list item named by its text, with its tick as
// a checked state, and a Toggle action that clicks its box. The action runs after the
// assistive technology has had its answer, as its events may open a message box.
class EntryAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    EntryAccessible(CheckListView* view, int row) : view_(view), row_(row) {}

    int Row() const { return row_; }

    // The entry is valid while the view lives and row_ is below the current row count.
    bool isValid() const override { return view_ && row_ < view_->model()->rowCount(); }
    // The entry has no QObject of its own; it exists only as a row of the view.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return view_ ? view_->window()->windowHandle() : nullptr; }
    // Qt's lookup for the view goes through the factory, which yields the view's ListAccessible.
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(view_); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    void setText(QAccessible::Text, const QString&) override {}

    QString text(QAccessible::Text which) const override {
        if (which != QAccessible::Name || !isValid()) return {};
        return Index().data(Qt::DisplayRole).toString();
    }

    QRect rect() const override {
        if (!isValid()) return {};
        const QRect area = view_->visualRect(Index());
        return {view_->viewport()->mapToGlobal(area.topLeft()), area.size()};
    }

    QAccessible::State state() const override {
        QAccessible::State state;
        if (!isValid()) return state;
        const QModelIndex index = Index();
        state.selectable = state.focusable = state.checkable = true;
        state.selected = view_->currentIndex() == index;
        state.focused = state.selected && view_->hasFocus();
        state.checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        // The entry is reported invisible when its row lies outside the viewport, that is, when it
        // is scrolled out of view.
        state.invisible = !view_->viewport()->rect().intersects(view_->visualRect(index));
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    QStringList actionNames() const override { return {toggleAction()}; }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
    void doAction(const QString& action) override {
        if (action != toggleAction() || !isValid()) return;
        const QPersistentModelIndex entry = Index();
        CheckListView* view = view_;
        // A zero-delay timer parented to the view defers the click to the event loop, and the
        // timer is dropped if the view is destroyed first. The persistent index follows the entry
        // through row changes, and its row is read only when the timer fires.
        QTimer::singleShot(0, view, [view, entry] {
            if (entry.isValid()) view->ClickBox(entry.row());
        });
    }

private:
    QModelIndex Index() const { return view_->model()->index(row_, 0); }
    // QPointer becomes null when the view is destroyed, and that makes isValid false.
    QPointer<CheckListView> view_;
    int row_;
};

// The list with its entries as children, in their order. The entries' interfaces are made
// when asked for and kept by row until the rows change.
class ListAccessible : public QAccessibleWidget {
public:
    explicit ListAccessible(CheckListView* view) : QAccessibleWidget(view, QAccessible::List), view_(view) {
        const QAbstractItemModel* model = view->model();
        const auto forget = [this] { Forget(); };
        // The view is the context of these connections, so they end with the view. The destructor
        // also disconnects them in case this interface goes first.
        connections_ = {
            QObject::connect(model, &QAbstractItemModel::rowsInserted, view, forget),
            QObject::connect(model, &QAbstractItemModel::rowsRemoved, view, forget),
            QObject::connect(model, &QAbstractItemModel::rowsMoved, view, forget),
            QObject::connect(model, &QAbstractItemModel::modelReset, view, forget),
        };
    }
    ~ListAccessible() override {
        for (const QMetaObject::Connection& connection : connections_) QObject::disconnect(connection);
        Forget();
    }

    int childCount() const override { return view_->model()->rowCount(); }

    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= childCount()) return nullptr;
        // A cached Id gives back the interface Qt already holds for that row.
        if (const auto known = entries_.constFind(index); known != entries_.constEnd())
            return QAccessible::accessibleInterface(*known);
        // After registration Qt owns the new entry; the cache keeps only its Id.
        auto* entry = new EntryAccessible(view_, index);
        entries_.insert(index, QAccessible::registerAccessibleInterface(entry));
        return entry;
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        const auto* entry = dynamic_cast<const EntryAccessible*>(child);
        // Only an entry whose parent resolves to this interface counts, so an entry from another
        // list gives -1.
        return entry && entry->isValid() && entry->parent() == this ? entry->Row() : -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override {
        // x and y are screen coordinates, and they are mapped into the viewport because indexAt
        // expects viewport coordinates.
        const QModelIndex index = view_->indexAt(view_->viewport()->mapFromGlobal(QPoint(x, y)));
        return index.isValid() ? child(index.row()) : nullptr;
    }

    QAccessibleInterface* focusChild() const override {
        const QModelIndex current = view_->currentIndex();
        // No child has the focus unless the view has it and an entry is current.
        return view_->hasFocus() && current.isValid() ? child(current.row()) : nullptr;
    }

private:
    void Forget() {
        // Each cached interface is deleted, so no interface keeps an outdated row number after the
        // rows change.
        for (const QAccessible::Id id : std::as_const(entries_)) QAccessible::deleteAccessibleInterface(id);
        entries_.clear();
    }

    CheckListView* view_;
    // The cache is mutable because the const child() fills it.
    mutable QHash<int, QAccessible::Id> entries_;
    std::vector<QMetaObject::Connection> connections_;
};

}  // namespace

// The model is a flat list: only the invalid root has children.
int QtCheckListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(entries.size()); }

QVariant QtCheckListModel::data(const QModelIndex& index, int role) const {
    // An invalid or out-of-range index gives an empty QVariant.
    if (!index.isValid() || index.row() >= int(entries.size())) return {};
    const CheckListEntry& entry = entries[index.row()];
    // The text is decoded with the file-name encoding that QFile uses.
    if (role == Qt::DisplayRole) return QFile::decodeName(entry.text.c_str());
    if (role == Qt::CheckStateRole) return entry.ticked ? Qt::Checked : Qt::Unchecked;
    return {};
}

void QtCheckListModel::Append(const std::string& text) {
    const int i = int(entries.size());
    // Announcing the row before and after the change keeps the view and the accessible cache in
    // step with the entries.
    beginInsertRows({}, i, i);
    entries.push_back({text, false});
    endInsertRows();
}

void QtCheckListModel::Remove(int i) {
    beginRemoveRows({}, i, i);
    entries.erase(entries.begin() + i);
    endRemoveRows();
}

void QtCheckListModel::MoveRow(int from, int to) {
    // Qt's destination is the row before which the entry lands, counted in the old numbering, so a
    // move down passes to + 1. For example, moving row 1 to row 3 passes 4: erasing row 1 from
    // a,b,c,d,e and inserting at 3 gives a,c,d,b,e, with b now before the old row 4.
    beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
    CheckListEntry entry = std::move(entries[from]);
    entries.erase(entries.begin() + from);
    entries.insert(entries.begin() + to, std::move(entry));
    endMoveRows();
}

void QtCheckListModel::RemoveAll() {
    // A reset rather than a row removal, so views drop every row at once.
    beginResetModel();
    entries.clear();
    endResetModel();
}

void QtCheckListModel::SetTicked(int i, bool ticked) {
    entries[i].ticked = ticked;
    const QModelIndex changed = index(i);
    // Only the check-state role is named, so views redraw just that row's tick.
    emit dataChanged(changed, changed, {Qt::CheckStateRole});
}

// This works only once the model has been parented to a CheckListView.
CheckListView* QtCheckListModel::View() const { return static_cast<CheckListView*>(QObject::parent()); }

int QtCheckListModel::Current() const {
    const QModelIndex current = View()->selectionModel()->currentIndex();
    // Returns -1 when no entry is current.
    return current.isValid() ? current.row() : -1;
}

void QtCheckListModel::SetCurrent(int i) {
    QItemSelectionModel* selection = View()->selectionModel();
    // A negative index clears both the selection and the current entry.
    if (i < 0) {
        selection->clear();
        return;
    }
    const QModelIndex entry = index(i);
    selection->setCurrentIndex(entry, QItemSelectionModel::ClearAndSelect);
    // Scrolls so that the new current entry is in view.
    View()->scrollTo(entry);
}

CheckListView::CheckListView(TCheckListBox* owner, QtCheckListModel* model) : owner_(owner) {
    setModel(model);
    setItemDelegate(new EntryPainter(this));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setTextElideMode(Qt::ElideNone);
    setAcceptDrops(true);
}

void CheckListView::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    const QModelIndex index = indexAt(at);
    // Presses with a button other than the left one, or below the last row, do nothing and leave
    // the current entry as it is.
    if (event->button() != Qt::LeftButton || !index.isValid()) return;
    // A press within kBoxWidth pixels of the row's left edge hits the box. For example, an offset
    // of 12 toggles the entry, while 13 only makes it current.
    if (at.x() - visualRect(index).left() < kBoxWidth) return ClickBox(index.row());
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    owner_->UserMadeCurrent();
}

void CheckListView::ClickBox(int row) {
    // The entry is made current before the toggle, so when the owner hears about the toggle, the
    // clicked entry is already current.
    selectionModel()->setCurrentIndex(model()->index(row, 0), QItemSelectionModel::ClearAndSelect);
    owner_->UserMadeCurrent();
    Toggle(row);
}

void CheckListView::Toggle(int row) {
    owner_->UserToggled(row);
    // The row is checked against the count after the owner's handler has run, because the notice
    // needs an existing child.
    if (!QAccessible::isActive() || row >= model()->rowCount()) return;
    QAccessible::State changed;
    changed.checked = true;
    // The state event marks only the checked flag as changed, and child(row) goes through the
    // list's cache.
    QAccessibleStateChangeEvent event(QAccessible::queryAccessibleInterface(this)->child(row), changed);
    QAccessible::updateAccessibility(&event);
}

QAccessibleInterface* CheckListView::MakeAccessible() { return new ListAccessible(this); }

// A double-click acts as a second press, so double-clicking a box toggles it twice.
void CheckListView::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

void CheckListView::mouseMoveEvent(QMouseEvent*) {
    // Dragging over the list does not move the current entry.
}

void CheckListView::focusInEvent(QFocusEvent* event) {
    // Taking the focus makes no entry current: the list has none until the user or a command picks one.
    QAbstractScrollArea::focusInEvent(event);
    // Repaints the viewport so the change of focus shows.
    viewport()->update();
}

void CheckListView::keyPressEvent(QKeyEvent* event) {
    // Plain Space toggles the current entry without raising a current-change event. With no
    // current entry it does nothing.
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
        const QModelIndex current = currentIndex();
        if (current.isValid()) Toggle(current.row());
        return;
    }
    const QModelIndex before = currentIndex();
    // Qt's own key handling moves the current index, and the owner is told only when the index has
    // moved to a valid entry.
    QListView::keyPressEvent(event);
    const QModelIndex after = currentIndex();
    if (after.isValid() && after != before) {
        // The new current entry also becomes the only selected one, and the painter highlights the
        // selected entry.
        selectionModel()->select(after, QItemSelectionModel::ClearAndSelect);
        owner_->UserMadeCurrent();
    }
}

// Only a drag that brings local files is taken; it is dropped onto the list as a whole.
void CheckListView::dragEnterEvent(QDragEnterEvent* event) {
    if (LocalFiles(event->mimeData()).empty())
        event->ignore();
    else
        event->acceptProposedAction();
}

// Every move is accepted, because the enter event has already rejected drags without local files.
void CheckListView::dragMoveEvent(QDragMoveEvent* event) { event->acceptProposedAction(); }

void CheckListView::dropEvent(QDropEvent* event) {
    // The files are read again from the drop's own data.
    const std::vector<std::string> files = LocalFiles(event->mimeData());
    if (files.empty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    owner_->UserDropped(files);
}

}  // namespace vcl
