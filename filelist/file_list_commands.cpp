// SPDX-License-Identifier: GPL-3.0-or-later
// What the user does to rows already listed: check commands, sorting, reordering by
// dragging, the context menu, and drops from other programs.
#include "filelist/file_list.h"

#include "filelist/row_texts.h"

#include <QDrag>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>

#include <algorithm>

namespace filelist {

namespace {

// Marks a drag that started in the list itself.
const QString rowDragFormat = QStringLiteral("application/x-sonoglyph-list-row");

}  // namespace

// All five check commands end here, each passing a function that gives a row's new state from the
// row itself. A state that changes emits itemChanged, which starts the count timer, so the
// commands need not refresh the count line.
void FileList::setCheckStates(const std::function<Qt::CheckState(const QTreeWidgetItem&)>& state) {
    for (int row = 0; row < topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = topLevelItem(row);
        item->setCheckState(fileColumn, state(*item));
    }
}

void FileList::checkAll() {
    setCheckStates([](const QTreeWidgetItem&) { return Qt::Checked; });
}

void FileList::uncheckAll() {
    setCheckStates([](const QTreeWidgetItem&) { return Qt::Unchecked; });
}

void FileList::invertChecked() {
    setCheckStates([](const QTreeWidgetItem& row) {
        return row.checkState(fileColumn) == Qt::Checked ? Qt::Unchecked : Qt::Checked;
    });
}

void FileList::checkSelected() {
    // An unselected row gets its own state back, so it stays as it was.
    setCheckStates(
        [](const QTreeWidgetItem& row) { return row.isSelected() ? Qt::Checked : row.checkState(fileColumn); });
}

void FileList::uncheckSelected() {
    setCheckStates(
        [](const QTreeWidgetItem& row) { return row.isSelected() ? Qt::Unchecked : row.checkState(fileColumn); });
}

void FileList::sortOnHeaderClick(int column) {
    sortColumn_ = column;
    sortAscending_ = !sortAscending_;
    const auto compare = [column](const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
        if (column != createdColumn) return compareText(a->text(column), b->text(column));
        // Only the day counts: 09:00 and 17:00 of one date compare equal and keep the order they
        // had.
        const QDate dayA = a->data(createdColumn, dateRole).toDateTime().date();
        const QDate dayB = b->data(createdColumn, dateRole).toDateTime().date();
        return dayA < dayB ? -1 : (dayB < dayA ? 1 : 0);
    };
    // Taking the rows out forgets their selection; it comes back with them.
    QList<QTreeWidgetItem*> selected = selectedItems();
    QTreeWidgetItem* current = currentItem();
    // takeChildren hands the rows over without deleting them; they belong to the tree again after
    // addTopLevelItems.
    QList<QTreeWidgetItem*> rows = invisibleRootItem()->takeChildren();
    std::stable_sort(rows.begin(), rows.end(), [&](const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
        // Descending swaps the arguments instead of negating the result, so equal rows still
        // compare as not less and the stable sort keeps their present order in both directions.
        return sortAscending_ ? compare(a, b) < 0 : compare(b, a) < 0;
    });
    addTopLevelItems(rows);
    // Sets the current row without touching the selection, which the loop below restores.
    if (current) setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
    for (QTreeWidgetItem* row : selected)
        row->setSelected(true);
    header()->setSortIndicatorShown(true);
    header()->setSortIndicator(column, sortAscending_ ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void FileList::moveFirstSelectedTo(int row) {
    if (row < 0 || row >= topLevelItemCount()) return;
    const QModelIndexList selected = selectionModel()->selectedRows();
    if (selected.isEmpty()) return;
    // selectedRows comes in no set order, so the topmost row is searched for.
    const auto first = std::min_element(selected.begin(), selected.end(),
                                        [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    QTreeWidgetItem* moving = topLevelItem(first->row());
    // The copy goes in before the original is deleted, so row still means the target. With A B C D
    // and A dropped on C (row 2), A B A C D becomes B A C D; D dropped on B gives A D B C. The
    // clone takes the path and check mark along but is a new item, so pointers to the old one end
    // here.
    insertTopLevelItem(row, moving->clone());
    delete moving;
}

void FileList::buildContextMenu() {
    menu_ = new QMenu(this);
    const auto add = [this](const QString& caption, void (FileList::*command)()) {
        QAction* action = menu_->addAction(caption);
        connect(action, &QAction::triggered, this, command);
        return action;
    };
    checkAllAction = add(QStringLiteral("Check all"), &FileList::checkAll);
    uncheckAllAction = add(QStringLiteral("Uncheck all"), &FileList::uncheckAll);
    invertCheckedAction = add(QStringLiteral("Invert checked"), &FileList::invertChecked);
    menu_->addSeparator();
    checkSelectedAction = add(QStringLiteral("Check selected"), &FileList::checkSelected);
    uncheckSelectedAction = add(QStringLiteral("Uncheck selected"), &FileList::uncheckSelected);
    menu_->addSeparator();
    removeSelectedAction = add(QStringLiteral("Remove selected"), &FileList::removeSelected);
    removeSelectedAction->setShortcut(QKeySequence::Delete);
    // Limits the key to the list itself, so Delete pressed in another widget does not remove rows.
    removeSelectedAction->setShortcutContext(Qt::WidgetShortcut);
    addAction(removeSelectedAction);  // the key works while the list has the focus
    clearAction = add(QStringLiteral("Clear list"), &FileList::clearRequested);

    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        setFocus(Qt::PopupFocusReason);
        // For a scroll area the requested position is in viewport coordinates, so the viewport
        // maps it.
        menu_->popup(viewport()->mapToGlobal(at));
    });
}

void FileList::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // The keypad's Enter carries KeypadModifier, so that one is masked out; Ctrl+Enter still goes
    // to the base class.
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        emit playRequested();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void FileList::startDrag(Qt::DropActions) {
    // Our own drag: the base class would delete the dragged rows after a move.
    auto* drag = new QDrag(this);
    auto* mime = new QMimeData;
    // The format is only a mark and its data stays empty: the drop finds the row to move through
    // the selection.
    mime->setData(rowDragFormat, {});
    drag->setMimeData(mime);
    drag->exec(Qt::MoveAction);
}

void FileList::dragEnterEvent(QDragEnterEvent* event) { dragMoveEvent(event); }

void FileList::dragMoveEvent(QDragMoveEvent* event) {
    if (event->source() == this && event->mimeData()->hasFormat(rowDragFormat)) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else if (event->mimeData()->hasUrls() && (event->possibleActions() & (Qt::CopyAction | Qt::LinkAction))) {
        // Copy is preferred, then link. A source that offers only a move fails the test above and
        // is ignored.
        event->setDropAction(event->possibleActions() & Qt::CopyAction ? Qt::CopyAction : Qt::LinkAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void FileList::dropEvent(QDropEvent* event) {
    if (event->source() == this && event->mimeData()->hasFormat(rowDragFormat)) {
        QTreeWidgetItem* target = itemAt(event->position().toPoint());
        // Below the last row there is no target and nothing moves, though the drop is still
        // accepted. The base class is not called, so it inserts no rows of its own.
        if (target) moveFirstSelectedTo(indexOfTopLevelItem(target));
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else if (event->mimeData()->hasUrls()) {
        addDropped(event->mimeData()->urls());
        event->setDropAction(event->possibleActions() & Qt::CopyAction ? Qt::CopyAction : Qt::LinkAction);
        event->accept();
    } else {
        event->ignore();
    }
}

}  // namespace filelist
