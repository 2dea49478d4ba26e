#pragma once

#include <QString>
#include <QUrl>

// The desktop's handlers for links and folders. Both go through QDesktopServices::openUrl,
// so no shell ever sees a path or an address.

/// Opens an https or mailto link with the desktop's handler; any other URL is refused (returns
/// false).
bool openLink(const QUrl& url);

/// Shows a folder in the desktop's file manager (a file:// URL of the folder), never through a
/// shell. An empty path means the current folder. Returns false when the folder does not exist or
/// no handler took it.
bool openFolder(const QString& path);
