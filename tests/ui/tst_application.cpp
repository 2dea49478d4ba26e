// The application's one error boundary: what a handler raises is shown in a message box
// captioned with the title, and the loop goes on.
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <QPushButton>
#include "app/ParlevoApplication.h"
#include "platform/ErrorBoundary.h"
#include "platform/Errors.h"
#include "platform/MessageBoxes.h"
#include "support/FakeVoice.h"
#include "ui/Unit1.h"

// Replaces the message box with a hook that records what would have been shown, so the tests
// compare whole messages and no box waits for a click.
class TestApplication : public QObject {
    Q_OBJECT
    QStringList shown;

private slots:
    // A recorded entry reads "kind|caption|text", for example "info|Parlevo Text Reader|String
    // does not exist". Emptying the list first keeps messages of an earlier test out of the
    // comparison.
    void init() {
        shown.clear();
        setMessageBoxHook([this](MessageKind kind, const QString& caption, const QString& text) {
            shown << QString("%1|%2|%3")
                         .arg(kind == MessageKind::Error ? "error" : "info", caption, text);
        });
    }
    // The hook captures this object, so it is taken out after the test.
    void cleanup() { setMessageBoxHook({}); }

    void errorText_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("displayed");
        QTest::newRow("letter") << "Cannot open file"
                                << "Cannot open file.";
        QTest::newRow("already a dot") << "Done."
                                       << "Done.";
        // A dot is added when the last character's code lies above that of the dot, 0x2E. The
        // parenthesis is 0x29 and gets none; the slash further down is 0x2F and gets one, odd as
        // "/tmp/." looks.
        QTest::newRow("closing parenthesis is below the dot") << "line 7812)"
                                                              << "line 7812)";
        QTest::newRow("quote is below the dot") << "file \"a\""
                                                << "file \"a\"";
        QTest::newRow("slash is above the dot") << "see /tmp/"
                                                << "see /tmp/.";
        QTest::newRow("accented letter") << "café"
                                         << "café.";
        QTest::newRow("empty") << ""
                               << "";
    }
    void errorText() {
        QFETCH(QString, message);
        QFETCH(QString, displayed);
        QCOMPARE(errorTextForDisplay(message), displayed);
    }

    // The three calls are queued and run in this order from the event loop. The third can set its
    // flag only if the loop survived both exceptions, one of the program's own type and one
    // standard exception.
    void aHandlersErrorIsShownAndTheLoopGoesOn() {
        bool laterRan = false;
        QObject receiver;
        QMetaObject::invokeMethod(
            &receiver, [] { throw EOleException("The sound server refused the stream"); },
            Qt::QueuedConnection);
        QMetaObject::invokeMethod(
            &receiver, [] { throw std::runtime_error("plain"); }, Qt::QueuedConnection);
        QMetaObject::invokeMethod(
            &receiver, [&] { laterRan = true; }, Qt::QueuedConnection);
        QTRY_VERIFY(laterRan);
        QCOMPARE(shown,
                 QStringList({"error|Parlevo Text Reader|The sound server refused the stream.",
                              "error|Parlevo Text Reader|plain."}));
    }

    void aWindowHandlersErrorNeverLeavesTheSignal() {
        // A click delivered straight to the handler, not through the event loop's notify():
        // the error is shown, and the code that clicked carries on.
        QPushButton button;
        QObject::connect(&button, &QPushButton::clicked, &button,
                         guarded([] { throw EFOpenError("Cannot open file \"x\". Gone"); }));
        // Stays false if the exception leaves click(). The catch-all keeps it inside the test, so
        // the failure is reported at the check below.
        bool returned = false;
        try {
            button.click();
            returned = true;
        } catch (...) {
        }
        QVERIFY(returned);
        QCOMPARE(shown, QStringList{"error|Parlevo Text Reader|Cannot open file \"x\". Gone."});
    }

    void informationCarriesTheTitle() {
        showInformationMessage("String does not exist");
        QCOMPARE(shown, QStringList{"info|Parlevo Text Reader|String does not exist"});
    }

    void anErrorAtStartUpIsShownAndTheWindowStaysUp() {
        auto log = FakeVoice::install();
        QTemporaryDir folder;
        const QString previous = QDir::currentPath();
        QDir::setCurrent(folder.path());
        // The name is relative, so the current folder is changed before the window is built. A
        // folder in the file's place exists but cannot be read as a file, which forces a real
        // error.
        QDir().mkdir("Own Strings.pctalk");  // a folder where the phrase file should be
        {
            // The inner scope destroys the window while the temporary folder is still current,
            // before the old one is restored.
            TForm1 form;
            form.show();
            // Waits for the message, which may come only once the loop runs, and also requires
            // that there is just one.
            QTRY_COMPARE(shown.size(), 1);
            QVERIFY2(shown.first().startsWith("error|Parlevo Text Reader|"),
                     qPrintable(shown.first()));
            QVERIFY(shown.first().contains("Own Strings.pctalk"));
            QVERIFY(form.isVisible());
        }
        QDir::setCurrent(previous);
    }
};

// Written out instead of using QTEST_MAIN because the tests need ParlevoApplication, whose
// handling of exceptions they check. The name set here is the caption they expect.
int main(int argc, char** argv) {
    ParlevoApplication application(argc, argv);
    ParlevoApplication::setApplicationName("Parlevo Text Reader");
    TestApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_application.moc"
