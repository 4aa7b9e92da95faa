#include "listview.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QToolTip>

#include "text.h"

TListItem::TListItem() : QTreeWidgetItem(QTreeWidgetItem::UserType) {}

void TListItem::setData(int column, int role, const QVariant& value) {
    QTreeWidgetItem::setData(column, role, value);
    if (role != Qt::DisplayRole && role != Qt::EditRole) {
        return;
    }
    std::string bytes = PathBytes(value.toString());
    if (column == 0) {
        caption_ = std::move(bytes);
    } else if (column > 0) {
        const auto index = static_cast<std::size_t>(column - 1);
        if (sub_items_.size() <= index) {
            sub_items_.resize(index + 1);
        }
        sub_items_[index] = std::move(bytes);
    }
}

bool TListItem::operator<(const QTreeWidgetItem& other) const {
    const auto* view = qobject_cast<const TListView*>(treeWidget());
    const int key = view != nullptr ? view->SortKey : 1;
    // Every item of a TListView is a TListItem.
    const auto& that = static_cast<const TListItem&>(other);
    return CompareByColumn(Row(), that.Row(), key) < 0;
}

TListView::TListView(QWidget* parent) : QTreeWidget(parent) {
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

TListItem* TListView::Item(int index) const { return static_cast<TListItem*>(topLevelItem(index)); }

std::vector<TListItem*> TListView::SelectedInListOrder() const {
    std::vector<TListItem*> selected;
    for (int i = 0; i < Count(); ++i) {
        if (TListItem* item = Item(i); item->isSelected()) {
            selected.push_back(item);
        }
    }
    return selected;
}

void TListView::keyPressEvent(QKeyEvent* event) {
    emit KeyDown(event);
    QTreeWidget::keyPressEvent(event);
}

void TListView::mouseReleaseEvent(QMouseEvent* event) {
    QTreeWidget::mouseReleaseEvent(event);
    // Qt delivers press, release, double click, release for a double click;
    // the second release belongs to the double click, not to a new click.
    if (swallow_next_release_) {
        swallow_next_release_ = false;
        return;
    }
    if (event->button() == Qt::LeftButton) {
        emit Clicked();
    }
}

void TListView::mouseDoubleClickEvent(QMouseEvent* event) {
    QTreeWidget::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton) {
        swallow_next_release_ = true;
        emit DoubleClicked();
    }
}

bool TListView::viewportEvent(QEvent* event) {
    // The list has one tooltip for all of it (the info text of the last
    // clicked pictures), not one per item.
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        if (toolTip().isEmpty()) {
            QToolTip::hideText();
        } else {
            QToolTip::showText(help->globalPos(), toolTip(), viewport());
        }
        return true;
    }
    return QTreeWidget::viewportEvent(event);
}
