#include "ui/Metrics.h"

#include <QGuiApplication>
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

QFont designFont(const QString& family, int designPixels, bool bold) {
    QFont font(family);
    // A point size (not a pixel size) follows the screen's resolution; at 96 dpi 72/96 pt = 1 px.
    font.setPointSizeF(designPixels * 72.0 / 96.0);
    font.setBold(bold);
    font.setStyleHint(QFont::SansSerif);
    return font;
}
