#include "window_frame.h"

#include <QEvent>
#include <QMargins>
#include <QWidget>

namespace {

// Watches one window for the frame that the window system puts around it.
class TOuterSize : public QObject {
public:
    explicit TOuterSize(QWidget* window) : QObject(window), window_(window) { window->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && (event->type() == QEvent::Show || event->type() == QEvent::Move ||
                                   event->type() == QEvent::Resize)) {
            Follow();
        }
        return false;
    }

private:
    // The frame's width on each side, from the outer and inner rectangles.
    QMargins Frame() const {
        const QRect outer = window_->frameGeometry();
        const QRect inner = window_->geometry();
        return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                outer.bottom() - inner.bottom()};
    }

    void Follow() {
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
        if (window_->minimumSize() == window_->maximumSize()) {
            window_->setFixedSize(inner);
        } else {
            window_->resize(inner);
        }
    }

    QWidget* window_;
    // The frame the inner size was last fitted to; none at first, when the
    // inner size is the outer one.
    QMargins frame_;
};

}  // namespace

void KeepOuterSize(QWidget* window) { new TOuterSize(window); }
