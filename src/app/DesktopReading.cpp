#include "app/DesktopReading.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QStatusBar>

#include "ui/Unit1.h"

namespace {

constexpr int kStatusMessageMs = 8000;

}  // namespace

void readDesktopText(TForm1& window, DesktopText source) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    const bool selection = source == DesktopText::Selection;
    // Desktops without a selection of their own (Windows-like ones) keep what is marked to copy
    // in the clipboard only.
    const QClipboard::Mode mode =
        selection && clipboard->supportsSelection() ? QClipboard::Selection : QClipboard::Clipboard;
    const QString text = clipboard->text(mode);
    if (text.trimmed().isEmpty()) {
        showStatusMessage(
            window, selection ? QCoreApplication::translate("DesktopReading",
                                                            "Nothing is selected to read.")
                              : QCoreApplication::translate(
                                    "DesktopReading", "The clipboard holds no text to read."));
        bringToFront(window, {});
        return;
    }
    // A message that nothing was there is stale once something is read.
    if (auto* bar = window.findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly))
        bar->clearMessage();
    window.SpeakText(text);
}

void showStatusMessage(TForm1& window, const QString& message) {
    window.statusBar()->showMessage(message, kStatusMessageMs);
}

void bringToFront(TForm1& window, const QString& activationToken) {
    // Qt's Wayland plugin raises a window with the token it finds here.
    if (!activationToken.isEmpty()) qputenv("XDG_ACTIVATION_TOKEN", activationToken.toUtf8());
    if (window.windowState() & Qt::WindowMinimized)
        window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.show();
    window.raise();
    window.activateWindow();
}
