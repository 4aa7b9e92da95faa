// SPDX-License-Identifier: GPL-3.0-or-later
#include "thumbview.h"

#include <algorithm>

#include <QCoreApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolTip>

#include "text.h"

namespace {

// The space left unpainted under each cell's kThumbSide square; a row is kThumbSide + kCellGap
// high, which RowsInSight also uses to estimate how many rows a height holds.
constexpr int kCellGap = 4;
// How far the black shadow lies right of and below the picture; the picture area gives up this
// much on its right and bottom so the shadow stays inside the cell.
constexpr int kShadowOffset = 3;

using Role = TStripModel::Role;
// Short names for the model's roles, used by the delegate and by the view's accessors.
constexpr Role StateRole = TStripModel::StateRole;
constexpr Role ImageRole = TStripModel::ImageRole;
constexpr Role NumberRole = TStripModel::NumberRole;
constexpr Role RawRole = TStripModel::RawRole;
constexpr Role PathRole = TStripModel::PathRole;

// Draws one cell: the picture fitted into the cell above its title, with a
// black drop shadow; a grey tile for a file that cannot be shown, an empty
// frame while the thumbnail is being made.
class TThumbDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The width follows the viewport up to kThumbSide, so no cell needs the horizontal scroll bar
    // that is turned off; the height is the same for every row, as setUniformItemSizes needs. A
    // viewport 150 wide gives 150 x 204.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& /*index*/) const override
    {
        const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
        const int width = view != nullptr ? std::min(kThumbSide, view->viewport()->width()) : kThumbSide;
        return {width, kThumbSide + kCellGap};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        painter->save();
        // Only kThumbSide of the row's height is painted; the kCellGap below it stays bare as the
        // gap between cells.
        const QRect cell(option.rect.left(), option.rect.top(), option.rect.width(), kThumbSide);
        if (option.state & QStyle::State_Selected) {
            painter->fillRect(cell, option.palette.highlight());
        }
        const QFontMetrics metrics(option.font);
        const int title_height = metrics.height() + 4;
        // Margins of 4, less the shadow on the right and bottom, less the title strip: a 200 x 200
        // cell with a title 20 high leaves an area of 189 x 173.
        const QRect picture_area = cell.adjusted(4, 4, -4 - kShadowOffset, -title_height - kShadowOffset);
        const auto state = static_cast<TThumbView::TThumbState>(index.data(StateRole).toInt());
        if (state == TThumbView::TThumbState::Shown) {
            const QImage image = index.data(ImageRole).value<QImage>();
            // Kept in proportion, and boundedTo never enlarges: a 100 x 50 thumbnail stays 100 x
            // 50 in a 189 x 173 area, while a 400 x 200 one becomes 189 wide.
            const QSize fitted = image.size().scaled(picture_area.size(), Qt::KeepAspectRatio).boundedTo(image.size());
            // Centred in the picture area on both axes.
            const QRect target(picture_area.left() + (picture_area.width() - fitted.width()) / 2,
                               picture_area.top() + (picture_area.height() - fitted.height()) / 2, fitted.width(),
                               fitted.height());
            // The shadow goes first, so the picture covers all of it but the offset strip.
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
            // Any other state, such as a thumbnail still being made, gets an empty frame; the -1
            // keeps the pen's line inside the area.
            painter->setPen(option.palette.color(QPalette::Mid));
            painter->drawRect(picture_area.adjusted(0, 0, -1, -1));
        }
        const QString number = index.data(NumberRole).toString();
        if (!number.isEmpty()) {
            // The number in a dark disc in the top right corner of the cell,
            // readable over any picture.
            const int side = metrics.height() + 8;
            // A square of side metrics.height() + 8, 4 pixels in from the cell's top and right
            // edges.
            const QRect badge(cell.right() - side - 4, cell.top() + 4, side, side);
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setPen(QPen(Qt::white, 1.5));
            painter->setBrush(QColor(0x20, 0x20, 0x20, 0xE0));
            painter->drawEllipse(badge);
            QFont bold = option.font;
            bold.setBold(true);
            painter->setFont(bold);
            painter->drawText(badge, Qt::AlignCenter, number);
            // The normal font again, so the title is drawn in the font whose metrics elide it.
            painter->setFont(option.font);
        }
        if (index.data(RawRole).toBool()) {
            // A camera RAW file lies beside the picture: a small mark in the
            // bottom left corner of the picture area.
            const QString mark = QCoreApplication::translate("TThumbView", "RAW");
            QFont small = option.font;
            small.setBold(true);
            // 80% of the font's size but at least 6 points; a font sized in pixels reports a point
            // size of -1 and so gets 6.
            small.setPointSizeF(std::max(6.0, small.pointSizeF() * 0.8));
            const QFontMetrics smallMetrics(small);
            // Just inside the picture area's bottom left corner, padded 4 pixels on each side of
            // the text.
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
        // The strip along the cell's bottom, 2 pixels in from each side, title_height high.
        const QRect title(cell.left() + 2, cell.bottom() - title_height + 1, cell.width() - 4, title_height);
        painter->setPen(option.palette.color((option.state & QStyle::State_Selected) ? QPalette::HighlightedText
                                                                                     : QPalette::WindowText));
        // Elided in the middle, so both the start of the name and its extension stay readable.
        painter->drawText(title, Qt::AlignCenter,
                          metrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideMiddle, title.width()));
        // Undoes save: pen, brush, font and render hints go back for the next cell.
        painter->restore();
    }
};

}  // namespace

// Leaves a core to the user-interface thread where there are several.
TThumbView::TThumbView(QWidget* parent, std::size_t cacheBudget)
    : QListView(parent), model_(new TStripModel([this] { return RowsInSight(); }, cacheBudget, this))
{
    // One column of uniform rows that never wrap or move, laid out again on resize; with uniform
    // sizes the view takes every row's size from one sizeHint.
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
    // The bar is always there, so the viewport's width, which sizeHint reads, does not change when
    // the rows begin to overflow.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // valueChanged is sent while the thumb is dragged, so loads follow a drag and not only its
    // end.
    verticalScrollBar()->setTracking(true);
    setItemDelegate(new TThumbDelegate(this));
    // Move events come without a button held, so PointerMoved is sent for every movement.
    setMouseTracking(true);
    // No background colour of its own: the window's shows through.
    setFrameShape(QFrame::NoFrame);
    viewport()->setAutoFillBackground(false);
    setModel(model_);
    // The model's Settled goes on as the view's ThumbnailsSettled.
    connect(model_, &TStripModel::Settled, this, &TThumbView::ThumbnailsSettled);
    // A scroll brings other thumbnails into sight: they are started next.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, model_, &TStripModel::ScheduleFeed);
}

TThumbView::~TThumbView()
{
    // The model goes before the view: nothing of it is shown any more.
    setModel(nullptr);
    // Deleting it here takes it out of the view's children, so the base destructor does not delete
    // it a second time.
    delete model_;
}

void TThumbView::SetList(PictureList* list)
{
    model_->SetList(list);
}

int TThumbView::Count() const
{
    return model_->rowCount();
}

std::pair<int, int> TThumbView::RowsInSight() const
{
    const int count = Count();
    if (count == 0) {
        // last below first is the model's sign for no rows in sight.
        return {0, -1};
    }
    // The rows under the viewport's top and bottom pixel lines, probed one pixel in from the left.
    const QModelIndex top = indexAt(QPoint(1, 0));
    const QModelIndex bottom = indexAt(QPoint(1, std::max(0, viewport()->height() - 1)));
    const int first = top.isValid() ? top.row() : 0;
    // Before the first layout (or below the last row) as many rows as the
    // height holds.
    const int last =
        bottom.isValid() ? bottom.row() : std::min(count - 1, first + viewport()->height() / (kThumbSide + kCellGap));
    // last is never below first while rows exist; before the first layout, a viewport 500 high
    // over 10 rows gives (0, min(9, 0 + 500 / 204)) = (0, 2).
    return {first, std::max(first, last)};
}

QString TThumbView::NumberAt(int index) const
{
    // An index beyond the rows is invalid and its data is an empty QVariant, so such an index
    // gives an empty text here, false in RawAt and a null image in ImageAt.
    return model_->index(index).data(NumberRole).toString();
}

bool TThumbView::RawAt(int index) const
{
    return model_->index(index).data(RawRole).toBool();
}

QString TThumbView::PathAt(int index) const
{
    return model_->index(index).data(PathRole).toString();
}

QString TThumbView::TitleAt(int index) const
{
    return model_->index(index).data(Qt::DisplayRole).toString();
}

QStringList TThumbView::Paths() const
{
    QStringList paths;
    // One PathAt per row, in the model's order.
    for (int i = 0; i < Count(); ++i) {
        paths << PathAt(i);
    }
    return paths;
}

TThumbView::TThumbState TThumbView::StateAt(int index) const
{
    const QModelIndex at = model_->index(index);
    // A row beyond the model answers Failed instead of converting an empty QVariant.
    return at.isValid() ? static_cast<TThumbState>(at.data(StateRole).toInt()) : TThumbState::Failed;
}

QImage TThumbView::ImageAt(int index) const
{
    return model_->index(index).data(ImageRole).value<QImage>();
}

void TThumbView::ScrollToPath(const std::string& path)
{
    // RowOf gives -1 for a path the strip does not show, and then nothing scrolls.
    const int row = model_->RowOf(path);
    if (row >= 0) {
        ScrollToRow(row);
    }
}

void TThumbView::ScrollToRow(int row, ScrollHint hint)
{
    const QModelIndex at = model_->index(row);
    if (at.isValid()) {
        scrollTo(at, hint);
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
    // The bytes come from the model itself, not from the QString PathAt gives.
    return model_->PathAt(index);
}

int TThumbView::SelectedIndex() const
{
    // The selection is single, so its first index is the only one.
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

void TThumbView::SetSelectedIndex(int index)
{
    // Out of range, the current index is cleared as well, so no row stays current.
    if (index < 0 || index >= Count()) {
        clearSelection();
        setCurrentIndex(QModelIndex());
        return;
    }
    setCurrentIndex(model_->index(index));
}

void TThumbView::mouseReleaseEvent(QMouseEvent* event)
{
    // The base handles the click first, so the selection is already updated when Click is sent.
    QListView::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton) {
        // A click on empty space selects nothing.
        if (!indexAt(event->position().toPoint()).isValid()) {
            clearSelection();
        }
        // Sent for every left-button release, on a row or on empty space.
        emit Click();
    }
}

void TThumbView::mouseMoveEvent(QMouseEvent* event)
{
    // The base runs first, so the view's own handling of the move is done before PointerMoved is
    // sent.
    QListView::mouseMoveEvent(event);
    emit PointerMoved();
}

void TThumbView::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    // More rows may be in sight.
    model_->ScheduleFeed();
}

void TThumbView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles)
{
    // QAbstractItemView's handling is called directly, passing over QListView's own.
    QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
}

bool TThumbView::viewportEvent(QEvent* event)
{
    // Tooltip events stop here: true is returned either way, so the base never shows a tooltip of
    // its own.
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        if (showHint_ && !hintText_.isEmpty()) {
            // Shown at the pointer's global position, tied to the viewport.
            QToolTip::showText(help->globalPos(), PlainTextMarkup(hintText_), viewport());
        } else {
            QToolTip::hideText();
        }
        return true;
    }
    return QListView::viewportEvent(event);
}
