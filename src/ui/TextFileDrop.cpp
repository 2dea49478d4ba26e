/*
 * Filters a viewport's drag and drop events: droppedFile decides both whether a drag is accepted
 * and which path a drop hands to open.
 */
#include "ui/TextFileDrop.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

namespace {

/// The first local file a drag carries; empty when it carries none (plain text, a web link).
QString droppedFile(const QMimeData* data) {
    if (!data || !data->hasUrls()) return {};
    // Links are skipped and later files ignored: a web link, a.txt and b.txt give a.txt.
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) return url.toLocalFile();
    return {};
}

}  // namespace

TextFileDrop::TextFileDrop(QWidget* viewport, std::function<void(const QString&)> openFile)
    : QObject(viewport), open(std::move(openFile)) {
    viewport->installEventFilter(this);
}

bool TextFileDrop::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both cases.
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (droppedFile(drag->mimeData()).isEmpty()) break;
            drag->acceptProposedAction();
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            const QString path = droppedFile(drop->mimeData());
            // Breaking out reaches the base filter, which returns false, so the viewport still
            // gets the event.
            if (path.isEmpty()) break;
            drop->acceptProposedAction();
            open(path);
            return true;
        }
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}
