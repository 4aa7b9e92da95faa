// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <QString>
#include <QWidget>

#include "thumbview.h"

// The strip window "All picture": the thumbnails of the listed pictures,
// beside the main window. It has no title-bar buttons, and neither it nor
// its view can change size; moving it is allowed.
class TForm4 : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 230;
    static constexpr int kHeight = 518;
    // How far (in screen pixels, up or down) the pointer may move from the
    // click before the info tooltip goes off.
    static constexpr int kHintBand = 100;

    explicit TForm4(QWidget* parent = nullptr);

    TThumbView* JvThumbView1;

    // Shows the window normal (not minimised, whatever a window manager did
    // to it) and above the others, without taking the keyboard.
    void ShowNormal();

    // The pointer's vertical screen position at the last click in the strip.
    int32_t HintAnchorY = 0;

    // Makes the info text of the picture at path (the file name's bytes, as
    // the list holds them) the view's tooltip text; nothing for an empty
    // path. The main window sets it: its info display builds the text.
    std::function<void(const std::string& path)> ShowStripInfo;
    // Selects the picture at path (bytes, as above) in the list. The main
    // window sets it.
    std::function<void(const std::string& path)> SelectInList;
    // Gives the list's selected pictures the number "1" to "6", as the
    // list's keypad keys do. The main window sets it.
    std::function<void(const QString& number)> NumberSelected;
    // The window was closed by the window system (it has no close box of
    // its own, but a window manager may offer one anyway).
    std::function<void()> Closed;

    // A click in the view, after the view has selected the thumbnail under
    // the pointer (or none): the selected picture's info becomes the tooltip,
    // on while the pointer stays near the click, and the selection is
    // cleared; the picture is selected in the list as well. sender is the
    // view.
    void JvThumbView1Click(QObject* sender);
    // The pointer moved over the view: the tooltip goes off once the pointer
    // is more than kHintBand pixels above or below the click.
    void JvThumbView1MouseMove();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
};
