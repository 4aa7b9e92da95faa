// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QImage>
#include <QSize>
#include <QString>
#include <QWidget>

#include "picture_list.h"
#include "picture_loader.h"
#include "view_cursor.h"
#include "view_pictures.h"
#include "view_zoom.h"

class QLabel;
class QPainter;
class QPushButton;
class QTimer;

// The picture as the view window shows it in an area of that size:
// shrunk to fit with its aspect ratio kept when larger, as it is when not.
QImage FitIntoArea(const QImage& picture, QSize area);

// The view window "View": one picture of the list, centred, shrunk to fit
// with its aspect ratio kept when larger than the picture area, at its own
// size when not. It is also a place to sort: the keys step through the
// list (Left, Right, Page Up, Page Down, Home, End), number the picture
// shown (1 to 6, main keyboard or keypad, the keypad with Num Lock on or
// off) and hide the window (Escape,
// Enter). Pictures are decoded on worker threads, the neighbours of the
// picture shown ahead of time. "OK" hides the window; the picture stays
// until the next one.
//
// It is also a loupe: Z, a middle click or a double click on the picture go
// between fit and 100 % (one picture pixel per screen pixel), + and - (and
// Ctrl+wheel) step through fit, 50 %, 100 % and 200 %, a left drag and
// Shift+arrows pan; the zoom and the relative place stay when stepping, and
// the neighbours are read ahead at full size then; the first view at a zoom
// shows the part in sight of an upright JPEG before the whole picture is
// decoded. C compares: two panes,
// the picture shown and the next one, zoom and pan in step; the keys step
// and number the picture of the pane with the focus (framed; Tab or a click
// moves it), and C, Escape or Enter go back to one picture; the list's
// selection follows the focused pane's picture. At most the pictures shown
// and two neighbours are in memory at full size, decodes under way counted:
// a neighbour's decode waits until a picture that went has left memory.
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
    // A picture asked for is still being decoded (also the right pane's
    // whole picture after its part in sight).
    bool Loading() const { return pictures_.Waiting() || partShown_[1]; }
    // The picture at this index of the list is decoded and held, ready to
    // be shown at once.
    bool Decoded(std::size_t index) const;
    // The picture shown, upright and before it was fitted into Image1; null
    // before the first one and where the window is at one that failed.
    QImage Picture() const { return picture_; }

    // The covering size asked of a decode for 100 %: larger than any JPEG,
    // so the picture comes at full size.
    static constexpr int kFullSide = kViewFullSide;

    // At a zoom, the pane's picture is for now only its part in sight (the
    // rest black), decoded ahead of the whole picture that is on its way.
    bool ShowingPart(int pane = 0) const { return pane >= 0 && pane < 2 && partShown_[pane]; }

    // The pictures at full size the window may have in memory at a time,
    // decodes under way and dropped decodes not yet over counted: those
    // shown and two neighbours.
    int FullSizeBound() const { return pictures_.FullSizeBound(); }
    // The pictures at full size it has in memory now, counted so; a part in
    // sight is not counted (only its rows in sight take memory).
    int FullSizeHeld() const { return pictures_.FullSizeHeld(); }

    const ViewZoom& Zoom() const { return zoom_; }
    // The zoom for the picture at pointer (Image1's coordinates), whose
    // picture point stays under it; without a pointer the middle stays.
    void ToggleZoom(std::optional<QPoint> pointer = std::nullopt);
    void StepZoom(bool in, std::optional<QPoint> pointer = std::nullopt);
    // Moves the pictures by dx, dy screen pixels (kept within the edges).
    void Pan(int dx, int dy);

    // Two panes side by side, or back to one.
    void ToggleCompare();
    bool Comparing() const { return compare_; }
    // The pane with the focus: 0 the left (the picture of ShownIndex), 1 the
    // right.
    int FocusedPane() const { return focus_; }
    void SetFocusedPane(int pane);
    // The list index of a pane's picture; none out of compare for pane 1.
    std::optional<std::size_t> PaneIndex(int pane) const;
    // Where a pane stands in Image1 (its coordinates).
    QRect PaneRect(int pane) const;
    // A pane's picture is held at the size the zoom asks for.
    bool PaneReady(int pane) const;

    void Button1Click();

signals:
    // The window went to the picture at this index of the list; in compare,
    // the focused pane's picture changed (a step, a number, the focus moved).
    void Stepped(std::size_t index);
    // The window is at another picture: stepped to, or shown (or failed)
    // after a double click.
    void ShownChanged();
    // The part in sight of a pane's picture is shown (ShowingPart), the
    // whole picture still on its way.
    void PartShown(int pane);
    // A picture could not be shown, or a key failed; message says why.
    void Failed(const QString& message);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The pictures held and decoded (view_pictures.h); the decodes run on
    // loader_.
    using Pictures = ViewPictures<TLoadedPicture>;

    // What the window is at, for the pictures it holds.
    ViewSight Sight() const;
    void StartDecode(const ViewDecode& decode);
    void StartPartDecode(const ViewPartDecode& decode);
    void OnLoaded(const ViewDecode& decode, const TLoadedPicture& picture, const QString& error);
    // Shows what has arrived for the pictures asked for, in their order.
    void TakeResults();
    // Decodes the neighbours of the picture the window is at and forgets
    // every other picture.
    void ReadAhead();
    void ShowImage(const TLoadedPicture& picture, QSize cover);
    // Puts the panes into Image1 as the zoom and the mode say.
    void Render();
    void Fit();
    // The covering size decodes are asked for: the picture area at fit, the
    // full picture at a zoom.
    QSize WantedCover() const;
    // Asks for the picture shown at the size the zoom wants: a JPEG's part
    // in sight first, then the whole.
    void Refetch();
    void OnPart(int pane, uint64_t key, const std::string& path, const QImage& part);
    // A pane's picture as held, and whether it is the full one.
    QImage PaneImage(int pane, bool* full = nullptr) const;
    // The pane's rectangle in the canvas, in device pixels.
    QRect PaneDeviceRect(int pane) const;
    // Where the pane's picture stands in its pane, in device pixels.
    ViewZoom::Place PanePlace(int pane) const;
    void DrawPane(QPainter& painter, int pane);
    int PaneAt(QPoint pointer) const;
    std::optional<ViewZoom::Anchor> AnchorAt(std::optional<QPoint> pointer, int* pane);
    // Steps or numbers the picture of the focused pane.
    void MoveFocused(ViewCursor::Move move);
    void ShowOther(std::size_t index);
    std::optional<uint64_t> OtherKey(int pane) const;
    // After a resize: a picture decoded for a smaller area comes anew.
    void Reload();
    void UpdateCaption();
    void ListChanged(const PictureListChange& change);

    PictureList* list_ = nullptr;
    int subscription_ = 0;
    TPictureLoader loader_;
    // Where the window stands in the list; made with the list.
    std::optional<ViewCursor> cursor_;
    Pictures pictures_;
    QImage picture_;
    QSize pictureCover_;
    // Why the picture the window is at cannot be shown (its name first).
    QString shownError_;
    QTimer* reloadTimer_;
    // A number key was refused while the list was frozen.
    bool lockedNote_ = false;

    ViewZoom zoom_;
    // The pane the zoom's anchor came from.
    int anchorPane_ = 0;
    bool compare_ = false;
    // The right pane's place in the list while comparing.
    std::optional<ViewCursor> other_;
    int focus_ = 0;
    // A pane shows a part in sight: for the left pane picture_ is the part,
    // and beforePart_ the picture it stands in for, shown again at fit; for
    // the right pane otherPart_ is the part.
    bool partShown_[2] = {false, false};
    QImage otherPart_;
    QImage beforePart_;
    QSize beforePartCover_;
    // A left drag under way: where the pointer was last.
    std::optional<QPoint> dragFrom_;
};
