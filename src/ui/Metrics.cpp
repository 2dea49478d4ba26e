#include "ui/Metrics.h"

#include <QFontInfo>
#include <QGuiApplication>
#include <QHash>
#include <QScreen>
#include <cmath>

namespace {
double screenFactor() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInch() / 96.0 : 1.0;
}
}  // namespace

int scaled(int designPixels) {
    return int(std::lround(designPixels * screenFactor()));
}

bool isInstalled(const QString& family) {
    static QHash<QString, bool> known;
    auto it = known.constFind(family);
    // One match of the face (not QFontDatabase::hasFamily, which loads every family there is).
    if (it == known.constEnd())
        it = known.insert(
            family, QFontInfo(QFont(family)).family().compare(family, Qt::CaseInsensitive) == 0);
    return *it;
}

QFont designFont(const QString& family, int designPixels, bool bold) {
    // A missing face is left to the desktop's own user-interface face, the closest stand-in
    // for these sans-serif faces; asking fontconfig for a substitute at every size and
    // weight would cost a sixth of the start-up.
    QFont font;
    if (isInstalled(family)) font.setFamily(family);
    // A point size (not a pixel size) follows the screen's resolution; at 96 dpi 72/96 pt = 1 px.
    font.setPointSizeF(designPixels * 72.0 / 96.0);
    font.setBold(bold);
    font.setStyleHint(QFont::SansSerif);
    return font;
}
