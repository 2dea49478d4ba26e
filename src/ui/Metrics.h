#pragma once

#include <QFont>
#include <QString>

// The windows are laid out in pixels of a 96 dots-per-inch screen; these turn such pixels into
// sizes for the screen at hand and pick the windows' typefaces or the desktop's own face.

/// A length in 96-dpi pixels scaled to the primary screen's logical resolution.
int scaled(int designPixels);

/// A font whose character height is designPixels at 96 dpi (so it scales with the screen), in
/// the family when it is installed, otherwise in the desktop's user-interface face.
QFont designFont(const QString& family, int designPixels, bool bold = false);

inline QFont tahoma(int designPixels, bool bold = false) {
    return designFont(QStringLiteral("Tahoma"), designPixels, bold);
}
