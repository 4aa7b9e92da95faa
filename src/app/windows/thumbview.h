// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>

#include <QImage>
#include <QListView>
#include <QString>
#include <QStringList>

#include "picture_list.h"
#include "strip_model.h"

// The strip's thumbnail view: one column of 200 x 200 cells with a 4-pixel
// gap, each titled with its file name, over a TStripModel of a picture list:
// it shows the list's strip (sorted by path without regard to letter case,
// each path once, as the list keeps it) in the list's order and follows the
// list's changes. Thumbnails appear as their workers finish them, those in
// sight first; a file that cannot be shown gets a placeholder tile. A
// thumbnail may carry a number, drawn in a corner badge.
//
// Decoded pictures are held within kThumbCacheBudget bytes: those of the
// rows in and near sight always, the others as the budget allows; a row that
// comes back into sight without its picture has it decoded again. A path
// once shown is remembered, so that a row added for it again (undo of "Clear
// all") is shown from the held picture or decoded when it comes into sight,
// not queued with every other.
class TThumbView : public QListView {
    Q_OBJECT
public:
    using TThumbState = StripState;

    // The pixels the strip keeps of the thumbnails out of sight: 64 MiB.
    static constexpr std::size_t kThumbCacheBudget = TStripModel::kCacheBudget;
    // Rows above and below those in sight whose pictures are kept and
    // decoded again when they come near.
    static constexpr int kNearRows = StripLoads<QImage>::kNearRows;

    explicit TThumbView(QWidget* parent = nullptr, std::size_t cacheBudget = kThumbCacheBudget);
    ~TThumbView() override;

    // Shows the strip of list (StripPaths, in that order), each thumbnail
    // with the number of the path's first item in its badge, and follows the
    // list's changes; none empties the view. Thumbnails of paths held before
    // stay as they are; loads of paths that went are dropped.
    void SetList(PictureList* list);

    // The badge of the thumbnail at index: its number text, empty for none.
    QString NumberAt(int index) const;
    // Whether the thumbnail carries the "RAW" mark.
    bool RawAt(int index) const;

    int Count() const;
    QString PathAt(int index) const;
    // The title of the thumbnail at index: its file name.
    QString TitleAt(int index) const;
    QStringList Paths() const;
    TThumbState StateAt(int index) const;
    // The thumbnail of the row, null while it is not decoded or held.
    QImage ImageAt(int index) const;
    // The thumbnails held and the loads under way.
    const StripLoads<QImage>& Loads() const { return model_->Loads(); }
    // The paths of the loads started so far, oldest first (for tests of the
    // loading order); emptied when no row stays.
    QStringList StartedLoads() const { return model_->StartedLoads(); }
    // Thumbnails still being made.
    int Pending() const { return model_->Loads().Pending(); }
    // Blocks until the loads under way are over and hands on their results
    // (results of loads dropped meanwhile go nowhere).
    void WaitForLoaderIdle() { model_->WaitForLoaderIdle(); }

    // Scrolls the thumbnail of path (its bytes, as the list holds it) into
    // sight (the selection stays as it is); nothing when the view does not
    // hold path.
    void ScrollToPath(const std::string& path);
    // Scrolls the row into sight.
    void ScrollToRow(int row, ScrollHint hint = EnsureVisible);

    // Path of the selected thumbnail; no value when none is selected.
    std::optional<QString> SelectedFile() const;
    // The same path as the list holds it: the file name's bytes, unchanged
    // also where they are not valid UTF-8.
    std::optional<std::string> SelectedPath() const;
    // Index of the selected thumbnail, -1 for none; -1 clears the selection.
    int SelectedIndex() const;
    void SetSelectedIndex(int index);

    // The tooltip: its text shows while the switch is on.
    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool on) { showHint_ = on; }
    QString HintText() const { return hintText_; }
    void SetHintText(const QString& text) { hintText_ = text; }

signals:
    // A click in the view, after it has selected the thumbnail under the
    // pointer (or none, on empty space).
    void Click();
    // The pointer moved over the view.
    void PointerMoved();
    // Every requested thumbnail is shown or has failed.
    void ThumbnailsSettled();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Repaints the rows whose data changed. Every cell has the same size
    // whatever its data, so no row is laid out again (QListView lays out all
    // rows after each change: at 10,000 rows each thumbnail that arrived
    // cost a layout and a repaint of the whole view).
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;

private:
    // The rows in sight, first and last; (0, -1) for none.
    std::pair<int, int> RowsInSight() const;

    TStripModel* model_;
    bool showHint_ = false;
    QString hintText_;
};
