// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

#include <QObject>
#include <QStringList>

class QMimeData;
class QWidget;

// The local paths among the URLs of dragged data, and the URLs that are not
// local files (shown as the user would see them).
struct DroppedUrls {
    QStringList LocalPaths;
    QStringList Refused;
};
DroppedUrls SplitDroppedUrls(const QMimeData* data);

// Lets a widget take files and folders dragged from a file manager. A drag is
// accepted, and the cursor says so, only when its data holds at least one
// local file URL (and the owner takes drops at the time); a drop hands the URLs to the handler, split as above. For a
// scroll area (a list) the drops land on its viewport, so that is the widget
// to pass.
class FileDropTarget : public QObject {
public:
    using CanDrop = std::function<bool()>;
    using Handler = std::function<void(const DroppedUrls& urls)>;

    // Sets the widget to accept drops while canDrop says so; the target
    // lives as long as the widget.
    static void Install(QWidget* widget, CanDrop canDrop, Handler handler);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FileDropTarget(QWidget* widget, CanDrop canDrop, Handler handler);
    CanDrop canDrop_;
    Handler handler_;
};
