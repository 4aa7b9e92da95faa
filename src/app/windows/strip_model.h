// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <utility>

#include <QAbstractListModel>
#include <QImage>
#include <QStringList>

#include "picture_list.h"
#include "picture_loader.h"
#include "strip_loads.h"

// The longest side of a strip thumbnail, in pixels; also the cell size.
inline constexpr int kThumbSide = 200;

// Makes the strip's picture of a file through the picture pipeline
// (LoadScreenPicture): a JPEG read once, decoded reduced in libjpeg (DCT
// scaling to the smallest size that still covers 200 x 200), turned upright
// by its EXIF orientation, in screen colours; a bmp or ico file as the view
// window reads it; then scaled down smoothly to fit within maxSide x
// maxSide. Safe on any thread. Throws when the file cannot be read or
// decoded, for a name of a kind the pipeline has no source for, and
// ImagingStopped once stop asks. The path is the file name's bytes as the
// system gives them (any encoding).
QImage MakeStripThumbnail(const std::string& path, int maxSide = kThumbSide, ImagingStop stop = {});

// The strip's rows as a model over a picture list: one row for each path of
// the list's strip (StripPaths, read where the list keeps it, in its order),
// each titled with its file name and carrying the number of the path's first
// item and the "RAW" mark. The thumbnails come from a StripLoads, whose
// loads this model hands to worker threads: the rows the view has in sight
// (the sight function) first, then those below, then those above.
class TStripModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        PathRole = Qt::UserRole,  // the path's shown text
        PathBytesRole,            // the path's bytes, as the list holds them
        StateRole,                // a StripState
        ImageRole,                // the thumbnail, null while not held
        ErrorRole,                // why the thumbnail could not be made
        NumberRole,               // the badge's text, empty for none
        RawRole,                  // a camera RAW file lies beside it
    };

    // The pixels the strip keeps of the thumbnails out of sight: 64 MiB.
    static constexpr std::size_t kCacheBudget = std::size_t{64} << 20;

    // sight answers the first and last rows in sight (last < first for none).
    TStripModel(std::function<std::pair<int, int>()> sight, std::size_t cacheBudget, QObject* parent = nullptr);
    ~TStripModel() override;

    // Shows the strip of list and follows its changes; none empties it.
    void SetList(PictureList* list);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    const StripLoads<QImage>& Loads() const { return loads_; }
    // The path's bytes at row; empty beyond the rows.
    std::string PathAt(int row) const;
    // The row of path (its bytes), -1 where it is not shown.
    int RowOf(const std::string& path) const { return loads_.RowOf(path); }
    // The paths of the loads started so far (see StripLoads::StartedLoads).
    QStringList StartedLoads() const;

    // Starts loads, once the event loop runs again (after a change of the
    // rows or of the sight, and after each result).
    void ScheduleFeed();
    // Blocks until the loads under way are over and hands on their results.
    void WaitForLoaderIdle();

signals:
    // Every thumbnail waiting for its first load has been made or has failed.
    void Settled();

private:
    void ListChanged(const PictureListChange& change);
    void ShowRows();
    void Feed();
    void Finished(uint64_t id, const QImage& image, const QString& error);
    void RowChanged(int row);

    std::function<std::pair<int, int>()> sight_;
    PictureList* list_ = nullptr;
    int subscription_ = 0;
    // mutable: showing a thumbnail marks it as used.
    mutable StripLoads<QImage> loads_;
    TPictureLoader loader_;
    bool feedScheduled_ = false;
};
