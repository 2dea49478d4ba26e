// The window-level commands: About, minimise and restore, normal and maximise, the folder of
// the phrase file, and the keyboard and screen-reader reach of the controls.
#include <QAccessible>
#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include "support/FakeVoice.h"
#include "ui/StringGrid.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"

// Drives a real TForm1 through its menu actions, click slots and key presses, then checks what a
// user would notice: visible windows, window state, shortcuts, accessible names and focus. Each
// test builds its own form on the stack, after init() has installed the fake voice. The current
// folder belongs to the whole process, so it is switched once before the first test and put back
// after the last. UrlRecorder takes the place of the desktop's file handler and collects the
// addresses passed to it.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened << url; }
};

class TestWindowCommands : public QObject {
    Q_OBJECT
    QTemporaryDir folder;  // the shown window keeps its phrase file here
    // Read while the object is constructed, before initTestCase() changes the folder.
    QString startFolder = QDir::currentPath();

private slots:
    void initTestCase() { QVERIFY(QDir::setCurrent(folder.path())); }
    void cleanupTestCase() { QDir::setCurrent(startFolder); }
    void init() { FakeVoice::install(); }

    void aboutIsOneWindowBroughtToTheFront() {
        TForm1 form;
        form.show();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QVERIFY(!form.AboutWindow);
        QTest::keyClick(&form, Qt::Key_F1);
        TForm2* about = form.AboutWindow;
        QVERIFY(about && about->isVisible());
        QVERIFY(!about->isModal());
        // The pointer is used again below, so closing must only hide the window, not delete it.
        about->close();
        QVERIFY(!about->isVisible());
        form.About1->trigger();
        QCOMPARE(form.AboutWindow, about);
        QVERIFY(about->isVisible());
        // Counts the form's children, so a second About window would show up even if AboutWindow
        // still held the first.
        QCOMPARE(form.findChildren<TForm2*>().size(), 1);
    }

    void minimisingHidesOwnedWindowsAndRestoringBringsThemBack() {
        TForm1 form;
        form.show();
        form.About1Click();
        form.MinimizeApplication1Click();
        QVERIFY(!form.AboutWindow->isVisible());
        QVERIFY(form.windowState() & Qt::WindowMinimized);
        form.NormalApplication1Click();
        QVERIFY(!(form.windowState() & Qt::WindowMinimized));
        QVERIFY(form.AboutWindow->isVisible());
    }

    void normalAndMaximise() {
        TForm1 form;
        form.show();
        const QSize before = form.size();
        form.NormalApplication1Click();  // already normal: nothing changes
        // Compares the whole state, so no other flag may be set, while the maximised check tests a
        // single bit.
        QCOMPARE(form.windowState(), Qt::WindowNoState);
        QCOMPARE(form.size(), before);
        form.MaximizeApplication1Click();
        QVERIFY(form.windowState() & Qt::WindowMaximized);
        form.NormalApplication1Click();
        QCOMPARE(form.windowState(), Qt::WindowNoState);
    }

    void openFileLocationShowsTheCurrentFolder() {
        UrlRecorder recorder;
        // Qt calls the slot by its name, so "open" must match a slot of UrlRecorder. The
        // registration is global and must be removed before the recorder goes out of scope.
        QDesktopServices::setUrlHandler("file", &recorder, "open");
        TForm1 form;
        form.OpenFileLocation1->trigger();
        QDesktopServices::unsetUrlHandler("file");
        QCOMPARE(recorder.opened, QList<QUrl>{QUrl::fromLocalFile(QDir::currentPath())});
    }

    void menuShortcuts() {
        TForm1 form;
        const QList<QPair<QAction*, QKeySequence>> expected{
            {form.SaveText1, QKeySequence("Ctrl+S")},
            {form.LoadText1, QKeySequence("Ctrl+O")},
            {form.OpenFileLocation1, QKeySequence("Alt+O")},
            {form.About1, QKeySequence("F1")},
            {form.ExitApplication1, QKeySequence("Alt+F4")},
        };
        for (const auto& [action, keys] : expected) QCOMPARE(action->shortcut(), keys);
        QCOMPARE(form.MinimizeApplication1->shortcut(), QKeySequence());
    }

    void everyControlHasANameAndTheKeyboardReachesIt() {
        TForm1 form;
        form.show();
        QCOMPARE(form.Memo1->accessibleName(), QString("Text to read"));
        QCOMPARE(form.TrackBar1->accessibleName(), QString("Volume"));
        QCOMPARE(form.TrackBar2->accessibleName(), QString("Rate"));
        QCOMPARE(form.BitBtn7->accessibleName(), form.BitBtn7->toolTip());
        for (QWidget* widget : form.findChildren<QWidget*>()) {
            // Pages behind the current tab count as hidden here and are skipped.
            if (!widget->isVisibleTo(&form) || widget->focusPolicy() == Qt::NoFocus) continue;
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
            // Client is the role Qt gives a plain widget, such as a container, which needs no
            // name.
            if (!accessible || accessible->role() == QAccessible::Client) continue;
            QVERIFY2(
                !accessible->text(QAccessible::Name).isEmpty() || qobject_cast<QTabWidget*>(widget),
                qPrintable(widget->objectName() + " has no accessible name"));
        }
        // Without an active window focusWidget() returns null, and the checks below would fail.
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        // Tab moves from the text area through the speaking buttons in reading order.
        form.Memo1->setFocus();
        // This moves on only if the text area gives up Tab instead of inserting a tab character.
        QTest::keyClick(form.Memo1, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), form.BitBtn3);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), form.BitBtn2);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), form.BitBtn1);
    }
};

QTEST_MAIN(TestWindowCommands)
#include "tst_window_commands.moc"
