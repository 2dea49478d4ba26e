/*
 * Drives the real About window and the two functions that hand addresses to the desktop, openLink
 * and openFolder. Before a test runs, init points the listed URL schemes at one recorder, so an
 * address that would start a browser, mail program or file manager lands in a list the test can
 * compare. The window tests click, press keys or use the accessibility interface, then look at the
 * window's state or at that list. cleanup takes the handlers away again, so a test starts with an
 * empty list and fresh registrations.
 */
#include <QAccessible>
#include <QDesktopServices>
#include <QDir>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSvgRenderer>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

#include "platform/DesktopServices.h"
#include "ui/Unit2.h"

// Stands in for the desktop's browser, mail program and file manager.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    // Kept in order of arrival and with duplicates, so a test can tell one opening from two.
    QList<QUrl> opened;

public slots:
    // QDesktopServices calls this by its name, given as the string "record", so it must stay a
    // slot taking a QUrl; a rename has to be made in init as well.
    void record(const QUrl& url) { opened.append(url); }
};

class TestAboutWindow : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void closingHidesAndKeepsState_data();
    void closingHidesAndKeepsState();
    void windowIsModelessWithCloseBoxOnly();
    void theAboutTextIsOneParagraph();
    void openWindowDoesNotKeepTheProgramRunning();
    void linksOpenTheirTargets_data();
    void linksOpenTheirTargets();
    void openLinkRefusesOtherSchemes_data();
    void openLinkRefusesOtherSchemes();
    void openFolderHandsOverAFileUrl();
    void picturesAreCompiledIn();

private:
    UrlRecorder recorder;
    // Holds refused schemes as well as accepted ones. If openLink let one of these through, the
    // recorder would catch it and the desktop would not act on it.
    const QStringList schemes{"https", "mailto", "http", "file", "ftp", "javascript", "x-run"};
};

// QTest runs this before each data row too, so the counts checked below start from zero for a row.
void TestAboutWindow::init() {
    recorder.opened.clear();
    for (const QString& scheme : schemes)
        QDesktopServices::setUrlHandler(scheme, &recorder, "record");
}

// The handlers refer to the recorder, a member of this object, so they are not left registered
// after the test.
void TestAboutWindow::cleanup() {
    for (const QString& scheme : schemes) QDesktopServices::unsetUrlHandler(scheme);
}

void TestAboutWindow::closingHidesAndKeepsState_data() {
    QTest::addColumn<QString>("way");
    QTest::newRow("close box") << "close";
    QTest::newRow("OK button") << "ok";
    QTest::newRow("Escape key") << "escape";
}

// The window is created on the heap so that deletion on closing would be possible and would show
// in the guarded pointer. The chosen tab and the edited text must both outlast the hiding.
void TestAboutWindow::closingHidesAndKeepsState() {
    QFETCH(QString, way);
    auto* form = new TForm2;
    const QPointer<TForm2> kept = form;  // null once closing has deleted the window
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    form->PageControl1->setCurrentWidget(form->TabSheet3);
    form->Memo1->appendPlainText(QStringLiteral("A note of my own."));
    const QString editedText = form->Memo1->toPlainText();

    if (way == "close")
        QVERIFY(form->close());
    else if (way == "ok")
        QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
    else
        QTest::keyClick(form, Qt::Key_Escape);
    // A deleteLater() made while closing would still be pending here. Delivering it now turns the
    // pointer below null if the window was set to delete itself.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    QVERIFY(kept);
    QVERIFY(!form->isVisible());

    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    QCOMPARE(form->PageControl1->currentWidget(), form->TabSheet3);
    QCOMPARE(form->Memo1->toPlainText(), editedText);
    // Closing has only hidden the window, so it still has to be freed here.
    delete form;
}

void TestAboutWindow::windowIsModelessWithCloseBoxOnly() {
    TForm2 form;
    QCOMPARE(form.windowTitle(), QStringLiteral("About"));
    form.show();
    QVERIFY(!form.isModal());
    QVERIFY(form.windowFlags() & Qt::WindowCloseButtonHint);
    // The mask covers both buttons, so the check fails if either of them is offered.
    QVERIFY(!(form.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QCOMPARE(form.PageControl1->currentWidget(), form.TabSheet1);
    QVERIFY(form.BitBtn1->isDefault());
}

// The box wraps the text to its width; a line break of its own would leave words alone on a
// line ("the user").
void TestAboutWindow::theAboutTextIsOneParagraph() {
    TForm2 form;
    // A block is a paragraph: a newline inside the text would make the count 2, while wrapping at
    // the box's width leaves it at 1.
    QCOMPARE(form.Memo1->document()->blockCount(), 1);
    QVERIFY(form.Memo1->toPlainText().endsWith(QStringLiteral("convert Text To Speech.")));
    QCOMPARE(form.Memo1->lineWrapMode(), QPlainTextEdit::WidgetWidth);
}

// Closing the main window ends the run; a visible About window must not hold the loop open.
void TestAboutWindow::openWindowDoesNotKeepTheProgramRunning() {
    QWidget mainWindow;
    mainWindow.show();
    TForm2 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    // The zero timer fires once exec() is running, so the main window closes inside the loop.
    // Closing it earlier would leave no loop to end.
    QTimer::singleShot(0, &mainWindow, &QWidget::close);
    // If the About window keeps the loop alive, this ends it after five seconds with code 1, and
    // the comparison with 0 fails instead of the test hanging.
    QTimer::singleShot(5000, qApp, [] { QCoreApplication::exit(1); });
    QCOMPARE(QCoreApplication::exec(), 0);
}

void TestAboutWindow::linksOpenTheirTargets_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("activation");
    QTest::addColumn<QString>("expected");

    // The subject and the body are each one encoded blank, and they must arrive still encoded.
    const QString mail = "mailto:parlevo.reader@gmail.com?subject=%20&body=%20";
    QTest::newRow("e-mail by mouse") << "Label23"
                                     << "mouse" << mail;
    QTest::newRow("e-mail by Enter") << "Label23"
                                     << "enter" << mail;
    QTest::newRow("e-mail by Space") << "Label23"
                                     << "space" << mail;
    QTest::newRow("e-mail by screen reader") << "Label23"
                                             << "press action" << mail;
    QTest::newRow("Twitter") << "Label24"
                             << "mouse"
                             << "https://twitter.com/ParlevoReader";
    QTest::newRow("YouTube") << "Label28"
                             << "mouse"
                             << "https://www.youtube.com/@ParlevoReader";
    QTest::newRow("Facebook") << "Label1"
                              << "mouse"
                              << "https://www.facebook.com/ParlevoReader";
    QTest::newRow("website") << "Label4"
                             << "mouse"
                             << "https://www.parlevo.org/";
}

void TestAboutWindow::linksOpenTheirTargets() {
    QFETCH(QString, label);
    QFETCH(QString, activation);
    QFETCH(QString, expected);

    TForm2 form;
    form.show();
    // The links sit on this tab. Its page has to be the current one for them to be visible and
    // take clicks and keys.
    form.PageControl1->setCurrentWidget(form.TabSheet3);
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto* link = form.findChild<TLinkLabel*>(label);
    QVERIFY(link);
    QVERIFY(link->focusPolicy() & Qt::TabFocus);
    // A screen reader sees the link through this interface: it needs the role of a link and a name
    // to announce, and its press action must work like a click.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(link);
    QCOMPARE(accessible->role(), QAccessible::Link);
    QVERIFY(!accessible->text(QAccessible::Name).isEmpty());

    if (activation == "mouse") {
        QTest::mouseClick(link, Qt::LeftButton);
    } else if (activation == "enter") {
        QTest::keyClick(link, Qt::Key_Return);
    } else if (activation == "space") {
        QTest::keyClick(link, Qt::Key_Space);
    } else {
        accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    }

    QCOMPARE(recorder.opened.size(), 1);
    // Compared fully encoded, because the default form of toString() would show %20 as a plain
    // blank and no longer match the expected text.
    QCOMPARE(recorder.opened.first().toString(QUrl::FullyEncoded), expected);
    QVERIFY(form.isVisible());  // Enter on a link must not reach the OK button.
}

void TestAboutWindow::openLinkRefusesOtherSchemes_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("opened");
    QTest::newRow("https") << "https://www.parlevo.org/" << true;
    QTest::newRow("mailto") << "mailto:someone@example.org" << true;
    QTest::newRow("http") << "http://www.parlevo.org/" << false;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    QTest::newRow("ftp") << "ftp://example.org/" << false;
    QTest::newRow("javascript") << "javascript:alert(1)" << false;
    QTest::newRow("custom scheme") << "x-run:rm" << false;
    QTest::newRow("no scheme") << "www.parlevo.org" << false;
    QTest::newRow("https without host") << "https:///path" << false;
    QTest::newRow("mailto without address") << "mailto:" << false;
}

void TestAboutWindow::openLinkRefusesOtherSchemes() {
    QFETCH(QString, url);
    QFETCH(bool, opened);
    QCOMPARE(openLink(QUrl(url)), opened);
    // The return value alone is not enough: a refused address must also not have been handed over.
    QCOMPARE(recorder.opened.size(), opened ? 1 : 0);
}

// An empty path stands for the current folder, and a folder that does not exist is refused. Of the
// three calls two succeed, so the same URL is expected twice.
void TestAboutWindow::openFolderHandsOverAFileUrl() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QVERIFY(openFolder(folder.path()));
    QVERIFY(!openFolder(folder.filePath(QStringLiteral("missing"))));

    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(folder.path()));
    const bool openedCurrent = openFolder(QString());
    // Restored before the result is checked, because a failing QVERIFY returns at once and would
    // leave the process in a temporary folder about to be removed.
    QDir::setCurrent(previous);
    QVERIFY(openedCurrent);

    const QUrl expected = QUrl::fromLocalFile(QDir(folder.path()).absolutePath());
    QCOMPARE(recorder.opened, (QList<QUrl>{expected, expected}));
}

// The main window and this one load these by path; a missing or broken file shows no picture.
void TestAboutWindow::picturesAreCompiledIn() {
    const QStringList icons{"speak",      "pause",    "clear",     "add",      "delete", "save",
                            "open",       "minimize", "normal",    "maximize", "folder", "exit",
                            "attributes", "settings", "recording", "ok",       "app"};
    QStringList paths{":/pictures/product.svg"};
    for (const QString& icon : icons) paths << QStringLiteral(":/icons/%1.svg").arg(icon);
    for (const QString& path : paths) {
        // The renderer is valid only if the resource exists and parses as SVG, so one check covers
        // both a missing and a broken picture.
        QSvgRenderer renderer(path);
        QVERIFY2(renderer.isValid(), qPrintable(path));
    }
}

QTEST_MAIN(TestAboutWindow)
#include "tst_about_window.moc"
