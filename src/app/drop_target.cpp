// SPDX-License-Identifier: GPL-3.0-or-later
#include "drop_target.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include "text.h"

std::string LocalPathBytes(const QUrl& url)
{
    // A file on another host ("file://server/share/a.jpg") is reached as
    // Qt names it.
    if (!url.host().isEmpty() && url.host() != QLatin1String("localhost")) {
        return PathBytes(url.toLocalFile());
    }
    return QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString();
}

DroppedUrls SplitDroppedUrls(const QMimeData* data)
{
    DroppedUrls urls;
    if (data == nullptr || !data->hasUrls()) {
        return urls;
    }
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile()) {
            urls.LocalPaths.push_back(LocalPathBytes(url));
        } else {
            urls.Refused.append(url.toDisplayString());
        }
    }
    return urls;
}

namespace {

// Takes the drop as a copy (or a link), never as a move: after a move the
// file manager would delete the files it dragged. False when the source
// offers neither.
bool AcceptAsCopy(QDropEvent* event)
{
    for (const Qt::DropAction action : {Qt::CopyAction, Qt::LinkAction}) {
        if (event->possibleActions() & action) {
            event->setDropAction(action);
            event->accept();
            return true;
        }
    }
    event->ignore();
    return false;
}

}  // namespace

FileDropTarget::FileDropTarget(QWidget* widget, CanDrop canDrop, Handler handler)
    : QObject(widget), canDrop_(std::move(canDrop)), handler_(std::move(handler))
{}

void FileDropTarget::Install(QWidget* widget, CanDrop canDrop, Handler handler)
{
    widget->setAcceptDrops(true);
    widget->installEventFilter(new FileDropTarget(widget, std::move(canDrop), std::move(handler)));
}

bool FileDropTarget::eventFilter(QObject* /*watched*/, QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // QDragEnterEvent is a QDragMoveEvent; ignoring it shows the
        // "no drop" cursor.
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (!canDrop_() || SplitDroppedUrls(drag->mimeData()).LocalPaths.empty()) {
            drag->ignore();
        } else {
            AcceptAsCopy(drag);
        }
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const DroppedUrls urls = SplitDroppedUrls(drop->mimeData());
        if (!canDrop_() || urls.LocalPaths.empty()) {
            drop->ignore();
        } else if (AcceptAsCopy(drop)) {
            handler_(urls);
        }
        return true;
    }
    default: return false;
    }
}
