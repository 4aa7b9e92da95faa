// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <iterator>
#include <list>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include <QHash>
#include <QImage>
#include <QListWidget>
#include <QSet>
#include <QString>

#include "list_order.h"
#include "picture_list.h"

#include "picture_loader.h"

// The longest side of a strip thumbnail, in pixels; also the cell size.
inline constexpr int kThumbSide = 200;

// Makes the strip's picture of a file through the picture pipeline
// (LoadScreenPicture): a JPEG read once, decoded reduced in libjpeg (DCT
// scaling to the smallest size that still covers 200 x 200), turned upright
// by its EXIF orientation, in screen colours; a bmp or ico file as the view
// window reads it; then scaled down smoothly to fit within maxSide x
// maxSide. Safe on any thread. Throws when the file cannot be read or
// decoded, and for a name of a kind the pipeline has no source for. The
// path is the file name's bytes as the system gives them (any encoding).
QImage MakeStripThumbnail(const std::string& path, int maxSide = kThumbSide);

// Decoded thumbnails by path, the least recently used dropped first once
// their pixels pass a budget; a path that the caller pins stays.
class TThumbCache {
public:
    explicit TThumbCache(std::size_t budget) : budget_(budget) {}

    // The picture of path, marked as used now; null when not held.
    QImage Find(const QByteArray& path);
    // Holds image for path and drops the least recently used pictures
    // beyond the budget, except those for which pinned answers true.
    template <class Pinned>
    void Insert(const QByteArray& path, const QImage& image, const Pinned& pinned);
    void Remove(const QByteArray& path);
    std::size_t Bytes() const { return bytes_; }
    std::size_t Budget() const { return budget_; }
    int Count() const { return static_cast<int>(entries_.size()); }

private:
    struct Entry {
        QByteArray Path;
        QImage Image;
    };
    std::size_t budget_;
    std::size_t bytes_ = 0;
    std::list<Entry> entries_;  // the most recently used first
    QHash<QByteArray, std::list<Entry>::iterator> byPath_;
};

template <class Pinned>
void TThumbCache::Insert(const QByteArray& path, const QImage& image, const Pinned& pinned)
{
    Remove(path);
    entries_.push_front({path, image});
    byPath_.insert(path, entries_.begin());
    bytes_ += static_cast<std::size_t>(image.sizeInBytes());
    // Pinned pictures go to the front as they are met; each is met at most
    // once, so the walk ends.
    std::size_t looked = 0;
    const std::size_t count = entries_.size();
    while (bytes_ > budget_ && looked++ < count && entries_.size() > 1) {
        Entry& last = entries_.back();
        if (pinned(last.Path)) {
            entries_.splice(entries_.begin(), entries_, std::prev(entries_.end()));
            continue;
        }
        bytes_ -= static_cast<std::size_t>(last.Image.sizeInBytes());
        byPath_.remove(last.Path);
        entries_.pop_back();
    }
}

// A picture the strip is to show: its path, the path's bytes and sort key
// (made once by the list), the number for its badge, and whether a camera RAW
// file lies beside it (a "RAW" mark).
struct TStripPath {
    QString Path;
    QByteArray Bytes;
    std::shared_ptr<const PathSortKey> Key;
    QString Number;
    bool Raw = false;
};

class TThumbItem;

// The strip's thumbnail view: one column of 200 x 200 cells with a 4-pixel
// gap, each titled with its file name. It shows the strip of a picture list
// (sorted by path without regard to letter case, each path once, as the list
// keeps it) in the list's order and follows the list's changes. Thumbnails appear as their worker
// finishes them, those in sight first; a file that cannot be shown gets a
// placeholder tile. A thumbnail may carry a number, drawn in a corner badge.
//
// The next thumbnail to load comes from a queue ordered as the rows are,
// never from a walk over all rows. Decoded pictures live in a TThumbCache of
// kThumbCacheBudget bytes: those of the rows in and near sight always, the
// others as the budget allows; a row that comes back into sight without its
// picture has it decoded again. A path once shown is remembered, so that a
// row added for it again (undo of "Clear all") is shown from the cache or
// decoded when it comes into sight, not queued with every other.
class TThumbView : public QListWidget {
    Q_OBJECT
public:
    enum class TThumbState { Loading, Shown, Failed };

    // The pixels the strip keeps of the thumbnails out of sight: 64 MiB.
    static constexpr std::size_t kThumbCacheBudget = std::size_t{64} << 20;
    // Rows above and below those in sight whose pictures are kept and
    // decoded again when they come near.
    static constexpr int kNearRows = 8;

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

    int Count() const { return count(); }
    QString PathAt(int index) const;
    QStringList Paths() const;
    TThumbState StateAt(int index) const;
    // The thumbnail of the row, null while it is not decoded or held.
    QImage ImageAt(int index) const;
    const TThumbCache& Cache() const { return cache_; }
    // The paths of the loads started so far, oldest first (for tests of the
    // loading order); emptied with the view.
    const QStringList& StartedLoads() const { return startedLoads_; }
    // Thumbnails still being made.
    int Pending() const { return pending_; }
    // Blocks until the loads under way are over and hands on their results
    // (results of loads dropped meanwhile go nowhere).
    void WaitForLoaderIdle();

    // Scrolls the thumbnail of path (its bytes, as the list holds it) into
    // sight (the selection stays as it is); nothing when the view does not
    // hold path.
    void ScrollToPath(const std::string& path);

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
    // Repaints the rows whose data changed. Every cell has the same size
    // whatever its data, so no row is laid out again (QListView lays out all
    // rows after each change: at 10,000 rows each thumbnail that arrived
    // cost a layout and a repaint of the whole view).
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;

private:
    friend class TThumbItem;

    TThumbItem* ItemAt(int row) const;
    TThumbItem* NewItem(const QString& path, QByteArray bytes, std::shared_ptr<const PathSortKey> key);
    // Puts the item at row and into the loading queue.
    void Insert(TThumbItem* thumb, int row);
    void Remove(int row);
    void OnLoaded(const QByteArray& bytes, const QImage& image, const QString& error);
    // After a change of the list: its strip, or the badges it numbered.
    void ListChanged(const PictureListChange& change);
    void ShowList();
    // Holds exactly these paths, in this order (the list's): thumbnails of
    // paths it holds already stay as they are, the others go, the new ones
    // are put in between.
    void ShowPaths(const std::vector<TStripPath>& paths);
    // The number of the first item of the list with this path.
    QString NumberOf(const std::string& path) const;
    void SetNumber(const QByteArray& path, const QString& number);
    // Starts loads until the workers are busy: thumbnails in sight first,
    // then those below them, then those above. Called once the event loop
    // runs again after adds, after each result and after a scroll.
    void FeedLoader();
    void ScheduleFeed();
    // The next thumbnail to start; null when none waits.
    TThumbItem* NextToLoad() const;
    // A row whose picture is to be made: never started, or shown before and
    // no longer held.
    bool WantsPicture(const TThumbItem* thumb) const;
    // The rows in sight, first and last; (0, -1) for none.
    std::pair<int, int> RowsInSight() const;
    bool NearSight(const QByteArray& bytes) const;

    struct ByStripOrder {
        bool operator()(const TThumbItem* a, const TThumbItem* b) const;
    };

    PictureList* list_ = nullptr;
    int subscription_ = 0;
    TPictureLoader loader_;
    TThumbCache cache_;
    QHash<QByteArray, TThumbItem*> byPath_;
    // Rows never started, in row order: by the sort keys the list made for
    // the rows' paths.
    std::set<TThumbItem*, ByStripOrder> queue_;
    // Paths whose thumbnail was made once.
    QSet<QByteArray> known_;
    QStringList startedLoads_;
    int pending_ = 0;
    // Loads handed to the workers and not yet reported back.
    int started_ = 0;
    bool feedScheduled_ = false;
    bool showHint_ = false;
    QString hintText_;
};
