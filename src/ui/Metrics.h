#pragma once

#include <QFont>
#include <QString>

// The windows are designed at 96 dots per inch; these turn design pixels into sizes for the
// screen at hand and pick the design's typefaces or their closest installed substitutes.

/// A length in design pixels scaled to the primary screen's logical resolution.
int scaled(int designPixels);

/// A font whose character height is designPixels at 96 dpi (so it scales with the screen), in
/// the family when it is installed, otherwise in the desktop's user-interface face.
QFont designFont(const QString& family, int designPixels, bool bold = false);

inline QFont tahoma(int designPixels, bool bold = false) {
    return designFont(QStringLiteral("Tahoma"), designPixels, bold);
}
