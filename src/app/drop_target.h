// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QObject>
#include <QStringList>

class QMimeData;
class QUrl;
class QWidget;

// The local paths among the URLs of dragged data, as the file system's bytes
// (a URL's path is percent-encoded bytes: a name that is not UTF-8 stays as
// it is), and the URLs that are not local files (shown as the user would
// see them).
struct DroppedUrls {
    std::vector<std::string> LocalPaths;
    QStringList Refused;
};

// The file system's bytes of a local file's URL.
std::string LocalPathBytes(const QUrl& url);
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
