// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QImage>
#include <QSize>
#include <QString>
#include <QWidget>

#include "picture_list.h"
#include "picture_loader.h"
#include "view_cursor.h"

class QLabel;
class QPushButton;
class QTimer;

// The picture as the view window shows it in an area of that size:
// shrunk to fit with its aspect ratio kept when larger, as it is when not.
QImage FitIntoArea(const QImage& picture, QSize area);

// Loads the picture file at path for the view window as picture_file.h
// decides: a JPEG upright, decoded into the screen's pixel format at a
// reduced scale that still covers cover in both directions (the view shows
// nothing larger); bmp and ico by Qt's reader of exactly that format.
// Safe on any thread. Throws std::runtime_error: "Unknown picture file
// extension (.<ext>)" for any other extension, a text that says so for the
// metafiles emf and wmf, and the reason when the file cannot be read or
// decoded.
QImage LoadViewPicture(const QString& path, QSize cover);

// The view window "View": one picture of the list, centred, shrunk to fit
// with its aspect ratio kept when larger than the picture area, at its own
// size when not. It is also a place to sort: the keys step through the
// list (Left, Right, Page Up, Page Down, Home, End), number the picture
// shown (1 to 6, main keyboard or keypad, the keypad with Num Lock on or
// off) and hide the window (Escape,
// Enter). Pictures are decoded on worker threads, the neighbours of the
// picture shown ahead of time. "OK" hides the window; the picture stays
// until the next one.
class TForm2 : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 624;
    static constexpr int kHeight = 454;

    explicit TForm2(QWidget* parent = nullptr);
    ~TForm2() override;

    QLabel* Image1;
    QPushButton* Button1;

    // The list the window shows and numbers; numbers given here are steps
    // of its history.
    void SetList(PictureList* list);

    // Shows the pictures at these indices of the list one after the other,
    // as a double click does: each replaces the one before, and one that
    // cannot be shown stops there with Failed. Nothing changes for no index.
    // A picture that cannot be shown, asked for here or stepped to, takes
    // the caption, and the picture's place holds its file name and, on the
    // next line, the reason.
    void ShowPictures(const std::vector<std::size_t>& indices);
    // Goes to the picture at index (the last one for an index past the
    // end): the caption and the list's selection (Stepped) follow at once,
    // the picture as soon as it is decoded.
    void ShowIndex(std::size_t index);
    // Gives the picture the window is at the number "1" to "6", then goes
    // to the next; on the last picture it stays. While the list is frozen (a
    // copy under way) it stays, and the caption says that numbers are
    // locked.
    void NumberShown(const std::string& number);

    // The list index of the picture the window is at; none before the first
    // or once that picture has left the list.
    std::optional<std::size_t> ShownIndex() const;
    // A picture asked for is still being decoded.
    bool Loading() const { return !queue_.empty(); }
    // The picture at this index of the list is decoded and held, ready to
    // be shown at once.
    bool Decoded(std::size_t index) const;
    // The picture shown, upright and before it was fitted into Image1; null
    // before the first one and where the window is at one that failed.
    QImage Picture() const { return picture_; }

    void Button1Click();

signals:
    // The window went to the picture at this index of the list.
    void Stepped(std::size_t index);
    // The window is at another picture: stepped to, or shown (or failed)
    // after a double click.
    void ShownChanged();
    // A picture could not be shown, or a key failed; message says why.
    void Failed(const QString& message);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Wanted {
        uint64_t Key;
        std::string Path;
        // A picture asked for by a double click: its failure is a box and
        // ends the pictures asked for with it.
        bool FromList;
    };
    struct Loaded {
        QSize Cover;  // the picture area it was decoded and fitted for
        TLoadedPicture Picture;
        QString Error;
    };

    void Request(uint64_t key, const std::string& path, int priority);
    void OnLoaded(uint64_t key, QSize cover, const TLoadedPicture& picture, const QString& error);
    // Shows what has arrived for the pictures asked for, in their order.
    void TakeResults();
    // Decodes the neighbours of the picture the window is at and forgets
    // every other picture.
    void ReadAhead();
    void ShowImage(const TLoadedPicture& picture, QSize cover);
    void Fit();
    // After a resize: a picture decoded for a smaller area comes anew.
    void Reload();
    void UpdateCaption();
    void ListChanged(const PictureListChange& change);

    PictureList* list_ = nullptr;
    int subscription_ = 0;
    TPictureLoader loader_;
    // Where the window stands in the list; made with the list.
    std::optional<ViewCursor> cursor_;
    std::deque<Wanted> queue_;
    std::map<uint64_t, Loaded> cache_;
    std::map<uint64_t, TLoadTicket> loading_;
    QImage picture_;
    QSize picture_cover_;
    QTimer* reload_timer_;
    // A number key was refused while the list was frozen.
    bool locked_note_ = false;
};
