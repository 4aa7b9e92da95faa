// SPDX-License-Identifier: GPL-3.0-or-later
#include "listview.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include <QHeaderView>
#include <QHelpEvent>
#include <QItemSelection>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QToolTip>

#include "text.h"

TListItem::TListItem(const PictureEntry& entry) : QTreeWidgetItem(QTreeWidgetItem::UserType)
{
    Show(entry);
}

void TListItem::Show(const PictureEntry& entry)
{
    key_ = entry.Key;
    // Compared with the bytes last shown: asking the item for its texts
    // copies them out of a QVariant, for every row of a sort.
    if (!shown_ || caption_ != entry.Path) {
        caption_ = entry.Path;
        setText(0, PathFromBytes(entry.Path));
    }
    if (!shown_ || number_ != entry.Number) {
        number_ = entry.Number;
        setText(1, QString::fromLatin1(entry.Number.data(), static_cast<qsizetype>(entry.Number.size())));
    }
    shown_ = true;
}

TListView::TListView(QWidget* parent) : QTreeWidget(parent)
{
    setColumnCount(2);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);
    header()->setSectionsClickable(true);
    header()->setStretchLastSection(false);
    setContextMenuPolicy(Qt::CustomContextMenu);
}

TListItem* TListView::Item(int index) const
{
    return static_cast<TListItem*>(topLevelItem(index));
}

std::vector<TListItem*> TListView::SelectedInListOrder() const
{
    std::vector<TListItem*> selected;
    for (int i = 0; i < Count(); ++i) {
        if (TListItem* item = Item(i); item->isSelected()) {
            selected.push_back(item);
        }
    }
    return selected;
}

std::vector<std::size_t> TListView::SelectedIndices() const
{
    // From the selection's ranges (Ctrl+A is one), not a question per row.
    std::vector<std::size_t> selected;
    for (const QItemSelectionRange& range : selectionModel()->selection()) {
        if (range.parent().isValid()) {
            continue;
        }
        for (int row = range.top(); row <= range.bottom(); ++row) {
            selected.push_back(static_cast<std::size_t>(row));
        }
    }
    std::sort(selected.begin(), selected.end());
    selected.erase(std::unique(selected.begin(), selected.end()), selected.end());
    return selected;
}

void TListView::SelectOnly(std::size_t index)
{
    TListItem* item = index < static_cast<std::size_t>(Count()) ? Item(static_cast<int>(index)) : nullptr;
    if (item == nullptr) {
        return;
    }
    setCurrentItem(item, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollToItem(item);
}

void TListView::ShowItems(const std::vector<PictureEntry>& items, const PictureListChange& change)
{
    const auto count = static_cast<std::size_t>(Count());
    if (change.NumbersOnly && count == items.size()) {
        // Many numbers at once (Ctrl+A and a number) are one repaint, not a
        // change signal per row.
        const bool many = change.Indices.size() > kManyRows;
        {
            const QSignalBlocker quiet(many ? model() : nullptr);
            for (std::size_t index : change.Indices) {
                Item(static_cast<int>(index))->Show(items[index]);
            }
        }
        if (many) {
            viewport()->update();
        }
        return;
    }
    bool sameKeys = count == items.size();
    for (std::size_t i = 0; sameKeys && i < count; ++i) {
        sameKeys = Item(static_cast<int>(i))->Key() == items[i].Key;
    }
    if (sameKeys) {
        for (std::size_t i = 0; i < count; ++i) {
            Item(static_cast<int>(i))->Show(items[i]);
        }
        return;
    }

    std::unordered_set<uint64_t> selected;
    for (const TListItem* item : SelectedInListOrder()) {
        selected.insert(item->Key());
    }
    const auto* current = static_cast<const TListItem*>(currentItem());
    const uint64_t currentKey = current != nullptr ? current->Key() : 0;
    const int scrolled = verticalScrollBar()->value();

    // The rows of pictures still listed are taken out and put back in their
    // new order (a sort moves rows, it makes none); one removal and one
    // insertion for the whole list.
    std::unordered_map<uint64_t, TListItem*> held;
    const QList<QTreeWidgetItem*> taken = invisibleRootItem()->takeChildren();
    held.reserve(static_cast<std::size_t>(taken.size()));
    for (QTreeWidgetItem* row : taken) {
        held.emplace(static_cast<TListItem*>(row)->Key(), static_cast<TListItem*>(row));
    }
    QList<QTreeWidgetItem*> rows;
    rows.reserve(static_cast<qsizetype>(items.size()));
    for (const PictureEntry& entry : items) {
        const auto found = held.find(entry.Key);
        if (found != held.end()) {
            found->second->Show(entry);
            rows.append(found->second);
            held.erase(found);
        } else {
            rows.append(new TListItem(entry));
        }
    }
    for (const auto& [key, row] : held) {
        delete row;
    }
    addTopLevelItems(rows);
    // Selected rows next to each other make one range.
    QItemSelection selection;
    int runStart = -1;
    const auto closeRun = [&](int end) {
        if (runStart >= 0) {
            selection.select(model()->index(runStart, 0), model()->index(end - 1, columnCount() - 1));
            runStart = -1;
        }
    };
    for (int i = 0; i < Count(); ++i) {
        const uint64_t key = Item(i)->Key();
        if (selected.count(key) != 0) {
            runStart = runStart < 0 ? i : runStart;
        } else {
            closeRun(i);
        }
        if (key == currentKey && currentKey != 0) {
            selectionModel()->setCurrentIndex(indexFromItem(Item(i)), QItemSelectionModel::NoUpdate);
        }
    }
    closeRun(Count());
    selectionModel()->select(selection, QItemSelectionModel::Select);
    verticalScrollBar()->setValue(scrolled);
}

void TListView::keyPressEvent(QKeyEvent* event)
{
    emit KeyDown(event);
    QTreeWidget::keyPressEvent(event);
    // Qt selects the row Home or End moves to, but leaves the selection as
    // it is when the current row is that row already (the first row at
    // start): the row they land on is always the one selected.
    const int key = event->key();
    if ((key == Qt::Key_Home || key == Qt::Key_End) && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        if (const QModelIndex current = currentIndex(); current.isValid()) {
            SelectOnly(static_cast<std::size_t>(current.row()));
        }
    }
}

void TListView::mousePressEvent(QMouseEvent* event)
{
    swallowNextRelease_ = false;
    QTreeWidget::mousePressEvent(event);
}

void TListView::mouseReleaseEvent(QMouseEvent* event)
{
    QTreeWidget::mouseReleaseEvent(event);
    // Qt delivers press, release, double click, release for a double click;
    // the second release belongs to the double click, not to a new click.
    if (swallowNextRelease_) {
        swallowNextRelease_ = false;
        return;
    }
    if (event->button() == Qt::LeftButton) {
        emit Clicked();
    }
}

void TListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTreeWidget::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton) {
        swallowNextRelease_ = true;
        emit DoubleClicked();
    }
}

void TListView::resizeEvent(QResizeEvent* event)
{
    QTreeWidget::resizeEvent(event);
    const QSize before = event->oldSize();
    if (before.isValid() && before.width() > 0) {
        setColumnWidth(0, std::max(50, columnWidth(0) + event->size().width() - before.width()));
    }
}

bool TListView::viewportEvent(QEvent* event)
{
    // The list has one tooltip for all of it (the info text of the last
    // clicked pictures), not one per item.
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        if (toolTip().isEmpty()) {
            QToolTip::hideText();
        } else {
            QToolTip::showText(help->globalPos(), PlainTextMarkup(toolTip()), viewport());
        }
        return true;
    }
    return QTreeWidget::viewportEvent(event);
}
