#pragma once

#include <string>
#include <vector>

#include <QTreeWidget>

#include "list_order.h"

class QKeyEvent;

// One picture of the list: the caption (column 0) is the path, the first
// sub-item (column 1) the number text. The texts are kept as file-system bytes
// too, because every comparison of the list works on bytes.
class TListItem : public QTreeWidgetItem {
public:
    TListItem();

    QString Caption() const { return text(0); }
    QString Number() const { return text(1); }
    const std::string& CaptionBytes() const { return caption_; }

    void setData(int column, int role, const QVariant& value) override;
    // The order of the list's sorts: CompareByColumn with the view's current
    // sort key, so a sort always runs ascending and the key's sign gives the
    // direction.
    bool operator<(const QTreeWidgetItem& other) const override;

private:
    ListRow Row() const { return {&caption_, &sub_items_}; }

    std::string caption_;
    std::vector<std::string> sub_items_;
};

// The picture list: report style, two columns, several items selectable,
// no in-place editing. It reports key presses before it acts on them itself,
// and clicks and double clicks anywhere in it.
class TListView : public QTreeWidget {
    Q_OBJECT
public:
    explicit TListView(QWidget* parent = nullptr);

    // The key CompareByColumn uses when the items compare (see TListItem).
    int SortKey = 1;

    TListItem* Item(int index) const;
    int Count() const { return topLevelItemCount(); }
    // The selected items in list order.
    std::vector<TListItem*> SelectedInListOrder() const;

signals:
    // Raised before the list moves its current item or selection for the key.
    void KeyDown(QKeyEvent* event);
    // Raised after a left click has updated the selection.
    void Clicked();
    void DoubleClicked();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    bool swallow_next_release_ = false;
};
