// SPDX-License-Identifier: GPL-3.0-or-later
#include "thumbview.h"

#include <algorithm>
#include <ranges>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSet>
#include <QStyledItemDelegate>
#include <QThread>
#include <QTimer>
#include <QToolTip>

#include "list_order.h"
#include "picture_file.h"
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
    StartedRole,  // its load has been handed to the workers
};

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
            painter->drawText(picture_area, Qt::AlignCenter | Qt::TextWordWrap, QStringLiteral("No picture"));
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
        const QRect title(cell.left() + 2, cell.bottom() - title_height + 1, cell.width() - 4, title_height);
        painter->setPen(option.palette.color((option.state & QStyle::State_Selected) ? QPalette::HighlightedText
                                                                                     : QPalette::WindowText));
        painter->drawText(title, Qt::AlignCenter,
                          metrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideMiddle, title.width()));
        painter->restore();
    }
};

}  // namespace

QImage MakeStripThumbnail(const QString& path, int maxSide)
{
    QImage image = ImageFromRgb(LoadUprightThumbnail(PathBytes(path), kThumbSide));
    if (image.width() > maxSide || image.height() > maxSide) {
        image = image.scaled(maxSide, maxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    return image;
}

// Leaves a core to the user-interface thread where there are several.
TThumbView::TThumbView(QWidget* parent) : QListWidget(parent), loader_(std::clamp(QThread::idealThreadCount(), 1, 4))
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

void TThumbView::Clear()
{
    loader_.Cancel();
    started_ = 0;
    clear();
    if (pending_ != 0) {
        pending_ = 0;
        emit ThumbnailsSettled();
    }
}

std::pair<int, bool> TThumbView::Find(const QString& path) const
{
    const std::string bytes = PathBytes(path);
    const auto held = [this](int row) { return item(row)->data(PathBytesRole).toByteArray().toStdString(); };
    const auto rows = std::views::iota(0, count());
    const int row = *std::ranges::lower_bound(
        rows, bytes, [](const std::string& a, const std::string& b) { return CompareStripPaths(a, b) < 0; }, held);
    return {row, row < count() && CompareStripPaths(held(row), bytes) == 0};
}

bool TThumbView::AddPath(const QString& path)
{
    const auto [row, held] = Find(path);
    if (held) {
        return false;
    }
    auto* thumb = new QListWidgetItem(QFileInfo(path).fileName());
    thumb->setData(PathRole, path);
    thumb->setData(PathBytesRole, QFile::encodeName(path));
    thumb->setData(StateRole, static_cast<int>(TThumbState::Loading));
    insertItem(row, thumb);
    ++pending_;
    ScheduleFeed();
    return true;
}

void TThumbView::ScheduleFeed()
{
    if (feed_scheduled_) {
        return;
    }
    feed_scheduled_ = true;
    QTimer::singleShot(0, this, [this] {
        feed_scheduled_ = false;
        FeedLoader();
    });
}

int TThumbView::NextToLoad() const
{
    const auto waiting = [this](int row) {
        const QListWidgetItem* thumb = item(row);
        return static_cast<TThumbState>(thumb->data(StateRole).toInt()) == TThumbState::Loading &&
               !thumb->data(StartedRole).toBool();
    };
    const QModelIndex top = indexAt(QPoint(1, 0));
    const QModelIndex bottom = indexAt(QPoint(1, std::max(0, viewport()->height() - 1)));
    const int first = top.isValid() ? top.row() : 0;
    const int last = bottom.isValid() ? bottom.row() : count() - 1;
    for (int row = first; row <= last && row < count(); ++row) {
        if (waiting(row)) {
            return row;
        }
    }
    for (int row = last + 1; row < count(); ++row) {
        if (waiting(row)) {
            return row;
        }
    }
    for (int row = std::min(first, count()) - 1; row >= 0; --row) {
        if (waiting(row)) {
            return row;
        }
    }
    return -1;
}

void TThumbView::FeedLoader()
{
    // One load more than workers, so a worker never waits for this thread.
    while (started_ < loader_.MaxThreads() + 1) {
        const int row = NextToLoad();
        if (row < 0) {
            return;
        }
        QListWidgetItem* thumb = item(row);
        thumb->setData(StartedRole, true);
        ++started_;
        const QString path = thumb->data(PathRole).toString();
        loader_.Request(
            [path] {
                return TLoadedPicture{MakeStripThumbnail(path), {}};
            },
            [this, path](const TLoadedPicture& loaded, const QString& error) {
                OnLoaded(path, loaded.Picture, error);
            });
    }
}

void TThumbView::WaitForLoaderIdle()
{
    loader_.WaitForIdle();
    QCoreApplication::sendPostedEvents(&loader_, QEvent::MetaCall);
}

void TThumbView::SetNumber(const QString& path, const QString& number)
{
    const auto [row, held] = Find(path);
    if (held && item(row)->data(NumberRole).toString() != number) {
        item(row)->setData(NumberRole, number);
    }
}

QString TThumbView::NumberAt(int index) const
{
    const QListWidgetItem* thumb = item(index);
    return thumb != nullptr ? thumb->data(NumberRole).toString() : QString();
}

void TThumbView::ShowPaths(const QStringList& paths)
{
    if (paths.isEmpty()) {
        Clear();
        return;
    }
    QSet<QByteArray> wanted;
    for (const QString& path : paths) {
        wanted.insert(QFile::encodeName(path));
    }
    bool dropped = false;
    for (int row = count() - 1; row >= 0; --row) {
        if (wanted.contains(item(row)->data(PathBytesRole).toByteArray())) {
            continue;
        }
        // A load still under way for it finds no thumbnail to fill.
        if (StateAt(row) == TThumbState::Loading && pending_ > 0) {
            --pending_;
            dropped = true;
        }
        delete takeItem(row);
    }
    for (const QString& path : paths) {
        AddPath(path);
    }
    if (dropped && pending_ == 0) {
        emit ThumbnailsSettled();
    }
}

void TThumbView::OnLoaded(const QString& path, const QImage& image, const QString& error)
{
    if (started_ > 0) {
        --started_;
    }
    ScheduleFeed();
    const auto [row, held] = Find(path);
    if (!held) {
        return;
    }
    QListWidgetItem* thumb = item(row);
    if (static_cast<TThumbState>(thumb->data(StateRole).toInt()) != TThumbState::Loading) {
        return;
    }
    if (image.isNull()) {
        thumb->setData(ErrorRole, error);
        thumb->setData(StateRole, static_cast<int>(TThumbState::Failed));
    } else {
        thumb->setData(ImageRole, image);
        thumb->setData(StateRole, static_cast<int>(TThumbState::Shown));
    }
    if (pending_ > 0 && --pending_ == 0) {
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

std::optional<QString> TThumbView::SelectedFile() const
{
    const int index = SelectedIndex();
    if (index < 0) {
        return std::nullopt;
    }
    return PathAt(index);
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

bool TThumbView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        if (show_hint_ && !hint_text_.isEmpty()) {
            QToolTip::showText(help->globalPos(), PlainTextMarkup(hint_text_), viewport());
        } else {
            QToolTip::hideText();
        }
        return true;
    }
    return QListWidget::viewportEvent(event);
}
