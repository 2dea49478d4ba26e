#include "platform/DesktopServices.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>

namespace {

// Only links a browser or mail program can take; anything else (file:, custom schemes that
// start programs) could run something the user never meant to.
bool isOpenableLink(const QUrl& url) {
    if (!url.isValid()) return false;
    if (url.scheme() == QLatin1String("https")) return !url.host().isEmpty();
    if (url.scheme() == QLatin1String("mailto")) return !url.path().isEmpty();
    return false;
}

}  // namespace

bool openLink(const QUrl& url) {
    if (!isOpenableLink(url)) return false;
    return QDesktopServices::openUrl(url);
}

bool openFolder(const QString& path) {
    const QFileInfo folder(path.isEmpty() ? QDir::currentPath() : path);
    if (!folder.isDir()) return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(folder.absoluteFilePath()));
}
