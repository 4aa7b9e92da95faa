// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>

#include <QImage>
#include <QListWidget>
#include <QString>

#include "picture_loader.h"

// The longest side of a strip thumbnail, in pixels; also the cell size.
inline constexpr int kThumbSide = 200;

// Makes the strip's picture of a JPEG file: read once, decoded reduced in
// libjpeg (DCT scaling to the smallest size that still covers 200 x 200),
// turned upright by its EXIF orientation and then scaled down smoothly to
// fit within maxSide x maxSide. Safe on any thread. Throws ImagingError when
// the file cannot be read or decoded.
QImage MakeStripThumbnail(const QString& path, int maxSide = kThumbSide);

// The strip's thumbnail view: one column of 200 x 200 cells with a 4-pixel
// gap, each titled with its file name, kept sorted by path without regard to
// letter case and holding each path once. Thumbnails appear as their worker
// finishes them, those in sight first; a file that cannot be shown gets a
// placeholder tile. A thumbnail may carry a number, drawn in a corner badge.
class TThumbView : public QListWidget {
    Q_OBJECT
public:
    enum class TThumbState { Loading, Shown, Failed };

    explicit TThumbView(QWidget* parent = nullptr);

    // Removes every thumbnail; loads under way are dropped.
    void Clear();
    // Adds the picture at path in its sorted place. A path already held
    // stays once; returns whether it was added.
    bool AddPath(const QString& path);

    // Holds exactly these paths: thumbnails of paths it holds already stay
    // as they are, the others go, the new ones are added in their places.
    void ShowPaths(const QStringList& paths);

    // The badge of the thumbnail of path: its number text, empty for none.
    void SetNumber(const QString& path, const QString& number);
    QString NumberAt(int index) const;

    int Count() const { return count(); }
    QString PathAt(int index) const;
    QStringList Paths() const;
    TThumbState StateAt(int index) const;
    QImage ImageAt(int index) const;
    // Thumbnails still being made.
    int Pending() const { return pending_; }
    // Blocks until the loads under way are over and hands on their results
    // (results of loads dropped meanwhile go nowhere).
    void WaitForLoaderIdle();

    // Path of the selected thumbnail; no value when none is selected.
    std::optional<QString> SelectedFile() const;
    // Index of the selected thumbnail, -1 for none; -1 clears the selection.
    int SelectedIndex() const;
    void SetSelectedIndex(int index);

    // The tooltip: its text shows while the switch is on.
    bool ShowHint() const { return show_hint_; }
    void SetShowHint(bool on) { show_hint_ = on; }
    QString HintText() const { return hint_text_; }
    void SetHintText(const QString& text) { hint_text_ = text; }

signals:
    // A click in the view, after it has selected the thumbnail under the
    // pointer (or none, on empty space).
    void Click();
    // The pointer moved over the view.
    void PointerMoved();
    // Every requested thumbnail is shown or has failed.
    void ThumbnailsSettled();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    void OnLoaded(const QString& path, const QImage& image, const QString& error);
    // The row where path is held or would go, and whether it is held.
    std::pair<int, bool> Find(const QString& path) const;
    // Starts loads until the workers are busy: thumbnails in sight first,
    // then those below them, then those above. Called once the event loop
    // runs again after adds, after each result and after a scroll.
    void FeedLoader();
    void ScheduleFeed();
    // The next thumbnail to start; -1 when every one is started.
    int NextToLoad() const;

    TPictureLoader loader_;
    int pending_ = 0;
    // Loads handed to the workers and not yet reported back.
    int started_ = 0;
    bool feed_scheduled_ = false;
    bool show_hint_ = false;
    QString hint_text_;
};
