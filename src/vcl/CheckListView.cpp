/*
 * Puts the check list on Qt. A list model sits over the entries vector, a delegate paints a box
 * and the text, and a QListView subclass turns mouse, keyboard and drop events into the owner's
 * User calls. Each model operation wraps its vector change in Qt's begin/end notifications, so the
 * view stays in step. The view sets the selection's current index before it tells the owner.
 */
#include "vcl/CheckListView.h"

#include <QDropEvent>
#include <QFile>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include "vcl/Application.h"
#include "vcl/CheckListBox.h"
#include "vcl/FileUrl.h"

namespace vcl {
namespace {

// Draws its own check box at the row's left, kBoxWidth wide, and highlights only the width of the
// text, not the whole row.
class EntryPainter : public QStyledItemDelegate {
public:
    explicit EntryPainter(QObject* parent) : QStyledItemDelegate(parent) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QRect row = option.rect;
        const bool current = option.state & QStyle::State_Selected;
        const QPalette& palette = option.palette;
        // The box is kBoxWidth - 2 pixels square, inset by one pixel from the row's top-left
        // corner.
        const QRect box(row.left() + 1, row.top() + 1, CheckListView::kBoxWidth - 2, CheckListView::kBoxWidth - 2);
        painter->save();
        painter->setPen(palette.color(QPalette::Text));
        painter->drawRect(box.adjusted(0, 0, -1, -1));
        // The tick is two strokes: from the box's left middle down to below its centre, then up to
        // the top right.
        if (index.data(Qt::CheckStateRole).toInt() == Qt::Checked) {
            painter->drawLine(box.left() + 2, box.center().y(), box.center().x() - 1, box.bottom() - 3);
            painter->drawLine(box.center().x() - 1, box.bottom() - 3, box.right() - 2, box.top() + 2);
        }
        const QRect textRect(row.left() + CheckListView::kBoxWidth + 2, row.top(),
                             row.width() - CheckListView::kBoxWidth - 2, row.height());
        const QString text = index.data(Qt::DisplayRole).toString();
        if (current) {
            // The highlight starts where the text area does and is 4 pixels wider than the text;
            // the text is drawn 2 pixels in, leaving a margin of 2 on each side.
            const QRect mark(textRect.left(), row.top(), option.fontMetrics.horizontalAdvance(text) + 4, row.height());
            painter->fillRect(mark, palette.color(QPalette::Highlight));
            painter->setPen(palette.color(QPalette::HighlightedText));
        }
        painter->setFont(option.font);
        painter->drawText(textRect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        // Every row is 13 pixels high; with uniform item sizes set, the view needs to ask only
        // once.
        return {option.rect.width(), 13};
    }
};

// The local files among the dragged URLs, in their order.
std::vector<std::string> LocalFiles(const QMimeData* data) {
    std::vector<std::string> files;
    // Null or URL-less data gives an empty list, which dragEnterEvent and dropEvent take as a
    // refusal.
    if (!data || !data->hasUrls()) return files;
    for (const QUrl& url : data->urls())
        if (std::string path = LocalFilePath(url); !path.empty()) files.push_back(std::move(path));
    return files;
}

}  // namespace

// The list is flat: a valid parent has no children.
int CheckListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(entries.size()); }

QVariant CheckListModel::data(const QModelIndex& index, int role) const {
    // Rows beyond the end of the vector get an empty value.
    if (!index.isValid() || index.row() >= int(entries.size())) return {};
    const CheckListEntry& entry = entries[index.row()];
    // QFile::decodeName converts the stored bytes using the local 8-bit file-name encoding.
    if (role == Qt::DisplayRole) return QFile::decodeName(entry.text.c_str());
    if (role == Qt::CheckStateRole) return entry.ticked ? Qt::Checked : Qt::Unchecked;
    return {};
}

void CheckListModel::Append(const std::string& text) {
    const int i = int(entries.size());
    // beginInsertRows comes before push_back, so the attached view learns of row i while the
    // vector is still unchanged.
    beginInsertRows({}, i, i);
    entries.push_back({text, false});
    endInsertRows();
}

void CheckListModel::Remove(int i) {
    beginRemoveRows({}, i, i);
    entries.erase(entries.begin() + i);
    endRemoveRows();
}

void CheckListModel::MoveRow(int from, int to) {
    // Qt's move destination is an index in the list before removal, so moving down needs to + 1.
    // For example, 1 to 3 gives 4, while 3 to 1 gives 1.
    beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
    CheckListEntry entry = std::move(entries[from]);
    entries.erase(entries.begin() + from);
    entries.insert(entries.begin() + to, std::move(entry));
    endMoveRows();
}

void CheckListModel::RemoveAll() {
    // Clearing is a model reset rather than a removal of rows.
    beginResetModel();
    entries.clear();
    endResetModel();
}

void CheckListModel::SetTicked(int i, bool ticked) {
    entries[i].ticked = ticked;
    const QModelIndex changed = index(i);
    // Only the check state role is reported, so only that row's box is repainted.
    emit dataChanged(changed, changed, {Qt::CheckStateRole});
}

// Sets single selection, no editing, no horizontal scroll bar, no eliding and drops accepted.
CheckListView::CheckListView(TCheckListBox* owner, CheckListModel* model) : owner_(owner) {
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
    // Only left presses on an entry count. Other presses return without calling the base class, so
    // Qt's own selection handling never runs.
    if (event->button() != Qt::LeftButton || !index.isValid()) return;
    const int row = index.row();
    // The current index is set first, so it already names the new entry when the owner is told.
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    owner_->UserMadeCurrent();
    // A press within kBoxWidth of the row's left edge also toggles the entry. UserMadeCurrent
    // fires even when the entry was already current.
    if (at.x() - visualRect(index).left() < kBoxWidth) owner_->UserToggled(row);
}

// A double click counts as another press, so a quick second click in the box toggles again.
void CheckListView::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

void CheckListView::mouseMoveEvent(QMouseEvent*) {
    // Dragging over the list does not move the current entry.
}

// Calls QAbstractScrollArea directly, bypassing the list view's own focus handling; the update
// repaints the viewport.
void CheckListView::focusInEvent(QFocusEvent* event) {
    // Taking the focus makes no entry current: the list has none until the user or a command picks one.
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void CheckListView::keyPressEvent(QKeyEvent* event) {
    // Space without modifiers toggles the current entry and is not passed on. With no current
    // entry, it does nothing.
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
        const QModelIndex current = currentIndex();
        if (current.isValid()) owner_->UserToggled(current.row());
        return;
    }
    const QModelIndex before = currentIndex();
    QListView::keyPressEvent(event);
    const QModelIndex after = currentIndex();
    // A key that leaves the current index where it was does not fire OnClick. The selection is set
    // explicitly to match the new index.
    if (after.isValid() && after != before) {
        selectionModel()->select(after, QItemSelectionModel::ClearAndSelect);
        owner_->UserMadeCurrent();
    }
}

// Only a drag that brings local files is taken; it is dropped onto the list as a whole.
void CheckListView::dragEnterEvent(QDragEnterEvent* event) {
    // Drags that bring no local file are refused.
    if (LocalFiles(event->mimeData()).empty())
        event->ignore();
    else
        event->acceptProposedAction();
}

// Accepted everywhere over the list, because the drop goes to the list as a whole, not to a row.
void CheckListView::dragMoveEvent(QDragMoveEvent* event) { event->acceptProposedAction(); }

void CheckListView::dropEvent(QDropEvent* event) {
    const std::vector<std::string> files = LocalFiles(event->mimeData());
    if (files.empty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    owner_->UserDropped(files);
}

}  // namespace vcl
