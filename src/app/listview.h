// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <QTreeWidget>

#include "picture_list.h"

class QKeyEvent;

// One picture of the list as the list shows it: the caption (column 0) is
// the path, the first sub-item (column 1) the number text. The picture itself
// lives in the window's PictureList; the item keeps its key and the path's
// bytes, which the handlers pass on.
class TListItem : public QTreeWidgetItem {
public:
    explicit TListItem(const PictureEntry& entry);

    // Takes the entry's texts.
    void Show(const PictureEntry& entry);

    QString Caption() const { return text(0); }
    QString Number() const { return text(1); }
    const std::string& CaptionBytes() const { return caption_; }
    uint64_t Key() const { return key_; }

private:
    uint64_t key_ = 0;
    std::string caption_;
    std::string number_;
    bool shown_ = false;
};

// The picture list: report style, two columns, several items selectable,
// no in-place editing, no sorting of its own (it shows the PictureList's
// order). It reports key presses before it acts on them itself,
// and clicks and double clicks anywhere in it.
class TListView : public QTreeWidget {
    Q_OBJECT
public:
    explicit TListView(QWidget* parent = nullptr);

    TListItem* Item(int index) const;
    int Count() const { return topLevelItemCount(); }
    // The selected items in list order, and their indices.
    std::vector<TListItem*> SelectedInListOrder() const;
    std::vector<std::size_t> SelectedIndices() const;
    // Leaves the item at index the one selected and current item, scrolled
    // into sight.
    void SelectOnly(std::size_t index);

    // Shows the list's items after change: only the changed numbers where
    // only numbers changed, otherwise every item anew, the selection, the
    // current item and the scroll position kept for the pictures still
    // listed.
    void ShowItems(const std::vector<PictureEntry>& items, const PictureListChange& change);

signals:
    // Raised before the list moves its current item or selection for the key.
    void KeyDown(QKeyEvent* event);
    // Raised after a left click has updated the selection.
    void Clicked();
    void DoubleClicked();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    // A list made wider or narrower gives the change to the "Name" column,
    // so the paths get the room.
    void resizeEvent(QResizeEvent* event) override;

private:
    // Above this many changed numbers the rows are repainted as a whole.
    static constexpr std::size_t kManyRows = 64;
    // The release that ends a double click is not a click of its own. Only
    // that one release: a press that comes first (the release went to a box
    // the double click opened) ends the wait.
    bool swallowNextRelease_ = false;
};
