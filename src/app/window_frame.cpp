// SPDX-License-Identifier: GPL-3.0-or-later
#include "window_frame.h"

#include <algorithm>
#include <vector>

#include <QEvent>
#include <QMargins>
#include <QWidget>

namespace {

const char* const kFrameName = "SortivaWindowFrame";

// Watches one window for the frame that the window system puts around it,
// and lays out its controls when the window's size changes.
class TWindowFrame : public QObject {
public:
    explicit TWindowFrame(QWidget* window) : QObject(window), window_(window)
    {
        setObjectName(QLatin1String(kFrameName));
        window->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != window_) {
            return false;
        }
        const QEvent::Type type = event->type();
        if (type == QEvent::Show || type == QEvent::Move || type == QEvent::Resize) {
            Follow();
        }
        if (type == QEvent::Resize) {
            Arrange();
        }
        return false;
    }

    // From now on the growing controls take up every change of the
    // window's size; the others keep their distance from the nearer edge
    // in each direction.
    void Grow(const std::vector<QWidget*>& growing)
    {
        controls_.clear();
        reference_ = window_->size();
        for (QWidget* child : window_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (child->isWindow()) {
                continue;
            }
            const QRect place = child->geometry();
            Control control{child, place, std::find(growing.begin(), growing.end(), child) != growing.end(),
                            reference_.width() - 1 - place.right() < place.left(),
                            reference_.height() - 1 - place.bottom() < place.top()};
            controls_.push_back(control);
        }
        LimitShrinking();
    }

private:
    struct Control {
        QWidget* Widget;
        QRect Place;  // at the reference size
        bool Grows;
        bool FromRight;
        bool FromBottom;
    };

    // The frame's width on each side, from the outer and inner rectangles.
    QMargins Frame() const
    {
        const QRect outer = window_->frameGeometry();
        const QRect inner = window_->geometry();
        return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                outer.bottom() - inner.bottom()};
    }

    void Follow()
    {
        if (window_->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)) {
            return;
        }
        const QMargins frame = Frame();
        if (frame == frame_) {
            return;
        }
        const QMargins grown = frame - frame_;
        frame_ = frame;
        const QSize inner = (window_->size() - QSize(grown.left() + grown.right(), grown.top() + grown.bottom()))
                                .expandedTo(QSize(1, 1));
        // The controls keep their places: the window only makes room for
        // its frame.
        reference_ -= QSize(grown.left() + grown.right(), grown.top() + grown.bottom());
        LimitShrinking();
        if (window_->minimumSize() == window_->maximumSize()) {
            window_->setFixedSize(inner);
        } else {
            window_->resize(inner);
        }
    }

    void Arrange()
    {
        if (controls_.empty()) {
            return;
        }
        const QSize change = window_->size() - reference_;
        for (const Control& control : controls_) {
            QRect place = control.Place;
            if (control.Grows) {
                place.setSize((place.size() + change).expandedTo(QSize(1, 1)));
            } else {
                place.translate(control.FromRight ? change.width() : 0, control.FromBottom ? change.height() : 0);
            }
            control.Widget->setGeometry(place);
        }
    }

    // The window never gets smaller than the size its controls were laid
    // out for: below it they would run into each other.
    void LimitShrinking()
    {
        if (controls_.empty()) {
            return;
        }
        window_->setMinimumSize(reference_.expandedTo(QSize(1, 1)));
    }

    QWidget* window_;
    // The frame the inner size was last fitted to; none at first, when the
    // inner size is the outer one.
    QMargins frame_;
    // The window's size at which the controls stand at their places.
    QSize reference_;
    std::vector<Control> controls_;
};

TWindowFrame* FrameOf(QWidget* window)
{
    if (auto* frame = static_cast<TWindowFrame*>(
            window->findChild<QObject*>(QLatin1String(kFrameName), Qt::FindDirectChildrenOnly))) {
        return frame;
    }
    return new TWindowFrame(window);
}

}  // namespace

void KeepOuterSize(QWidget* window)
{
    FrameOf(window);
}

void GrowWithWindow(QWidget* window, std::initializer_list<QWidget*> growing)
{
    FrameOf(window)->Grow(std::vector<QWidget*>(growing));
}
