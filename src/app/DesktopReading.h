#pragma once

class QString;
class TForm1;

/// Where --read-selection and --read-clipboard take their text from.
enum class DesktopText {
    Selection,  // the desktop's selection (the primary selection), or the clipboard without one
    Clipboard,
};

/// Reads the desktop's selection or clipboard aloud in window, as Speak reads Memo1: the text
/// replaces Memo1's and is highlighted while it is read. With nothing to read, the window says
/// so in its status bar and comes to the front, so the message is seen.
void readDesktopText(TForm1& window, DesktopText source);

/// Shows a short message in window's status bar for a few seconds.
void showStatusMessage(TForm1& window, const QString& message);

/// Brings window to the front, out of its minimized state; activationToken is the token the
/// desktop gave the start that asked (Wayland's xdg-activation), or empty.
void bringToFront(TForm1& window, const QString& activationToken);
