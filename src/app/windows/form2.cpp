// SPDX-License-Identifier: GPL-3.0-or-later
#include "form2.h"

#include <algorithm>
#include <set>
#include <stdexcept>
#include <string>

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include "picture_file.h"
#include "text.h"
#include "window_font.h"
#include "window_frame.h"

namespace {

// Loads ahead: the picture asked for first, then the next, then the one
// before.
constexpr int kShownPriority = 2;
constexpr int kNextPriority = 1;
constexpr int kPreviousPriority = 0;

QString FileName(const std::string& path)
{
    return DisplayText(path.substr(path.rfind('/') + 1));
}

}  // namespace

QImage LoadViewPicture(const QString& path, QSize cover)
{
    if (PictureKindOf(PathBytes(path)) == PictureKind::Jpeg) {
        return LoadUprightJpegImage(PathBytes(path), cover);
    }
    PictureFile file = LoadPictureFile(PathBytes(path), cover.width(), cover.height());
    switch (file.Kind) {
    case PictureKind::Bitmap:
    case PictureKind::Icon: return ReadPictureWithQt(path, file);
    default: return ImageFromRgb(file.Upright);
    }
}

QImage FitIntoArea(const QImage& picture, QSize area)
{
    if (picture.width() <= area.width() && picture.height() <= area.height()) {
        return picture;
    }
    // A very long, thin picture keeps at least one pixel across.
    const QSize fitted = picture.size().scaled(area, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    return picture.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

TForm2::TForm2(QWidget* parent) : QWidget(parent, Qt::Window), loader_(2)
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

    Button1 = new QPushButton(tr("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(280, 368, 75, 25);
    Button1->setFocusPolicy(Qt::NoFocus);
    connect(Button1, &QPushButton::clicked, this, &TForm2::Button1Click);
    GrowWithWindow(this, {Image1});

    reload_timer_ = new QTimer(this);
    reload_timer_->setSingleShot(true);
    reload_timer_->setInterval(150);
    connect(reload_timer_, &QTimer::timeout, this, &TForm2::Reload);
}

TForm2::~TForm2()
{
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
    if (list_ != nullptr) {
        subscription_ = list_->Subscribe([this](const PictureListChange& change) { ListChanged(change); });
    }
}

std::optional<std::size_t> TForm2::ShownIndex() const
{
    if (list_ == nullptr || !current_key_) {
        return std::nullopt;
    }
    return list_->IndexOfKey(*current_key_);
}

bool TForm2::Decoded(std::size_t index) const
{
    if (list_ == nullptr || index >= list_->Count()) {
        return false;
    }
    const auto held = cache_.find(list_->At(index).Key);
    return held != cache_.end() && !held->second.Picture.Picture.isNull();
}

void TForm2::ShowPictures(const std::vector<std::size_t>& indices)
{
    if (list_ == nullptr || indices.empty()) {
        return;
    }
    queue_.clear();
    for (std::size_t index : indices) {
        const PictureEntry& entry = list_->At(index);
        queue_.push_back({entry.Key, entry.Path, true});
    }
    for (const Wanted& wanted : queue_) {
        cache_.erase(wanted.Key);  // read anew: the file may have changed
        Request(wanted.Key, wanted.Path, kShownPriority);
    }
    TakeResults();
}

void TForm2::ShowIndex(std::size_t index)
{
    if (list_ == nullptr || list_->Count() == 0) {
        return;
    }
    index = std::min(index, list_->Count() - 1);
    const PictureEntry& entry = list_->At(index);
    current_key_ = entry.Key;
    locked_note_ = false;
    UpdateCaption();
    emit Stepped(index);
    emit ShownChanged();
    queue_.assign({Wanted{entry.Key, entry.Path, false}});
    Request(entry.Key, entry.Path, kShownPriority);
    TakeResults();
    ReadAhead();
}

void TForm2::NumberShown(const std::string& number)
{
    const std::optional<std::size_t> index = ShownIndex();
    if (!index) {
        return;
    }
    // During a copy the list does not change: the picture stays, and the
    // caption says why until the next step.
    if (list_->Frozen()) {
        locked_note_ = true;
        UpdateCaption();
        return;
    }
    list_->SetNumber({*index}, number);
    if (*index + 1 < list_->Count()) {
        ShowIndex(*index + 1);
    }
}

void TForm2::Request(uint64_t key, const std::string& path, int priority)
{
    const QSize cover = Image1->size();
    if (const auto held = cache_.find(key); held != cache_.end()) {
        const QSize had = held->second.Cover;
        if (!held->second.Error.isEmpty() || (had.width() >= cover.width() && had.height() >= cover.height())) {
            return;
        }
        // Decoded for a smaller area: it may hold fewer pixels than it has.
        cache_.erase(held);
    }
    if (loading_.count(key) != 0) {
        return;
    }
    const TLoadTicket ticket = NewLoadTicket();
    loading_[key] = ticket;
    const QString file = PathFromBytes(path);
    loader_.Request(
        [file, cover] {
            TLoadedPicture loaded;
            loaded.Picture = LoadViewPicture(file, cover);
            // In the screen's own format: putting it up is then no more than
            // handing it over.
            loaded.Shown = FitIntoArea(loaded.Picture, cover).convertToFormat(QImage::Format_RGB32);
            return loaded;
        },
        [this, key, cover](const TLoadedPicture& picture, const QString& error) {
            OnLoaded(key, cover, picture, error);
        },
        priority, ticket);
}

void TForm2::OnLoaded(uint64_t key, QSize cover, const TLoadedPicture& picture, const QString& error)
{
    loading_.erase(key);
    cache_[key] = Loaded{cover, picture, error};
    TakeResults();
}

void TForm2::TakeResults()
{
    while (!queue_.empty()) {
        const Wanted wanted = queue_.front();
        const auto held = cache_.find(wanted.Key);
        if (held == cache_.end()) {
            return;
        }
        queue_.pop_front();
        const Loaded loaded = held->second;
        if (!loaded.Error.isEmpty()) {
            // Not kept: the next visit reads the file again.
            cache_.erase(held);
            // The window is at the picture that failed, so that nobody takes
            // the picture before it for the broken one: the caption names
            // it, and its name and the reason stand where it would.
            const QString message = FileName(wanted.Path) + QLatin1Char('\n') + loaded.Error;
            current_key_ = wanted.Key;
            UpdateCaption();
            emit ShownChanged();
            picture_ = QImage();
            Image1->setPixmap(QPixmap());
            Image1->setText(message);
            if (wanted.FromList) {
                for (const Wanted& dropped : queue_) {
                    if (const auto ticket = loading_.find(dropped.Key); ticket != loading_.end()) {
                        ticket->second->store(false);
                        loading_.erase(ticket);
                    }
                }
                queue_.clear();
                ReadAhead();
                emit Failed(message);
                return;
            }
            continue;
        }
        if (wanted.FromList) {
            current_key_ = wanted.Key;
            UpdateCaption();
            emit ShownChanged();
        }
        ShowImage(loaded.Picture, loaded.Cover);
    }
    ReadAhead();
}

void TForm2::ReadAhead()
{
    std::set<uint64_t> keep;
    for (const Wanted& wanted : queue_) {
        keep.insert(wanted.Key);
    }
    if (const std::optional<std::size_t> index = ShownIndex()) {
        keep.insert(*current_key_);
        if (*index + 1 < list_->Count()) {
            const PictureEntry& next = list_->At(*index + 1);
            keep.insert(next.Key);
            Request(next.Key, next.Path, kNextPriority);
        }
        if (*index > 0) {
            const PictureEntry& previous = list_->At(*index - 1);
            keep.insert(previous.Key);
            Request(previous.Key, previous.Path, kPreviousPriority);
        }
    }
    for (auto held = cache_.begin(); held != cache_.end();) {
        held = keep.count(held->first) != 0 ? std::next(held) : cache_.erase(held);
    }
    for (auto load = loading_.begin(); load != loading_.end();) {
        if (keep.count(load->first) != 0) {
            ++load;
        } else {
            load->second->store(false);
            load = loading_.erase(load);
        }
    }
}

void TForm2::ShowImage(const TLoadedPicture& picture, QSize cover)
{
    picture_ = picture.Picture;
    picture_cover_ = cover;
    if (cover == Image1->size() && !picture.Shown.isNull()) {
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
    Fit();
    reload_timer_->start();
}

void TForm2::Reload()
{
    const QSize area = Image1->size();
    if (picture_.isNull() || !current_key_ || list_ == nullptr ||
        (picture_cover_.width() >= area.width() && picture_cover_.height() >= area.height())) {
        return;
    }
    if (const std::optional<std::size_t> index = ShownIndex(); index && queue_.empty()) {
        const PictureEntry& entry = list_->At(*index);
        queue_.assign({Wanted{entry.Key, entry.Path, false}});
        Request(entry.Key, entry.Path, kShownPriority);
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
    QString caption = tr("View - %1 - %2 of %3 - number %4")
                          .arg(FileName(entry.Path))
                          .arg(*index + 1)
                          .arg(list_->Count())
                          .arg(DisplayText(entry.Number));
    if (locked_note_) {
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

void TForm2::keyPressEvent(QKeyEvent* event)
{
    const int digit = KeypadDigit(event);
    const int key = digit != 0 ? digit : event->key();
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers != Qt::NoModifier || list_ == nullptr) {
        QWidget::keyPressEvent(event);
        return;
    }
    const std::size_t count = list_->Count();
    const std::optional<std::size_t> index = ShownIndex();
    try {
        switch (key) {
        case Qt::Key_Left:
        case Qt::Key_PageUp: ShowIndex(index && *index > 0 ? *index - 1 : 0); return;
        case Qt::Key_Right:
        case Qt::Key_PageDown: ShowIndex(index ? *index + 1 : 0); return;
        case Qt::Key_Home: ShowIndex(0); return;
        case Qt::Key_End: ShowIndex(count > 0 ? count - 1 : 0); return;
        case Qt::Key_Escape:
        case Qt::Key_Return:
        case Qt::Key_Enter: Button1Click(); return;
        default: break;
        }
        if (key >= Qt::Key_1 && key <= Qt::Key_6) {
            NumberShown(std::string(1, static_cast<char>('0' + (key - Qt::Key_0))));
            return;
        }
    } catch (const std::exception& error) {
        emit Failed(DisplayText(error.what()));
        return;
    }
    QWidget::keyPressEvent(event);
}

void TForm2::Button1Click()
{
    hide();
}
