// SPDX-License-Identifier: GPL-3.0-or-later
#include "window_hints.h"

#include <cstdint>
#include <cstdlib>

#include <xcb/xcb.h>

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>

namespace {

// The layout of the _MOTIF_WM_HINTS property: five 32-bit values.
struct MotifWmHints {
    uint32_t Flags;
    uint32_t Functions;
    uint32_t Decorations;
    int32_t InputMode;
    uint32_t Status;
};
constexpr uint32_t kHintsFunctions = 1u << 0;
constexpr uint32_t kHintsDecorations = 1u << 1;
constexpr uint32_t kFunctionMove = 1u << 2;
constexpr uint32_t kDecorationBorder = 1u << 1;
constexpr uint32_t kDecorationTitle = 1u << 3;

xcb_connection_t* X11Connection()
{
    const auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 != nullptr ? x11->connection() : nullptr;
}

void WriteMotifHints(QWidget* window)
{
    xcb_connection_t* connection = X11Connection();
    if (connection == nullptr || !window->testAttribute(Qt::WA_WState_Created)) {
        return;
    }
    static const char kName[] = "_MOTIF_WM_HINTS";
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, sizeof kName - 1, kName);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    if (reply == nullptr) {
        return;
    }
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    const MotifWmHints hints{kHintsFunctions | kHintsDecorations, kFunctionMove, kDecorationBorder | kDecorationTitle,
                             0, 0};
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window->winId()), atom, atom, 32,
                        5, &hints);
    xcb_flush(connection);
}

// Writes the hints again at each showing: Qt writes its own when it makes
// the native window and when the window's flags change, and the show event
// comes after both and before the window is mapped, where managers read them.
class TButtonHints : public QObject {
public:
    explicit TButtonHints(QWidget* window) : QObject(window), window_(window) { window->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == window_ && event->type() == QEvent::Show) {
            WriteMotifHints(window_);
        }
        return false;
    }

private:
    QWidget* window_;
};

}  // namespace

void AskForNoTitleBarButtons(QWidget* window)
{
    new TButtonHints(window);
}
