// SPDX-License-Identifier: GPL-3.0-or-later
#include "form2.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWheelEvent>

#include "text.h"
#include "window_font.h"
#include "window_frame.h"

namespace {

// A file name as the list and the strip show it: through the locale's
// decoding, bytes it cannot decode as the replacement character.
QString FileName(const std::string& path)
{
    return PathFromBytes(path.substr(path.rfind('/') + 1));
}

// Compare: the gap around each pane, wide enough for the focus frame.
constexpr int kPaneMargin = 3;
constexpr int kFrameWidth = 2;
// Shift+arrow pans by this part of the pane.
constexpr int kPanParts = 8;

ViewZoom::Size SizeOf(QSize size)
{
    return {static_cast<double>(size.width()), static_cast<double>(size.height())};
}

bool IsFull(QSize cover)
{
    return IsFullSize(ViewSize{cover.width(), cover.height()});
}

QSize ToQSize(ViewSize size)
{
    return {size.Width, size.Height};
}

// Asked between rows of a decode: stop once the ticket is cleared, so that
// a dropped picture's memory goes at once, not after a decode nobody waits
// for.
ImagingStop StopWhenDropped(const TLoadTicket& ticket)
{
    return ImagingStop{[](void* wanted) { return !static_cast<std::atomic<bool>*>(wanted)->load(); }, ticket.get()};
}

}  // namespace

QImage FitIntoArea(const QImage& picture, QSize area)
{
    if (picture.width() <= area.width() && picture.height() <= area.height()) {
        return picture;
    }
    // A very long, thin picture keeps at least one pixel across.
    const QSize fitted = picture.size().scaled(area, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    return picture.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

TForm2::TForm2(QWidget* parent)
    : QWidget(parent, Qt::Window), loader_(2),
      pictures_(Pictures::Decoder{[this](const ViewDecode& decode) { StartDecode(decode); },
                                  [this](const ViewPartDecode& decode) { StartPartDecode(decode); }},
                [this] { return Sight(); },
                [this] {
                    const QSize cover = WantedCover();
                    return ViewSize{cover.width(), cover.height()};
                })
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(tr("View"));
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(kWidth, kHeight);
    KeepOuterSize(this);
    UseWindowFont(this);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
    // The window takes the keys itself, whatever has been clicked in it.
    setFocusPolicy(Qt::StrongFocus);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(8, 8, 601, 345);
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setScaledContents(false);
    Image1->setWordWrap(true);
    // Clicks, drags and the wheel on the picture drive the loupe.
    Image1->installEventFilter(this);

    Button1 = new QPushButton(tr("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(280, 368, 75, 25);
    Button1->setFocusPolicy(Qt::NoFocus);
    connect(Button1, &QPushButton::clicked, this, &TForm2::Button1Click);
    GrowWithWindow(this, {Image1});

    reloadTimer_ = new QTimer(this);
    reloadTimer_->setSingleShot(true);
    reloadTimer_->setInterval(150);
    connect(reloadTimer_, &QTimer::timeout, this, &TForm2::Reload);
}

TForm2::~TForm2()
{
    // The decodes post to the loader, which goes after the pictures.
    loader_.Cancel();
    if (list_ != nullptr) {
        list_->Unsubscribe(subscription_);
    }
}

void TForm2::SetList(PictureList* list)
{
    if (list_ != nullptr) {
        list_->Unsubscribe(subscription_);
    }
    list_ = list;
    cursor_.reset();
    if (list_ != nullptr) {
        cursor_.emplace(*list_);
        subscription_ = list_->Subscribe([this](const PictureListChange& change) { ListChanged(change); });
    }
}

std::optional<std::size_t> TForm2::ShownIndex() const
{
    if (!cursor_) {
        return std::nullopt;
    }
    return cursor_->Index();
}

bool TForm2::Decoded(std::size_t index) const
{
    return list_ != nullptr && index < list_->Count() && pictures_.Decoded(list_->At(index).Key);
}

void TForm2::ShowPictures(const std::vector<std::size_t>& indices)
{
    if (list_ == nullptr || indices.empty()) {
        return;
    }
    // A double click in the list shows one picture.
    if (compare_) {
        ToggleCompare();
    }
    std::vector<Pictures::Wanted> wanted;
    for (std::size_t index : indices) {
        const PictureEntry& entry = list_->At(index);
        wanted.push_back({entry.Key, entry.Path, true});
    }
    pictures_.ShowFromList(std::move(wanted));
    TakeResults();
}

void TForm2::ShowIndex(std::size_t index)
{
    if (!cursor_) {
        return;
    }
    const std::optional<std::size_t> at = cursor_->GoTo(index);
    if (!at) {
        return;
    }
    index = *at;
    const PictureEntry& entry = list_->At(index);
    lockedNote_ = false;
    UpdateCaption();
    emit Stepped(index);
    emit ShownChanged();
    pictures_.Want(entry.Key, entry.Path);
    pictures_.Request(entry.Key, entry.Path, kViewShownPriority);
    TakeResults();
    ReadAhead();
}

void TForm2::NumberShown(const std::string& number)
{
    if (!cursor_) {
        return;
    }
    // In compare the focused pane's picture is numbered, and the pane moves
    // on to the next picture not shown in the other.
    const bool right = compare_ && focus_ == 1;
    ViewCursor& cursor = right ? *other_ : *cursor_;
    switch (cursor.NumberThenStep(number, OtherKey(focus_))) {
    case ViewCursor::Numbered::Stepped:
        if (right) {
            ShowOther(*cursor.Index());
        } else {
            ShowIndex(*cursor.Index());
        }
        return;
    case ViewCursor::Numbered::Locked:
        // During a copy the list does not change: the picture stays, and the
        // caption says why until the next step.
        lockedNote_ = true;
        UpdateCaption();
        return;
    case ViewCursor::Numbered::Stayed:
    case ViewCursor::Numbered::NoPicture: return;
    }
}

std::optional<uint64_t> TForm2::OtherKey(int pane) const
{
    if (!compare_) {
        return std::nullopt;
    }
    return pane == 0 ? other_->Key() : cursor_->Key();
}

void TForm2::ShowOther(std::size_t index)
{
    if (!other_ || !other_->GoTo(index)) {
        return;
    }
    lockedNote_ = false;
    partShown_[1] = false;
    otherPart_ = QImage();
    UpdateCaption();
    if (focus_ == 1) {
        // The list's selection follows the focused pane's picture.
        emit Stepped(*other_->Index());
    }
    ReadAhead();
    Render();
}

QSize TForm2::WantedCover() const
{
    return zoom_.Fit() ? Image1->size() : QSize(kFullSide, kFullSide);
}

ViewSight TForm2::Sight() const
{
    ViewSight sight;
    if (cursor_ && cursor_->Index()) {
        sight.Shown = cursor_->Key();
    }
    if (compare_ && other_ && other_->Index()) {
        const PictureEntry& other = list_->At(*other_->Index());
        sight.Other = ViewSight::Entry{other.Key, other.Path};
    }
    // The neighbours of the focused pane's picture, the likelier first,
    // passing over the other pane's.
    const ViewCursor* focused = compare_ && focus_ == 1 ? &*other_ : (cursor_ ? &*cursor_ : nullptr);
    if (focused != nullptr && focused->Index()) {
        for (std::size_t index : focused->Neighbours(OtherKey(focus_))) {
            const PictureEntry& neighbour = list_->At(index);
            sight.Neighbours.push_back({neighbour.Key, neighbour.Path});
        }
    }
    return sight;
}

void TForm2::StartDecode(const ViewDecode& decode)
{
    const QSize cover = ToQSize(decode.Cover);
    loader_.Request(
        [path = decode.Path, cover, ticket = decode.Ticket] {
            TLoadedPicture loaded;
            loaded.Picture = LoadScreenPicture(path, cover, StopWhenDropped(ticket));
            // In the screen's own format: putting it up is then no more than
            // handing it over.
            loaded.Shown = FitIntoArea(loaded.Picture, cover).convertToFormat(QImage::Format_RGB32);
            return loaded;
        },
        [this, decode](const TLoadedPicture& picture, const QString& error) { OnLoaded(decode, picture, error); },
        decode.Priority, decode.Ticket,
        // Its pixels are gone: a neighbour may take their place.
        [this, decode] { pictures_.DropFinished(decode); });
}

void TForm2::OnLoaded(const ViewDecode& decode, const TLoadedPicture& picture, const QString& error)
{
    pictures_.Loaded(decode, picture, error.toStdString());
    if (partShown_[1] && other_ && other_->Key() == decode.Key && (!error.isEmpty() || decode.Full)) {
        // The whole picture (or why there is none) takes the part's place.
        partShown_[1] = false;
        otherPart_ = QImage();
    }
    TakeResults();
    if (compare_ && other_->Key() == decode.Key) {
        Render();
    }
}

void TForm2::TakeResults()
{
    for (const Pictures::Taken& taken : pictures_.Take()) {
        const Pictures::Wanted& wanted = taken.What;
        if (taken.Result.Failed()) {
            // The window is at the picture that failed, so that nobody takes
            // the picture before it for the broken one: the caption names
            // it, and its name and the reason stand where it would.
            const QString message =
                FileName(wanted.Path) + QLatin1Char('\n') + QString::fromStdString(taken.Result.Error);
            cursor_->GoToKey(wanted.Key);
            UpdateCaption();
            emit ShownChanged();
            picture_ = QImage();
            partShown_[0] = false;
            beforePart_ = QImage();
            shownError_ = message;
            Image1->setPixmap(QPixmap());
            Image1->setText(message);
            if (compare_) {
                Render();
            }
            if (wanted.FromList) {
                // The pictures asked for with it are dropped.
                ReadAhead();
                emit Failed(message);
                return;
            }
            continue;
        }
        if (wanted.FromList) {
            cursor_->GoToKey(wanted.Key);
            UpdateCaption();
            emit ShownChanged();
        }
        ShowImage(taken.Result.Pixels, ToQSize(taken.Result.Cover));
    }
    ReadAhead();
}

void TForm2::ReadAhead()
{
    pictures_.ReadAhead();
}

void TForm2::ShowImage(const TLoadedPicture& picture, QSize cover)
{
    partShown_[0] = false;
    beforePart_ = QImage();
    picture_ = picture.Picture;
    pictureCover_ = cover;
    shownError_.clear();
    if (compare_ || !zoom_.Fit()) {
        Render();
    } else if (cover == Image1->size() && !picture.Shown.isNull()) {
        Image1->setPixmap(QPixmap::fromImage(picture.Shown));
    } else {
        Fit();
    }
}

void TForm2::Fit()
{
    if (!picture_.isNull()) {
        Image1->setPixmap(QPixmap::fromImage(FitIntoArea(picture_, Image1->size())));
    }
}

void TForm2::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Render();
    reloadTimer_->start();
}

void TForm2::Reload()
{
    const QSize area = Image1->size();
    if (!zoom_.Fit() || picture_.isNull() || !cursor_ || !cursor_->Key() ||
        (pictureCover_.width() >= area.width() && pictureCover_.height() >= area.height())) {
        return;
    }
    if (const std::optional<std::size_t> index = ShownIndex(); index && !pictures_.Waiting()) {
        const PictureEntry& entry = list_->At(*index);
        pictures_.Want(entry.Key, entry.Path);
        pictures_.Request(entry.Key, entry.Path, kViewShownPriority);
        TakeResults();
    }
}

void TForm2::UpdateCaption()
{
    const std::optional<std::size_t> index = ShownIndex();
    if (!index) {
        setWindowTitle(tr("View"));
        return;
    }
    const PictureEntry& entry = list_->At(*index);
    // A camera RAW file beside a picture goes with it in a copy.
    const auto nameOf = [this](const std::string& path) {
        return list_->HasRawCompanion(path) ? tr("%1 + RAW").arg(FileName(path)) : FileName(path);
    };
    const QString name = nameOf(entry.Path);
    QString caption = tr("View - %1 - %2 of %3 - number %4")
                          .arg(name)
                          .arg(*index + 1)
                          .arg(list_->Count())
                          .arg(DisplayText(entry.Number));
    if (compare_) {
        if (const std::optional<std::size_t> other = other_->Index()) {
            const PictureEntry& second = list_->At(*other);
            caption += tr(" | %1 - %2 of %3 - number %4")
                           .arg(nameOf(second.Path))
                           .arg(*other + 1)
                           .arg(list_->Count())
                           .arg(DisplayText(second.Number));
        }
    }
    if (!zoom_.Fit()) {
        caption += tr(" - %1 %").arg(zoom_.Percent());
    }
    if (lockedNote_) {
        caption += tr(" - numbers are locked while copying");
    }
    setWindowTitle(caption);
}

void TForm2::ListChanged(const PictureListChange& change)
{
    UpdateCaption();
    if (!change.NumbersOnly) {
        // Other neighbours after a sort, none after "Clear all".
        ReadAhead();
        if (compare_) {
            Render();
        }
    }
}

namespace {

// The keypad's keys 1 to 6 with Num Lock off: End, Down, Page Down, Left,
// Begin (which Qt names Clear) and Right. Here they number as with Num Lock
// on, so that sorting never depends on a light on the keyboard.
int KeypadDigit(const QKeyEvent* event)
{
    if (!(event->modifiers() & Qt::KeypadModifier)) {
        return 0;
    }
    switch (event->key()) {
    case Qt::Key_End: return Qt::Key_1;
    case Qt::Key_Down: return Qt::Key_2;
    case Qt::Key_PageDown: return Qt::Key_3;
    case Qt::Key_Left: return Qt::Key_4;
    case Qt::Key_Clear: return Qt::Key_5;
    case Qt::Key_Right: return Qt::Key_6;
    default: return 0;
    }
}

}  // namespace

bool TForm2::event(QEvent* event)
{
    // Tab moves the focus between the panes, not to the button.
    if (compare_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
            SetFocusedPane(1 - focus_);
            return true;
        }
    }
    return QWidget::event(event);
}

void TForm2::keyPressEvent(QKeyEvent* event)
{
    const int digit = KeypadDigit(event);
    const int key = digit != 0 ? digit : event->key();
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (list_ == nullptr) {
        QWidget::keyPressEvent(event);
        return;
    }
    // + comes with Shift on many keyboards, = is the same key without it.
    if ((modifiers & ~Qt::ShiftModifier) == Qt::NoModifier && (key == Qt::Key_Plus || key == Qt::Key_Equal)) {
        StepZoom(true);
        return;
    }
    if (modifiers == Qt::ShiftModifier) {
        // Shift+Left brings more of the left into sight: the picture moves right.
        const QRect pane = PaneRect(focus_);
        const int across = std::max(1, pane.width() / kPanParts);
        const int down = std::max(1, pane.height() / kPanParts);
        switch (key) {
        case Qt::Key_Left: Pan(across, 0); return;
        case Qt::Key_Right: Pan(-across, 0); return;
        case Qt::Key_Up: Pan(0, down); return;
        case Qt::Key_Down: Pan(0, -down); return;
        default: break;
        }
    }
    if (modifiers != Qt::NoModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    try {
        switch (key) {
        case Qt::Key_Left:
        case Qt::Key_PageUp: MoveFocused(ViewCursor::Move::Previous); return;
        case Qt::Key_Right:
        case Qt::Key_PageDown: MoveFocused(ViewCursor::Move::Next); return;
        case Qt::Key_Home: MoveFocused(ViewCursor::Move::First); return;
        case Qt::Key_End: MoveFocused(ViewCursor::Move::Last); return;
        case Qt::Key_Minus: StepZoom(false); return;
        case Qt::Key_Z: ToggleZoom(); return;
        case Qt::Key_C: ToggleCompare(); return;
        case Qt::Key_Escape:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (compare_) {
                ToggleCompare();
            } else {
                Button1Click();
            }
            return;
        default: break;
        }
        if (key >= Qt::Key_1 && key <= Qt::Key_6) {
            NumberShown(std::string(1, static_cast<char>('0' + (key - Qt::Key_0))));
            return;
        }
    } catch (const std::exception& error) {
        emit Failed(ErrorText(error));
        return;
    }
    QWidget::keyPressEvent(event);
}

bool TForm2::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != Image1) {
        return QWidget::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint at = mouse->position().toPoint();
        if (mouse->button() == Qt::LeftButton) {
            dragFrom_ = at;
            if (compare_) {
                SetFocusedPane(PaneAt(at));
            }
            return true;
        }
        if (mouse->button() == Qt::MiddleButton) {
            ToggleZoom(at);
            return true;
        }
        break;
    }
    case QEvent::MouseMove: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (dragFrom_ && (mouse->buttons() & Qt::LeftButton)) {
            const QPoint at = mouse->position().toPoint();
            const QPoint moved = at - *dragFrom_;
            dragFrom_ = at;
            Pan(moved.x(), moved.y());
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            dragFrom_.reset();
        }
        break;
    case QEvent::MouseButtonDblClick: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            ToggleZoom(mouse->position().toPoint());
            return true;
        }
        break;
    }
    case QEvent::Wheel: {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        if ((wheel->modifiers() & Qt::ControlModifier) && wheel->angleDelta().y() != 0) {
            StepZoom(wheel->angleDelta().y() > 0, wheel->position().toPoint());
            return true;
        }
        break;
    }
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}

void TForm2::MoveFocused(ViewCursor::Move move)
{
    const bool right = compare_ && focus_ == 1;
    ViewCursor& cursor = right ? *other_ : *cursor_;
    const std::optional<std::size_t> target = cursor.Target(move, OtherKey(focus_));
    if (!target) {
        return;
    }
    if (right) {
        ShowOther(*target);
    } else {
        ShowIndex(*target);
    }
}

void TForm2::ToggleZoom(std::optional<QPoint> pointer)
{
    int pane = focus_;
    const std::optional<ViewZoom::Anchor> anchor = AnchorAt(pointer, &pane);
    anchorPane_ = pane;
    zoom_.Toggle(anchor);
    UpdateCaption();
    Refetch();
    Render();
}

void TForm2::StepZoom(bool in, std::optional<QPoint> pointer)
{
    int pane = focus_;
    const std::optional<ViewZoom::Anchor> anchor = AnchorAt(pointer, &pane);
    anchorPane_ = pane;
    if (in) {
        zoom_.StepIn(anchor);
    } else {
        zoom_.StepOut(anchor);
    }
    UpdateCaption();
    Refetch();
    Render();
}

void TForm2::Pan(int dx, int dy)
{
    bool full = false;
    const QImage picture = PaneImage(focus_, &full);
    if (zoom_.Fit() || !full || picture.isNull()) {
        return;
    }
    const qreal ratio = Image1->devicePixelRatioF();
    zoom_.Pan(dx * ratio, dy * ratio, SizeOf(picture.size()), SizeOf(PaneDeviceRect(focus_).size()));
    Render();
}

void TForm2::Refetch()
{
    if (zoom_.Fit()) {
        if (partShown_[0]) {
            // Back to fit before the whole picture came.
            picture_ = beforePart_;
            pictureCover_ = beforePartCover_;
            partShown_[0] = false;
            beforePart_ = QImage();
        }
        partShown_[1] = false;
        otherPart_ = QImage();
    }
    const std::optional<std::size_t> index = ShownIndex();
    if (!index || pictures_.Waiting()) {
        // What is on its way is asked for at the new size, or shown where
        // it is there already (back to fit before a part came, say).
        ReadAhead();
        TakeResults();
        return;
    }
    const PictureEntry& entry = list_->At(*index);
    pictures_.Want(entry.Key, entry.Path);
    if (picture_.isNull() || !pictures_.RequestPart(0, entry.Key, entry.Path)) {
        pictures_.Request(entry.Key, entry.Path, kViewShownPriority);
        TakeResults();
        return;
    }
    // The whole picture is asked for once the part is shown; the other
    // pane's meanwhile.
    ReadAhead();
}

void TForm2::StartPartDecode(const ViewPartDecode& decode)
{
    // A full decode of a large picture takes long: the rows and columns in
    // sight (and a margin for a first pan) come first, on their own, and the
    // whole picture is asked for once they are shown.
    ViewZoom zoom = zoom_;
    const QSize area = PaneDeviceRect(decode.Pane).size();
    const auto part = [zoom, area](QSize size) mutable {
        const ViewZoom::Size picture = SizeOf(size);
        const ViewZoom::Size pane = SizeOf(area);
        zoom.Settle(picture, pane);
        const ViewZoom::Place place = zoom.PlaceIn(picture, pane);
        const double scale = ViewZoom::Factor(zoom.Zoom());
        constexpr double kMargin = 64;
        return QRectF(-place.Left / scale - kMargin, -place.Top / scale - kMargin, area.width() / scale + 2 * kMargin,
                      area.height() / scale + 2 * kMargin)
            .toAlignedRect();
    };
    loader_.Request(
        [path = decode.Path, part, ticket = decode.Ticket] {
            TLoadedPicture loaded;
            // A quick step away stops it between rows.
            loaded.Picture = LoadScreenPicture(path, QSize(kFullSide, kFullSide), StopWhenDropped(ticket), part);
            return loaded;
        },
        [this, decode](const TLoadedPicture& loaded, const QString&) {
            OnPart(decode.Pane, decode.Key, decode.Path, loaded.Picture);
        },
        kViewPartPriority, decode.Ticket);
}

void TForm2::OnPart(int pane, uint64_t key, const std::string& path, const QImage& part)
{
    // Whatever came of the part (none for a turned picture, or an error the
    // whole decode reports), the whole picture is next, if still wanted.
    pictures_.PartLoaded(pane, key);
    if (pane == 1) {
        if (!compare_ || other_->Key() != key || zoom_.Fit()) {
            return;
        }
        if (!part.isNull() && !PaneReady(1)) {
            otherPart_ = part;
            partShown_[1] = true;
            Render();
            emit PartShown(1);
        }
        ReadAhead();
        return;
    }
    if (pictures_.FirstWanted() != key) {
        return;
    }
    if (!part.isNull() && !zoom_.Fit() && cursor_ && cursor_->Key() == key && !partShown_[0]) {
        beforePart_ = picture_;
        beforePartCover_ = pictureCover_;
        picture_ = part;
        pictureCover_ = QSize(kFullSide, kFullSide);
        partShown_[0] = true;
        Render();
        emit PartShown(0);
    }
    pictures_.Request(key, path, kViewShownPriority);
    TakeResults();
}

void TForm2::ToggleCompare()
{
    if (!cursor_ || (!compare_ && !cursor_->Index())) {
        return;
    }
    if (compare_) {
        // Back to one picture: the one of the focused pane.
        const std::optional<std::size_t> kept = focus_ == 1 ? other_->Index() : std::nullopt;
        compare_ = false;
        pictures_.SetComparing(false);
        other_.reset();
        partShown_[1] = false;
        otherPart_ = QImage();
        focus_ = 0;
        anchorPane_ = 0;
        if (kept) {
            ShowIndex(*kept);
        } else {
            UpdateCaption();
            ReadAhead();
        }
        Render();
        return;
    }
    compare_ = true;
    pictures_.SetComparing(true);
    focus_ = 0;
    anchorPane_ = 0;
    other_.emplace(*list_);
    // The next picture, on the last one the one before.
    if (const std::vector<std::size_t> neighbours = cursor_->Neighbours(); !neighbours.empty()) {
        other_->GoTo(neighbours.front());
    }
    UpdateCaption();
    ReadAhead();
    Render();
}

void TForm2::SetFocusedPane(int pane)
{
    if (!compare_ || pane == focus_ || (pane != 0 && pane != 1)) {
        return;
    }
    focus_ = pane;
    // The list's selection follows the focused pane's picture.
    if (const std::optional<std::size_t> index = PaneIndex(pane)) {
        emit Stepped(*index);
    }
    ReadAhead();
    Render();
}

std::optional<std::size_t> TForm2::PaneIndex(int pane) const
{
    if (pane == 0) {
        return ShownIndex();
    }
    return compare_ && pane == 1 ? other_->Index() : std::nullopt;
}

QImage TForm2::PaneImage(int pane, bool* full) const
{
    if (full != nullptr) {
        *full = false;
    }
    if (pane == 0) {
        if (full != nullptr) {
            *full = IsFull(pictureCover_);
        }
        return picture_;
    }
    if (!compare_ || !other_->Key()) {
        return {};
    }
    if (partShown_[1]) {
        if (full != nullptr) {
            *full = true;
        }
        return otherPart_;
    }
    const Pictures::Held* held = pictures_.Find(*other_->Key());
    if (held == nullptr) {
        return {};
    }
    if (full != nullptr) {
        *full = IsFullSize(held->Cover);
    }
    return held->Pixels.Picture;
}

bool TForm2::PaneReady(int pane) const
{
    bool full = false;
    const QImage picture = PaneImage(pane, &full);
    return !picture.isNull() && (zoom_.Fit() || full);
}

QRect TForm2::PaneDeviceRect(int pane) const
{
    const qreal ratio = Image1->devicePixelRatioF();
    const QSize area = Image1->size() * ratio;
    if (!compare_) {
        return QRect(QPoint(0, 0), area);
    }
    const int margin = qRound(kPaneMargin * ratio);
    const int half = area.width() / 2;
    return QRect(pane * half + margin, margin, std::max(1, half - 2 * margin), std::max(1, area.height() - 2 * margin));
}

QRect TForm2::PaneRect(int pane) const
{
    const qreal ratio = Image1->devicePixelRatioF();
    const QRect device = PaneDeviceRect(pane);
    return QRectF(device.left() / ratio, device.top() / ratio, device.width() / ratio, device.height() / ratio)
        .toRect();
}

ViewZoom::Place TForm2::PanePlace(int pane) const
{
    bool full = false;
    const QImage picture = PaneImage(pane, &full);
    const ViewZoom::Size area = SizeOf(PaneDeviceRect(pane).size());
    // A picture not yet decoded at full size is shown fitted meanwhile.
    ViewZoom::Place place = zoom_.Fit() || !full ? ViewZoom().PlaceIn(SizeOf(picture.size()), area)
                                                 : zoom_.PlaceIn(SizeOf(picture.size()), area);
    // Whole pixels, so that at 100 % each picture pixel lands on one.
    place.Left = std::round(place.Left);
    place.Top = std::round(place.Top);
    return place;
}

int TForm2::PaneAt(QPoint pointer) const
{
    return compare_ && pointer.x() >= Image1->width() / 2 ? 1 : 0;
}

std::optional<ViewZoom::Anchor> TForm2::AnchorAt(std::optional<QPoint> pointer, int* pane)
{
    if (!pointer) {
        return std::nullopt;
    }
    *pane = PaneAt(*pointer);
    if (PaneImage(*pane).isNull()) {
        return std::nullopt;
    }
    const qreal ratio = Image1->devicePixelRatioF();
    const QPoint inPane = (QPointF(*pointer) * ratio).toPoint() - PaneDeviceRect(*pane).topLeft();
    return ViewZoom::AnchorAt(PanePlace(*pane), inPane.x(), inPane.y());
}

void TForm2::Render()
{
    if (!compare_ && zoom_.Fit()) {
        Fit();
        return;
    }
    if (Image1->width() <= 0 || Image1->height() <= 0) {
        return;
    }
    bool full = false;
    const QImage reference = PaneImage(anchorPane_, &full);
    if (!zoom_.Fit() && full && !reference.isNull()) {
        zoom_.Settle(SizeOf(reference.size()), SizeOf(PaneDeviceRect(anchorPane_).size()));
    }
    const qreal ratio = Image1->devicePixelRatioF();
    QImage canvas(Image1->size() * ratio, QImage::Format_RGB32);
    if (canvas.isNull()) {
        return;
    }
    canvas.fill(palette().color(QPalette::Window));
    {
        QPainter painter(&canvas);
        painter.setFont(font());
        for (int pane = 0; pane < (compare_ ? 2 : 1); ++pane) {
            DrawPane(painter, pane);
        }
    }
    canvas.setDevicePixelRatio(ratio);
    // Handed over, not copied.
    Image1->setPixmap(QPixmap::fromImage(std::move(canvas)));
}

void TForm2::DrawPane(QPainter& painter, int pane)
{
    const QRect rect = PaneDeviceRect(pane);
    bool full = false;
    const QImage picture = PaneImage(pane, &full);
    painter.save();
    painter.setClipRect(rect);
    if (picture.isNull()) {
        QString text;
        if (pane == 0) {
            text = shownError_;
        } else if (other_ && other_->Key()) {
            if (const Pictures::Held* held = pictures_.Find(*other_->Key()); held != nullptr && other_->Index()) {
                text = FileName(list_->At(*other_->Index()).Path) + QLatin1Char('\n') +
                       QString::fromStdString(held->Error);
            }
        }
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(rect, Qt::AlignCenter | Qt::TextWordWrap, text);
    } else {
        const ViewZoom::Place place = PanePlace(pane);
        const QPoint origin(rect.left() + static_cast<int>(place.Left), rect.top() + static_cast<int>(place.Top));
        const double scale = zoom_.Fit() || !full ? 0 : ViewZoom::Factor(zoom_.Zoom());
        if (scale == 0) {
            const QSize size = QSizeF(place.Width, place.Height).toSize().expandedTo(QSize(1, 1));
            painter.drawImage(origin, picture.size() == size
                                          ? picture
                                          : picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        } else {
            // Only the part of the picture inside the pane is drawn.
            const QRectF inPane((rect.left() - origin.x()) / scale, (rect.top() - origin.y()) / scale,
                                rect.width() / scale, rect.height() / scale);
            const QRect source = inPane.toAlignedRect().intersected(picture.rect());
            const QRect target(origin.x() + qRound(source.left() * scale), origin.y() + qRound(source.top() * scale),
                               qRound(source.width() * scale), qRound(source.height() * scale));
            if (!source.isEmpty() && scale == 1) {
                painter.drawImage(target.topLeft(), picture, source);
            } else if (!source.isEmpty() && scale > 1) {
                // Enlarged pixel by pixel: a loupe shows the pixels as they are.
                painter.drawImage(target, picture, source);
            } else if (!source.isEmpty()) {
                painter.drawImage(target.topLeft(), picture.copy(source).scaled(target.size(), Qt::IgnoreAspectRatio,
                                                                                Qt::SmoothTransformation));
            }
        }
    }
    if (compare_ && pane == focus_) {
        painter.setClipping(false);
        const qreal ratio = Image1->devicePixelRatioF();
        const int width = qRound(kFrameWidth * ratio);
        QPen pen(palette().color(QPalette::Highlight), width);
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        const int out = (width + 1) / 2;
        painter.drawRect(rect.adjusted(-out, -out, out - 1, out - 1));
    }
    painter.restore();
}

void TForm2::Button1Click()
{
    hide();
}
