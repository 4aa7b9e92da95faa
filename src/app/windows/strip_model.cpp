// SPDX-License-Identifier: GPL-3.0-or-later
#include "strip_model.h"

#include <algorithm>

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include "text.h"

namespace {

// Loads handed to the workers at a time for rows out of sight, for each
// worker: enough that a worker never waits for this thread (a small picture
// is made faster than this thread hands on a result when it is busy).
constexpr int kLoadsPerWorker = 4;

// Up to this many pictures numbered at once, their rows are told of it one
// by one; above, the whole strip at once.
constexpr std::size_t kFewChanges = 32;

std::size_t PixelBytes(const QImage& image)
{
    return static_cast<std::size_t>(image.sizeInBytes());
}

// Asked between rows of a decode: stop once the ticket is cleared.
ImagingStop StopWhenDropped(const StripTicket& ticket)
{
    return ImagingStop{[](void* wanted) { return !static_cast<std::atomic<bool>*>(wanted)->load(); }, ticket.get()};
}

}  // namespace

QImage MakeStripThumbnail(const std::string& path, int maxSide, ImagingStop stop)
{
    QImage image = LoadScreenPicture(path, QSize(kThumbSide, kThumbSide), stop);
    if (image.width() > maxSide || image.height() > maxSide) {
        image = image.scaled(maxSide, maxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    // Three bytes a pixel: the budget holds a third more thumbnails than in
    // the screen's four.
    return image.hasAlphaChannel() ? image : std::move(image).convertToFormat(QImage::Format_RGB888);
}

// Leaves a core to the user-interface thread where there are several.
TStripModel::TStripModel(std::function<std::pair<int, int>()> sight, std::size_t cacheBudget, QObject* parent)
    : QAbstractListModel(parent), sight_(std::move(sight)), loads_(cacheBudget, PixelBytes),
      loader_(std::clamp(QThread::idealThreadCount(), 1, 4))
{}

TStripModel::~TStripModel()
{
    if (list_ != nullptr) {
        list_->Unsubscribe(subscription_);
    }
    loads_.DropAll();
    loader_.Cancel();
}

void TStripModel::SetList(PictureList* list)
{
    if (list_ != nullptr) {
        list_->Unsubscribe(subscription_);
    }
    list_ = list;
    if (list_ != nullptr) {
        subscription_ = list_->Subscribe([this](const PictureListChange& change) { ListChanged(change); });
    }
    ShowRows();
}

void TStripModel::ListChanged(const PictureListChange& change)
{
    const int count = rowCount();
    if (count == 0 && list_->StripPaths().empty()) {
        return;
    }
    // The numbers of a listed path come from its first item, so a change of
    // numbers or of order changes at most the badges; otherwise the strip
    // may be as it was all the same (a picture removed from the list only).
    if (change.NumbersOnly && change.Indices.size() <= kFewChanges) {
        // A keypad press: the rows of those paths alone, most often out of
        // sight, are painted again.
        for (const std::size_t changed : change.Indices) {
            const int row = loads_.RowOf(list_->At(changed).Path);
            if (row >= 0 && row < count) {
                emit dataChanged(index(row), index(row), {NumberRole});
            }
        }
        return;
    }
    if (change.NumbersOnly || change.OrderOnly || loads_.SameRows(list_->StripPaths())) {
        if (change.OrderOnly && !list_->HasRepeatedPaths()) {
            return;
        }
        // Every cell has the same size: the view repaints, lays out nothing.
        emit dataChanged(index(0), index(count - 1), {NumberRole, RawRole});
        return;
    }
    ShowRows();
}

void TStripModel::ShowRows()
{
    beginResetModel();
    const bool settled = loads_.SetRows(list_ != nullptr ? &list_->StripPaths() : nullptr);
    endResetModel();
    ScheduleFeed();
    if (settled) {
        emit Settled();
    }
}

int TStripModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : loads_.Rows();
}

std::string TStripModel::PathAt(int row) const
{
    if (list_ == nullptr || row < 0 || row >= loads_.Rows()) {
        return {};
    }
    return list_->StripPaths()[static_cast<std::size_t>(row)];
}

QVariant TStripModel::data(const QModelIndex& index, int role) const
{
    const int row = index.row();
    if (!index.isValid() || row >= loads_.Rows() || list_ == nullptr) {
        return {};
    }
    const std::string& path = list_->StripPaths()[static_cast<std::size_t>(row)];
    switch (role) {
    case Qt::DisplayRole: {
        // The name's own bytes shown through the locale's decoding.
        const std::size_t slash = path.rfind('/');
        return PathFromBytes(slash == std::string::npos ? path : path.substr(slash + 1));
    }
    case PathRole: return PathFromBytes(path);
    case PathBytesRole: return QByteArray::fromStdString(path);
    case StateRole: return static_cast<int>(loads_.StateAt(row));
    case ImageRole: {
        const QImage* image = loads_.PictureAt(row);
        return image != nullptr ? *image : QImage();
    }
    case ErrorRole: return QString::fromStdString(loads_.ErrorAt(row));
    case NumberRole: {
        // A picture listed twice shows the number of its first item.
        const std::optional<std::size_t> first = list_->IndexOfPath(path);
        return first ? DisplayText(list_->At(*first).Number) : QString();
    }
    case RawRole: return list_->HasRawCompanion(path);
    default: return {};
    }
}

QStringList TStripModel::StartedLoads() const
{
    QStringList paths;
    for (const std::string& path : loads_.StartedLoads()) {
        paths << PathFromBytes(path);
    }
    return paths;
}

void TStripModel::ScheduleFeed()
{
    if (feedScheduled_) {
        return;
    }
    feedScheduled_ = true;
    QTimer::singleShot(0, this, [this] {
        feedScheduled_ = false;
        Feed();
    });
}

void TStripModel::Feed()
{
    const auto [first, last] = sight_ ? sight_() : std::pair{0, -1};
    loads_.SetSight(first, last);
    // The rows in sight are handed on at once, whatever waits, at a higher
    // priority: they run as soon as a worker is free.
    while (std::optional<StripLoad> load = loads_.Next(loader_.MaxThreads() * kLoadsPerWorker)) {
        const uint64_t id = load->Id;
        loader_.Request(
            [path = load->Path, ticket = load->Ticket] {
                return TLoadedPicture{MakeStripThumbnail(path, kThumbSide, StopWhenDropped(ticket)), {}};
            },
            [this, id](const TLoadedPicture& loaded, const QString& error) { Finished(id, loaded.Picture, error); },
            load->InSight ? 1 : 0, load->Ticket,
            // Its worker is free again: another load may take its place.
            [this, id] {
                loads_.Dropped(id);
                ScheduleFeed();
            });
    }
}

void TStripModel::Finished(uint64_t id, const QImage& image, const QString& error)
{
    ScheduleFeed();
    const int pendingBefore = loads_.Pending();
    const int row = image.isNull() ? loads_.Failed(id, error.toStdString()) : loads_.Loaded(id, image);
    RowChanged(row);
    if (pendingBefore > 0 && loads_.Pending() == 0) {
        emit Settled();
    }
}

void TStripModel::RowChanged(int row)
{
    if (row >= 0 && row < rowCount()) {
        emit dataChanged(index(row), index(row), {StateRole, ImageRole, ErrorRole});
    }
}

void TStripModel::WaitForLoaderIdle()
{
    loader_.WaitForIdle();
    QCoreApplication::sendPostedEvents(&loader_, QEvent::MetaCall);
}
