// SPDX-License-Identifier: GPL-3.0-or-later
#include "thumbview.h"

#include <algorithm>

#include <QCoreApplication>
#include <QFile>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSet>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QThread>
#include <QTimer>
#include <QToolTip>

#include "list_order.h"
#include "text.h"

namespace {

constexpr int kCellGap = 4;
constexpr int kShadowOffset = 3;

enum Role {
    PathRole = Qt::UserRole,
    PathBytesRole,
    StateRole,
    ImageRole,
    ErrorRole,
    NumberRole,
    RawRole,
};

// Above this many rows added to an empty strip, they are laid out once.
constexpr std::size_t kManyRows = 32;

// Loads handed to the workers at a time, for each worker.
constexpr int kLoadsPerWorker = 4;

// Loads remembered for StartedLoads.
constexpr qsizetype kStartedLoadsKept = 256;

// Draws one cell: the picture fitted into the cell above its title, with a
// black drop shadow; a grey tile for a file that cannot be shown, an empty
// frame while the thumbnail is being made.
class TThumbDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& /*index*/) const override
    {
        const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
        const int width = view != nullptr ? std::min(kThumbSide, view->viewport()->width()) : kThumbSide;
        return {width, kThumbSide + kCellGap};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        painter->save();
        const QRect cell(option.rect.left(), option.rect.top(), option.rect.width(), kThumbSide);
        if (option.state & QStyle::State_Selected) {
            painter->fillRect(cell, option.palette.highlight());
        }
        const QFontMetrics metrics(option.font);
        const int title_height = metrics.height() + 4;
        const QRect picture_area = cell.adjusted(4, 4, -4 - kShadowOffset, -title_height - kShadowOffset);
        const auto state = static_cast<TThumbView::TThumbState>(index.data(StateRole).toInt());
        if (state == TThumbView::TThumbState::Shown) {
            const QImage image = index.data(ImageRole).value<QImage>();
            const QSize fitted = image.size().scaled(picture_area.size(), Qt::KeepAspectRatio).boundedTo(image.size());
            const QRect target(picture_area.left() + (picture_area.width() - fitted.width()) / 2,
                               picture_area.top() + (picture_area.height() - fitted.height()) / 2, fitted.width(),
                               fitted.height());
            painter->fillRect(target.translated(kShadowOffset, kShadowOffset), Qt::black);
            painter->setRenderHint(QPainter::SmoothPixmapTransform);
            painter->drawImage(target, image);
        } else if (state == TThumbView::TThumbState::Failed) {
            painter->fillRect(picture_area.translated(kShadowOffset, kShadowOffset), Qt::black);
            painter->fillRect(picture_area, QColor(0xC0, 0xC0, 0xC0));
            painter->setPen(QColor(0x40, 0x40, 0x40));
            painter->drawText(picture_area, Qt::AlignCenter | Qt::TextWordWrap,
                              QCoreApplication::translate("TThumbView", "No picture"));
        } else {
            painter->setPen(option.palette.color(QPalette::Mid));
            painter->drawRect(picture_area.adjusted(0, 0, -1, -1));
        }
        const QString number = index.data(NumberRole).toString();
        if (!number.isEmpty()) {
            // The number in a dark disc in the top right corner of the cell,
            // readable over any picture.
            const int side = metrics.height() + 8;
            const QRect badge(cell.right() - side - 4, cell.top() + 4, side, side);
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setPen(QPen(Qt::white, 1.5));
            painter->setBrush(QColor(0x20, 0x20, 0x20, 0xE0));
            painter->drawEllipse(badge);
            QFont bold = option.font;
            bold.setBold(true);
            painter->setFont(bold);
            painter->drawText(badge, Qt::AlignCenter, number);
            painter->setFont(option.font);
        }
        if (index.data(RawRole).toBool()) {
            // A camera RAW file lies beside the picture: a small mark in the
            // bottom left corner of the picture area.
            const QString mark = QCoreApplication::translate("TThumbView", "RAW");
            QFont small = option.font;
            small.setBold(true);
            small.setPointSizeF(std::max(6.0, small.pointSizeF() * 0.8));
            const QFontMetrics smallMetrics(small);
            const QRect tag(picture_area.left() + 2, picture_area.bottom() - smallMetrics.height() - 3,
                            smallMetrics.horizontalAdvance(mark) + 8, smallMetrics.height() + 2);
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setPen(Qt::NoPen);
            painter->setBrush(QColor(0x20, 0x20, 0x20, 0xE0));
            painter->drawRoundedRect(tag, 3, 3);
            painter->setPen(Qt::white);
            painter->setFont(small);
            painter->drawText(tag, Qt::AlignCenter, mark);
            painter->setFont(option.font);
        }
        const QRect title(cell.left() + 2, cell.bottom() - title_height + 1, cell.width() - 4, title_height);
        painter->setPen(option.palette.color((option.state & QStyle::State_Selected) ? QPalette::HighlightedText
                                                                                     : QPalette::WindowText));
        painter->drawText(title, Qt::AlignCenter,
                          metrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideMiddle, title.width()));
        painter->restore();
    }
};

}  // namespace

// One row: its path and sort key held as members (the loading queue and the
// search read them often), its picture in the view's cache.
class TThumbItem : public QListWidgetItem {
public:
    TThumbItem(TThumbView* view, const QString& path, QByteArray bytes, std::shared_ptr<const PathSortKey> key)
        : QListWidgetItem(path.mid(path.lastIndexOf(QLatin1Char('/')) + 1)), View(view), Path(path),
          Bytes(std::move(bytes)), Key(std::move(key))
    {}

    // Sets the badge's number where it differs: a change of data costs a
    // repaint of the row.
    void ShowNumber(const QString& number)
    {
        if (data(NumberRole).toString() != number) {
            setData(NumberRole, number);
        }
    }

    QVariant data(int role) const override
    {
        switch (role) {
        case PathRole: return Path;
        case PathBytesRole: return Bytes;
        case ImageRole: return View->cache_.Find(Bytes);
        default: return QListWidgetItem::data(role);
        }
    }

    TThumbView::TThumbState State() const
    {
        return static_cast<TThumbView::TThumbState>(QListWidgetItem::data(StateRole).toInt());
    }
    void SetState(TThumbView::TThumbState state) { setData(StateRole, static_cast<int>(state)); }

    TThumbView* View;
    QString Path;
    QByteArray Bytes;
    std::shared_ptr<const PathSortKey> Key;
    bool Started = false;  // its load is with the workers
};

QImage TThumbCache::Find(const QByteArray& path)
{
    const auto found = byPath_.constFind(path);
    if (found == byPath_.constEnd()) {
        return {};
    }
    entries_.splice(entries_.begin(), entries_, *found);
    return entries_.front().Image;
}

void TThumbCache::Remove(const QByteArray& path)
{
    const auto found = byPath_.constFind(path);
    if (found == byPath_.constEnd()) {
        return;
    }
    bytes_ -= static_cast<std::size_t>((*found)->Image.sizeInBytes());
    entries_.erase(*found);
    byPath_.erase(found);
}

bool TThumbView::ByStripOrder::operator()(const TThumbItem* a, const TThumbItem* b) const
{
    return a->Key->Strip() < b->Key->Strip();
}

QImage MakeStripThumbnail(const std::string& path, int maxSide)
{
    QImage image = LoadScreenPicture(path, QSize(kThumbSide, kThumbSide));
    if (image.width() > maxSide || image.height() > maxSide) {
        image = image.scaled(maxSide, maxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    // Three bytes a pixel: the cache's budget holds a third more thumbnails
    // than in the screen's four.
    return image.hasAlphaChannel() ? image : std::move(image).convertToFormat(QImage::Format_RGB888);
}

// Leaves a core to the user-interface thread where there are several.
TThumbView::TThumbView(QWidget* parent, std::size_t cacheBudget)
    : QListWidget(parent), loader_(std::clamp(QThread::idealThreadCount(), 1, 4)), cache_(cacheBudget)
{
    setViewMode(QListView::ListMode);
    setFlow(QListView::TopToBottom);
    setWrapping(false);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(true);
    setSpacing(0);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalScrollBar()->setTracking(true);
    setItemDelegate(new TThumbDelegate(this));
    setMouseTracking(true);
    // No background colour of its own: the window's shows through.
    setFrameShape(QFrame::NoFrame);
    viewport()->setAutoFillBackground(false);
    // A scroll brings other thumbnails into sight: they are started next.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &TThumbView::ScheduleFeed);
}

TThumbView::~TThumbView()
{
    if (list_ != nullptr) {
        list_->Unsubscribe(subscription_);
    }
    // The rows go before the cache their data() reads.
    loader_.Cancel();
    queue_.clear();
    byPath_.clear();
    clear();
}

TThumbItem* TThumbView::ItemAt(int row) const
{
    return static_cast<TThumbItem*>(item(row));
}

void TThumbView::SetList(PictureList* list)
{
    if (list_ != nullptr) {
        list_->Unsubscribe(subscription_);
    }
    list_ = list;
    if (list_ != nullptr) {
        subscription_ = list_->Subscribe([this](const PictureListChange& change) { ListChanged(change); });
    }
    ShowList();
}

void TThumbView::ListChanged(const PictureListChange& change)
{
    const std::vector<std::string>& strip = list_->StripPaths();
    // The rows stand as the strip does, so when the strip is as before, a
    // change of order or numbers changes at most the badges: a path listed
    // more than once may show another item's number after a sort.
    const bool sameRows = static_cast<std::size_t>(count()) == strip.size();
    if (sameRows && change.OrderOnly && !list_->HasRepeatedPaths()) {
        return;
    }
    if (sameRows && (change.OrderOnly || (change.NumbersOnly && change.Indices.size() > kManyRows))) {
        // Row by row with the list's bytes, no path converted.
        {
            const QSignalBlocker quiet(model());
            for (std::size_t row = 0; row < strip.size(); ++row) {
                ItemAt(static_cast<int>(row))->ShowNumber(NumberOf(strip[row]));
            }
        }
        viewport()->update();
        return;
    }
    if (!change.NumbersOnly) {
        ShowList();
        return;
    }
    {
        const QSignalBlocker quiet(model());
        for (std::size_t index : change.Indices) {
            const std::string& path = list_->At(index).Path;
            SetNumber(QByteArray::fromStdString(path), NumberOf(path));
        }
    }
    viewport()->update();
}

QString TThumbView::NumberOf(const std::string& path) const
{
    // A picture listed twice shows the number of its first item.
    const std::optional<std::size_t> index = list_->IndexOfPath(path);
    return index ? DisplayText(list_->At(*index).Number) : QString();
}

void TThumbView::ShowList()
{
    std::vector<TStripPath> paths;
    if (list_ != nullptr) {
        // The list made each path's sort key once; the strip takes it over.
        paths.reserve(list_->StripPaths().size());
        for (const std::string& path : list_->StripPaths()) {
            // Keyed and loaded by the list's bytes: a name that is not
            // valid UTF-8 does not come back from its shown text.
            QString shown = PathFromBytes(path);
            QByteArray bytes = QByteArray::fromStdString(path);
            // The path's first item gives both its sort key and its number:
            // one lookup.
            const std::optional<std::size_t> index = list_->IndexOfPath(path);
            const PictureEntry* first = index ? &list_->At(*index) : nullptr;
            std::shared_ptr<const PathSortKey> key =
                first != nullptr && first->Order ? first->Order : list_->SortKeyOf(path);
            paths.push_back({std::move(shown), std::move(bytes), std::move(key),
                             first != nullptr ? DisplayText(first->Number) : QString(), list_->HasRawCompanion(path)});
        }
    }
    ShowPaths(paths);
}

TThumbItem* TThumbView::NewItem(const QString& path, QByteArray bytes, std::shared_ptr<const PathSortKey> key)
{
    auto* thumb = new TThumbItem(this, path, std::move(bytes), std::move(key));
    const bool known = known_.contains(thumb->Bytes);
    thumb->SetState(known ? TThumbState::Shown : TThumbState::Loading);
    return thumb;
}

void TThumbView::Insert(TThumbItem* thumb, int row)
{
    insertItem(row, thumb);
    byPath_.insert(thumb->Bytes, thumb);
    if (thumb->State() == TThumbState::Loading) {
        queue_.insert(thumb);
        ++pending_;
    }
    ScheduleFeed();
}

void TThumbView::Remove(int row)
{
    TThumbItem* thumb = ItemAt(row);
    // A load still under way for it finds no thumbnail to fill.
    if (thumb->State() == TThumbState::Loading && pending_ > 0) {
        --pending_;
    }
    queue_.erase(thumb);
    byPath_.remove(thumb->Bytes);
    delete takeItem(row);
}

void TThumbView::ScheduleFeed()
{
    if (feedScheduled_) {
        return;
    }
    feedScheduled_ = true;
    QTimer::singleShot(0, this, [this] {
        feedScheduled_ = false;
        FeedLoader();
    });
}

std::pair<int, int> TThumbView::RowsInSight() const
{
    if (count() == 0) {
        return {0, -1};
    }
    const QModelIndex top = indexAt(QPoint(1, 0));
    const QModelIndex bottom = indexAt(QPoint(1, std::max(0, viewport()->height() - 1)));
    const int first = top.isValid() ? top.row() : 0;
    // Before the first layout (or below the last row) as many rows as the
    // height holds.
    const int last =
        bottom.isValid() ? bottom.row() : std::min(count() - 1, first + viewport()->height() / (kThumbSide + kCellGap));
    return {first, std::max(first, last)};
}

bool TThumbView::NearSight(const QByteArray& bytes) const
{
    const TThumbItem* thumb = byPath_.value(bytes);
    if (thumb == nullptr) {
        return false;
    }
    const auto [first, last] = RowsInSight();
    const int at = row(thumb);
    return at >= first - kNearRows && at <= last + kNearRows;
}

bool TThumbView::WantsPicture(const TThumbItem* thumb) const
{
    if (thumb->Started) {
        return false;
    }
    const TThumbState state = thumb->State();
    return state == TThumbState::Loading ||
           (state == TThumbState::Shown && const_cast<TThumbCache&>(cache_).Find(thumb->Bytes).isNull());
}

TThumbItem* TThumbView::NextToLoad() const
{
    const auto [first, last] = RowsInSight();
    if (last < first) {
        return nullptr;
    }
    // The rows in sight, then those near it: a bounded look.
    for (int row = first; row <= last; ++row) {
        if (WantsPicture(ItemAt(row))) {
            return ItemAt(row);
        }
    }
    for (int row = last + 1; row <= std::min(count() - 1, last + kNearRows); ++row) {
        if (WantsPicture(ItemAt(row))) {
            return ItemAt(row);
        }
    }
    // Rows shown before and dropped since, just above the sight (those never
    // started wait in the queue, below before above).
    for (int row = first - 1; row >= std::max(0, first - kNearRows); --row) {
        const TThumbItem* thumb = ItemAt(row);
        if (thumb->State() == TThumbState::Shown && WantsPicture(thumb)) {
            return ItemAt(row);
        }
    }
    // Then the queue: the first waiting row below the sight, else the
    // nearest above it.
    const auto below = queue_.lower_bound(ItemAt(last));
    if (below != queue_.end()) {
        return *below;
    }
    if (!queue_.empty()) {
        return *std::prev(queue_.end());
    }
    return nullptr;
}

void TThumbView::FeedLoader()
{
    // Several loads a worker, so that a worker never waits for this thread
    // (a small picture is made faster than this thread hands on a result
    // when it is busy); the rows in sight go before those handed on
    // earlier, by their priority, and are not held back by them.
    const auto [first, last] = RowsInSight();
    for (;;) {
        TThumbItem* thumb = NextToLoad();
        if (thumb == nullptr) {
            return;
        }
        const int at = row(thumb);
        const bool inSight = at >= first && at <= last;
        // A row in sight is handed on at once, whatever waits: it runs as
        // soon as a worker is free.
        if (!inSight && started_ >= loader_.MaxThreads() * kLoadsPerWorker) {
            return;
        }
        queue_.erase(thumb);
        thumb->Started = true;
        ++started_;
        if (startedLoads_.size() >= kStartedLoadsKept) {
            startedLoads_.removeFirst();
        }
        startedLoads_ << thumb->Path;
        const QByteArray bytes = thumb->Bytes;
        loader_.Request(
            [path = bytes.toStdString()] {
                return TLoadedPicture{MakeStripThumbnail(path), {}};
            },
            [this, bytes](const TLoadedPicture& loaded, const QString& error) {
                OnLoaded(bytes, loaded.Picture, error);
            },
            inSight ? 1 : 0);
    }
}

void TThumbView::WaitForLoaderIdle()
{
    loader_.WaitForIdle();
    QCoreApplication::sendPostedEvents(&loader_, QEvent::MetaCall);
}

void TThumbView::SetNumber(const QByteArray& path, const QString& number)
{
    if (TThumbItem* thumb = byPath_.value(path)) {
        thumb->ShowNumber(number);
    }
}

QString TThumbView::NumberAt(int index) const
{
    const QListWidgetItem* thumb = item(index);
    return thumb != nullptr ? thumb->data(NumberRole).toString() : QString();
}

bool TThumbView::RawAt(int index) const
{
    const QListWidgetItem* thumb = item(index);
    return thumb != nullptr && thumb->data(RawRole).toBool();
}

void TThumbView::ShowPaths(const std::vector<TStripPath>& paths)
{
    QSet<QByteArray> wanted;
    wanted.reserve(static_cast<qsizetype>(paths.size()));
    for (const TStripPath& path : paths) {
        wanted.insert(path.Bytes);
    }
    const int pendingBefore = pending_;
    bool keepsAny = false;
    for (int row = 0; row < count() && !keepsAny; ++row) {
        keepsAny = wanted.contains(ItemAt(row)->Bytes);
    }
    if (!keepsAny) {
        // Nothing stays: one reset instead of a removal per row.
        const bool settled = pending_ != 0;
        loader_.Cancel();
        started_ = 0;
        queue_.clear();
        byPath_.clear();
        startedLoads_.clear();
        clear();
        pending_ = 0;
        if (settled && paths.empty()) {
            emit ThumbnailsSettled();
        }
    } else {
        for (int row = count() - 1; row >= 0; --row) {
            if (!wanted.contains(ItemAt(row)->Bytes)) {
                Remove(row);
            }
        }
    }
    if (count() == 0 && paths.size() > kManyRows) {
        // Into an empty strip (an Open, undo of "Clear all") the rows come in
        // their order: appended without a signal each, then laid out once.
        emit model()->layoutAboutToBeChanged();
        {
            const QSignalBlocker quiet(model());
            for (const TStripPath& path : paths) {
                TThumbItem* thumb = NewItem(path.Path, path.Bytes, path.Key);
                thumb->setData(NumberRole, path.Number);
                thumb->setData(RawRole, path.Raw);
                addItem(thumb);
                byPath_.insert(thumb->Bytes, thumb);
                if (thumb->State() == TThumbState::Loading) {
                    queue_.insert(thumb);
                    ++pending_;
                }
            }
        }
        emit model()->layoutChanged();
        ScheduleFeed();
    }
    // The rows left stand in the list's order, as paths do: each new one
    // goes in at its place in paths.
    int row = 0;
    for (const TStripPath& path : paths) {
        TThumbItem* thumb = byPath_.value(path.Bytes);
        if (thumb == nullptr) {
            thumb = NewItem(path.Path, path.Bytes, path.Key);
            Insert(thumb, row);
        }
        ++row;
        thumb->ShowNumber(path.Number);
        if (thumb->data(RawRole).toBool() != path.Raw) {
            thumb->setData(RawRole, path.Raw);
        }
    }
    if (pending_ == 0 && pendingBefore != 0 && !paths.empty()) {
        emit ThumbnailsSettled();
    }
}

void TThumbView::OnLoaded(const QByteArray& bytes, const QImage& image, const QString& error)
{
    if (started_ > 0) {
        --started_;
    }
    ScheduleFeed();
    TThumbItem* thumb = byPath_.value(bytes);
    if (thumb != nullptr) {
        thumb->Started = false;
    }
    if (!image.isNull()) {
        known_.insert(bytes);
        cache_.Insert(bytes, image, [this](const QByteArray& path) { return NearSight(path); });
    } else {
        known_.remove(bytes);
        cache_.Remove(bytes);
    }
    if (thumb == nullptr) {
        return;
    }
    const TThumbState state = thumb->State();
    if (image.isNull()) {
        thumb->setData(ErrorRole, error);
        if (state != TThumbState::Failed) {
            thumb->SetState(TThumbState::Failed);
        }
    } else if (state == TThumbState::Loading) {
        thumb->SetState(TThumbState::Shown);
    } else {
        // Decoded again after it had been dropped: only the picture is new.
        update(indexFromItem(thumb));
    }
    if (state == TThumbState::Loading && pending_ > 0 && --pending_ == 0) {
        emit ThumbnailsSettled();
    }
}

QString TThumbView::PathAt(int index) const
{
    const QListWidgetItem* thumb = item(index);
    return thumb != nullptr ? thumb->data(PathRole).toString() : QString();
}

QStringList TThumbView::Paths() const
{
    QStringList paths;
    for (int i = 0; i < count(); ++i) {
        paths << PathAt(i);
    }
    return paths;
}

TThumbView::TThumbState TThumbView::StateAt(int index) const
{
    const QListWidgetItem* thumb = item(index);
    return thumb != nullptr ? static_cast<TThumbState>(thumb->data(StateRole).toInt()) : TThumbState::Failed;
}

QImage TThumbView::ImageAt(int index) const
{
    const QListWidgetItem* thumb = item(index);
    return thumb != nullptr ? thumb->data(ImageRole).value<QImage>() : QImage();
}

void TThumbView::ScrollToPath(const std::string& path)
{
    if (TThumbItem* thumb = byPath_.value(QByteArray::fromStdString(path))) {
        scrollToItem(thumb);
    }
}

std::optional<QString> TThumbView::SelectedFile() const
{
    const int index = SelectedIndex();
    if (index < 0) {
        return std::nullopt;
    }
    return PathAt(index);
}

std::optional<std::string> TThumbView::SelectedPath() const
{
    const int index = SelectedIndex();
    if (index < 0) {
        return std::nullopt;
    }
    return ItemAt(index)->Bytes.toStdString();
}

int TThumbView::SelectedIndex() const
{
    const QList<QListWidgetItem*> selected = selectedItems();
    return selected.isEmpty() ? -1 : row(selected.first());
}

void TThumbView::SetSelectedIndex(int index)
{
    if (index < 0 || index >= count()) {
        clearSelection();
        setCurrentItem(nullptr);
        return;
    }
    setCurrentRow(index);
}

void TThumbView::mouseReleaseEvent(QMouseEvent* event)
{
    QListWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton) {
        // A click on empty space selects nothing.
        if (itemAt(event->position().toPoint()) == nullptr) {
            clearSelection();
        }
        emit Click();
    }
}

void TThumbView::mouseMoveEvent(QMouseEvent* event)
{
    QListWidget::mouseMoveEvent(event);
    emit PointerMoved();
}

void TThumbView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles)
{
    QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
}

bool TThumbView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        if (showHint_ && !hintText_.isEmpty()) {
            QToolTip::showText(help->globalPos(), PlainTextMarkup(hintText_), viewport());
        } else {
            QToolTip::hideText();
        }
        return true;
    }
    return QListWidget::viewportEvent(event);
}
