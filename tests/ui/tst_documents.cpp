// Open Text and Save Text in the real window: what the text area shows, the bytes saved, the
// errors with nothing lost, large documents, and one pass through the real file dialog.
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTimer>
#include <QUrl>

#include "app/ParlevoApplication.h"
#include "platform/BackgroundThreads.h"
#include "platform/Errors.h"
#include "platform/MessageBoxes.h"
#include "support/FakeVoice.h"
#include "text/TextFileCodec.h"
#include "ui/TextFileDialog.h"
#include "ui/Unit1.h"

namespace {

// The marker keeps a file that cannot be opened apart from an empty one, which gives an empty
// array.
QByteArray readBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The file is closed when the function returns, so its bytes are on disk before a test opens it. A
// failing QVERIFY leaves this helper and marks the test as failed.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

}  // namespace

// Gives each test a new window with a fake voice, and hooks in place of message and question
// boxes. Files live in one temporary folder shared by the tests.
class TestDocuments : public QObject {
    Q_OBJECT
    QTemporaryDir folder;
    QStringList errors;
    QStringList questions;  // asked, each answered by answer
    // What the question hook returns: true for Yes, false for No. It is read at the moment of the
    // question, so a test sets it before opening.
    bool answer = false;
    // Owned through a pointer so that a test can destroy the window early, as leaving the program
    // would.
    std::unique_ptr<TForm1> form;
    std::shared_ptr<FakeVoice::Log> voiceLog;

    QString path(const QString& name) const { return folder.filePath(name); }

    /// Opens a file as if chosen in the dialog and waits until it is shown (or refused).
    void open(const QString& file) {
        // Takes the place of the dialog, so the click goes on at once with this path.
        form->OpenTextFileDialog1->chooser = [file](TextFileDialog::Kind) {
            return std::optional(file);
        };
        // The spy exists before the click, so the signal is counted however early it comes. It is
        // emitted for a refused file as well, which lets the tests for errors use this helper.
        QSignalSpy loaded(form.get(), &TForm1::textFileLoaded);
        form->LoadText1Click();
        QVERIFY(loaded.wait(20000));
    }

    void save(const QString& file) {
        form->SaveTextFileDialog1->chooser = [file](TextFileDialog::Kind) {
            return std::optional(file);
        };
        // Written off the window's thread; a failure comes back through the one handler.
        QSignalSpy saved(form.get(), &TForm1::textFileSaved);
        // Returning only after the signal means the file is complete, or the error recorded, when
        // the caller looks.
        form->SaveText1Click();
        QVERIFY(saved.wait(20000));
    }

private slots:
    // The voice and both hooks are in place before the window is built, so whatever its
    // constructor does already meets them.
    void init() {
        voiceLog = FakeVoice::install();
        errors.clear();
        setMessageBoxHook(
            [this](MessageKind, const QString&, const QString& text) { errors << text; });
        questions.clear();
        setQuestionHook([this](const QString&, const QString& text) {
            questions << text;
            return answer;
        });
        form = std::make_unique<TForm1>();
    }
    // The window goes first, while the hooks can still catch what it reports on its way out. A
    // test that expects a question must empty the list itself, or this check fails.
    void cleanup() {
        form.reset();
        setMessageBoxHook({});
        setQuestionHook({});
        QVERIFY2(questions.isEmpty(),
                 qPrintable(questions.join('\n')));  // text is never asked about
    }

    // Saving keeps the encoding and the mark of the opened file but writes line ends as CR LF,
    // whether they came as LF, CR or CR LF.
    void openAndSaveKeepTheEncoding_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QByteArray>("saved");
        QTest::newRow("UTF-8 with mark, LF")
            << QByteArray("\xEF\xBB\xBFline\nl\xC3\xADnea") << QString("line\nlínea")
            << QByteArray("\xEF\xBB\xBFline\r\nl\xC3\xADnea");
        // The length is given because the zero bytes would otherwise end the literal: 2 bytes of
        // mark and 4 characters of 2 bytes make 10.
        QTest::newRow("UTF-16 LE with mark") << QByteArray(
                                                    "\xFF\xFE"
                                                    "a\0\r\0\n\0b\0",
                                                    10)
                                             << QString("a\nb")
                                             << QByteArray(
                                                    "\xFF\xFE"
                                                    "a\0\r\0\n\0b\0",
                                                    10);
        // A lone CR is a line end as well: 8 bytes come in, and the added line feed makes 10 go
        // out.
        QTest::newRow("UTF-16 BE with mark, CR")
            << QByteArray("\xFE\xFF\0a\0\r\0b", 8) << QString("a\nb")
            << QByteArray("\xFE\xFF\0a\0\r\0\n\0b", 10);
        // The byte E9 followed by a CR is not valid UTF-8, so the file is read as Windows-1252 and
        // goes back in the same form.
        QTest::newRow("no mark, Windows-1252")
            << QByteArray("caf\xE9\r\n") << QString("café\n") << QByteArray("caf\xE9\r\n");
        // QPlainTextEdit's own plain text turns this character into an ordinary blank, which would
        // change the file on saving. The literals are split because "\xA0b" would be read as one
        // longer hex escape.
        QTest::newRow("no-break space survives") << QByteArray(
                                                        "a\xC2\xA0"
                                                        "b")
                                                 << QString("a\u00A0b")
                                                 << QByteArray(
                                                        "a\xC2\xA0"
                                                        "b");
        // Large documents are written in pieces of 256 Ki characters; a pair of surrogates
        // straddles the first boundary here.
        const QString straddling =
            QString(262143, u'a') + QString::fromUtf8("\xF0\x9F\x98\x80") + "\nend";
        // Two bytes for each UTF-16 unit: 262143 letters, 2 surrogates and 4 more characters make
        // 262149 units, or 524298 bytes. The first surrogate is the last unit of the first piece,
        // the second opens the next.
        QByteArray utf16(straddling.size() * 2, Qt::Uninitialized);
        // The encoder writes no mark by default, so the rows' bytes add it by hand.
        QStringEncoder(QStringConverter::Utf16LE).appendToBuffer(utf16.data(), straddling);
        QTest::newRow("UTF-16 LE, a character across a piece")
            << QByteArray("\xFF\xFE") + utf16 << straddling
            << QByteArray("\xFF\xFE") +
                   QByteArray(utf16).replace(QByteArray("\n\0", 2), QByteArray("\r\0\n\0", 4));
        // There is no text to tell the encoding from, yet the mark alone must be remembered and
        // written back.
        QTest::newRow("empty with mark")
            << QByteArray("\xEF\xBB\xBF") << QString() << QByteArray("\xEF\xBB\xBF");
    }
    void openAndSaveKeepTheEncoding() {
        QFETCH(QByteArray, file);
        QFETCH(QString, shown);
        QFETCH(QByteArray, saved);
        writeBytes(path("in.txt"), file);
        open(path("in.txt"));
        QCOMPARE(form->Memo1PlainText(), shown);
        save(path("out.txt"));
        QCOMPARE(readBytes(path("out.txt")), saved);
        QVERIFY(errors.isEmpty());
    }

    // No file was opened, so there is no encoding to take over. The old content is longer than the
    // 8 new bytes, so a save that did not shorten the file would leave its tail behind.
    void savingBeforeOpeningUsesTheLocaleWithoutMark() {
        form->Memo1->setPlainText("one\ntwo");
        writeBytes(path("existing.txt"), "old content that is longer");
        save(path("existing.txt"));  // replaced without a question
        QCOMPARE(readBytes(path("existing.txt")), QByteArray("one\r\ntwo"));
    }

    void errorsLeaveTheTextAreaAndTheFileAlone() {
        form->Memo1->setPlainText("keep me");
        open(path("missing.txt"));
        QCOMPARE(errors.size(), 1);
        // Only the start of the message is compared; the reason after the path is left open.
        QVERIFY2(errors.first().startsWith(
                     QString("Cannot open file \"%1\". ").arg(path("missing.txt"))),
                 qPrintable(errors.first()));
        QCOMPARE(form->Memo1PlainText(), QString("keep me"));

        // A folder under the chosen name makes creating the file fail, even for a user with full
        // rights.
        QDir(folder.path()).mkdir("a folder");
        save(path("a folder"));
        QCOMPARE(errors.size(), 2);
        QVERIFY2(
            errors.last().startsWith(QString("Cannot create file \"%1\". ").arg(path("a folder"))),
            qPrintable(errors.last()));
        QCOMPARE(form->Memo1PlainText(), QString("keep me"));
    }

    // An empty optional is what the chooser returns for Cancel.
    void cancellingChangesNothing() {
        form->Memo1->setPlainText("x");
        form->OpenTextFileDialog1->chooser = [](TextFileDialog::Kind) {
            return std::optional<QString>();
        };
        form->SaveTextFileDialog1->chooser = form->OpenTextFileDialog1->chooser;
        form->LoadText1Click();
        form->SaveText1Click();
        // Nothing is expected to happen, so there is no signal to wait for. The short wait lets a
        // wrongly started open or save show its effect.
        QTest::qWait(20);
        QCOMPARE(form->Memo1PlainText(), QString("x"));
    }

    void aLargeDocumentArrivesWhole() {
        QByteArray bytes;
        for (int i = 0; bytes.size() < 5 * 1024 * 1024; ++i)
            bytes += "Line " + QByteArray::number(i) + " of text\n";
        writeBytes(path("large.txt"), bytes);
        open(path("large.txt"));
        // The text area must be open for typing again once the document is in.
        QVERIFY(!form->Memo1->isReadOnly());
        QString expected = QString::fromLatin1(bytes);
        QCOMPARE(form->Memo1PlainText(), expected);
        // Memo1PlainText gives LF and Memo1Text gives CR LF. replace() changes expected in place,
        // so this comparison has to come after the one above.
        QCOMPARE(form->Memo1Text(), expected.replace("\n", "\r\n"));
        // An edit after loading must show in the text, so the document as it was read cannot
        // simply be handed back.
        form->Memo1->appendPlainText("edited");
        QVERIFY(form->Memo1Text().endsWith("\r\nedited"));
    }

    // The document is large enough to enter the text area in several pieces, which leaves time for
    // a Save and a Clear in between.
    void commandsDuringALargeOpenKeepTheDocumentWhole() {
        QByteArray bytes;
        for (int i = 0; bytes.size() < 6 * 1024 * 1024; ++i)
            bytes += "Line " + QByteArray::number(i) + "\n";
        writeBytes(path("large.txt"), bytes);
        form->OpenTextFileDialog1->chooser = [this](TextFileDialog::Kind) {
            return std::optional(path("large.txt"));
        };
        QSignalSpy loaded(form.get(), &TForm1::textFileLoaded);
        form->LoadText1Click();
        // Waits for the first piece only: there is text in the area, but the signal for the
        // finished open must still be missing.
        QVERIFY(QTest::qWaitFor([&] { return !form->Memo1->document()->isEmpty(); }, 20000));
        QVERIFY(loaded.isEmpty());  // still filling

        save(path("copy.txt"));  // saved whole although not all of it is in the area yet
        QCOMPARE(readBytes(path("copy.txt")), QByteArray(bytes).replace("\n", "\r\n"));

        form->BitBtn3Click();  // Clear: stops the document entering and speaks the blank
        // Gives pieces still under way the time to arrive; one that did would fill the cleared
        // area again.
        QTest::qWait(100);
        QVERIFY(form->Memo1PlainText().isEmpty());
        QCOMPARE(voiceLog->take().filter("Speak(").last(), QString("1:Speak( ,1)"));
    }

    void clearingWhileAFileIsReadDropsIt_data() {
        QTest::addColumn<bool>("bySpeak");
        QTest::newRow("Clear") << false;
        QTest::newRow("Speak that clears the text area") << true;
    }
    // The text typed meanwhile shows that the area is really cleared, and the late file must not
    // appear in it afterwards.
    void clearingWhileAFileIsReadDropsIt() {
        QFETCH(bool, bySpeak);
        writeBytes(path("late.txt"), "arrives too late");
        form->OpenTextFileDialog1->chooser = [this](TextFileDialog::Kind) {
            return std::optional(path("late.txt"));
        };
        QSignalSpy loaded(form.get(), &TForm1::textFileLoaded);
        form->LoadText1Click();  // read on another thread; its result needs the loop
        // The busy cursor is set as soon as the open begins, and it must be gone once the open has
        // been dropped.
        QVERIFY(QApplication::overrideCursor());
        form->Memo1->setPlainText("typed meanwhile");
        if (bySpeak) {
            // With this box checked, Speak clears the text area itself, so it must drop the
            // pending file just as Clear does.
            form->CheckBox1->setChecked(true);
            form->BitBtn1Click();
        } else {
            form->BitBtn3Click();
        }
        // Makes sure the reading has ended before the wait below, so that an empty area cannot be
        // due to a slow disk.
        QVERIFY(BackgroundThreads::instance().waitForDone(std::chrono::seconds(10)));
        QTest::qWait(50);  // the read's result, had it been kept, arrives now
        QCOMPARE(form->Memo1PlainText(), QString());
        QVERIFY(!QApplication::overrideCursor());
        QCOMPARE(loaded.size(), 1);  // the open ended once, at the Clear
        QVERIFY(errors.isEmpty());
    }

    // Two saves go to one file without waiting in between. The later text must win, and the file
    // must be whole although the window is destroyed meanwhile.
    void savesInARowAndExitDuringASaveKeepTheFile() {
        QString large;
        for (int i = 0; large.size() < 8 * 1024 * 1024; ++i)
            large += "Line " + QString::number(i) + "\n";
        form->Memo1->setPlainText("first");
        form->SaveTextFileDialog1->chooser = [this](TextFileDialog::Kind) {
            return std::optional(path("saved.txt"));
        };
        form->SaveText1Click();
        // Replaces the text right after the first click; the save already started must not keep
        // the area from being changed.
        form->Memo1->setPlainText(large);
        form->SaveText1Click();
        QVERIFY(form->Memo1->isEnabled() && !form->Memo1->isReadOnly());
        // The file is read on the next line, so destroying the window has to wait until the
        // writing is finished.
        form.reset();  // Exit while the last save is being written
        QCOMPARE(readBytes(path("saved.txt")), large.replace("\n", "\r\n").toUtf8());
        QVERIFY(errors.isEmpty());
    }

    // A file dropped on the text area opens as Open Text opens it; dropped text stays text.
    void aDroppedFileOpensAndDroppedTextIsText() {
        writeBytes(path("dropped.txt"), QByteArray("\xff\xfeo\0k\0", 6));  // UTF-16, marked
        // Plays the two events of a drop, entering and dropping, straight to the viewport, the
        // widget of a text area that receives them. The result tells whether the drop was
        // accepted.
        auto drop = [this](QMimeData* data) {
            QWidget* viewport = form->Memo1->viewport();
            const QPoint at = viewport->rect().center();
            QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(viewport, &enter);
            QDropEvent dropped(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(viewport, &dropped);
            return dropped.isAccepted();
        };
        QMimeData file;
        file.setUrls({QUrl::fromLocalFile(path("dropped.txt"))});
        file.setText(path("dropped.txt"));  // file managers offer the path as text too
        QSignalSpy loaded(form.get(), &TForm1::textFileLoaded);
        QVERIFY(drop(&file));
        QVERIFY(loaded.wait(5000));
        QCOMPARE(form->Memo1PlainText(), QString("ok"));
        // A dropped file leaves its encoding behind as an opened one does, so a later save would
        // keep UTF-16.
        QCOMPARE(form->Memo1Encoding, std::optional(TextEncoding::Utf16LE));

        QMimeData text;
        text.setText("typed elsewhere");
        drop(&text);
        QVERIFY(form->Memo1PlainText().contains("typed elsewhere"));
        // Still the one signal of the file: the dropped text did not start an open.
        QCOMPARE(loaded.size(), 1);
    }

    // A file that is no text is asked about before it replaces the text area, whichever way it
    // comes; No (the default) leaves everything as it was.
    void aFileThatIsNoTextIsOpenedOnlyWhenWanted_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("dropped");
        QTest::addColumn<bool>("yes");
        // The explicit length keeps the zero bytes: 8 of signature, 4 of chunk length, 4 of chunk
        // name and 4 of width make 20.
        const QByteArray png("\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0\0\x10", 20);
        // Has a UTF-8 mark but then FF bytes, which occur nowhere in UTF-8. There is no zero byte,
        // so the doubt has to come from the failed decoding.
        const QByteArray unreadable = QByteArray("\xEF\xBB\xBF") + QByteArray(64, '\xFF');
        QTest::newRow("Open Text, No") << png << false << false;
        QTest::newRow("Open Text, Yes") << png << false << true;
        QTest::newRow("dropped, No") << png << true << false;
        QTest::newRow("dropped, Yes") << png << true << true;
        QTest::newRow("undecodable, No") << unreadable << false << false;
    }
    void aFileThatIsNoTextIsOpenedOnlyWhenWanted() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, dropped);
        QFETCH(bool, yes);
        writeBytes(path("picture.png"), bytes);
        form->Memo1->setPlainText("keep me");
        // Set before the open, since the question comes up while the helper or the spy is waiting.
        answer = yes;
        QSignalSpy loaded(form.get(), &TForm1::textFileLoaded);
        if (dropped) {
            QMimeData file;
            file.setUrls({QUrl::fromLocalFile(path("picture.png"))});
            QWidget* viewport = form->Memo1->viewport();
            const QPoint at = viewport->rect().center();
            QDragEnterEvent enter(at, Qt::CopyAction, &file, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(viewport, &enter);
            QDropEvent drop(at, Qt::CopyAction, &file, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(viewport, &drop);
            QVERIFY(loaded.wait(5000));
        } else {
            open(path("picture.png"));
        }
        QCOMPARE(questions,
                 QStringList{"The file \"picture.png\" does not look like a text file. Open it "
                             "anyway?"});
        // Emptied after the check, because cleanup fails on a question left in the list.
        questions.clear();
        // The signal comes once whatever the answer, so a refused file also counts as an open that
        // has ended.
        QCOMPARE(loaded.size(), 1);
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(errors.isEmpty());
        if (yes) {
            // After a Yes the area shows what the codec makes of the bytes, however odd, so the
            // codec itself gives the expected text.
            QCOMPARE(form->Memo1PlainText(), TextFileCodec::decode(bytes).text);
            QVERIFY(form->Memo1Encoding.has_value());
        } else {
            QCOMPARE(form->Memo1PlainText(), QString("keep me"));
            // No file was opened before in this window, so after a No there must still be no
            // encoding.
            QVERIFY(!form->Memo1Encoding.has_value());
        }
    }

    void aFileOpenedWhileTheQuestionIsOpenTakesItsPlace() {
        // As a modal box would, the question runs the loop; meanwhile the file manager hands
        // over a text file, which is shown. A late Yes for the first must not replace it.
        writeBytes(path("picture.png"), QByteArray("\x89PNG\r\n\x1A\n\0\0\0", 11));
        writeBytes(path("later.txt"), "chosen later");
        // The inner open runs to its end before the question is answered. The later file is plain
        // text, so it raises no second question.
        setQuestionHook([this](const QString&, const QString& text) {
            questions << text;
            QSignalSpy loaded(form.get(), &TForm1::textFileLoaded);
            form->OpenTextFile(path("later.txt"));
            // QVERIFY contains a bare return, which a function returning bool does not allow. The
            // inner lambda returns nothing and gives it a place.
            [&] { QVERIFY(loaded.wait(5000)); }();
            return true;
        });
        form->OpenTextFile(path("picture.png"));
        QTRY_COMPARE(questions.size(), 1);
        questions.clear();
        // The cursor is restored when the first open has ended too, so the text is compared after
        // the late Yes was dealt with.
        QTRY_VERIFY(!QApplication::overrideCursor());
        QCOMPARE(form->Memo1PlainText(), QString("chosen later"));
    }

    // Shift+Enter puts a line separator, U+2028, inside the paragraph instead of starting a new
    // one. Both forms of the text must turn it into an ordinary line end.
    void shiftEnterIsALineBreak() {
        form->Memo1->setPlainText("one");
        form->Memo1->moveCursor(QTextCursor::End);
        QTest::keyClick(form->Memo1, Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClicks(form->Memo1, "two");
        QCOMPARE(form->Memo1PlainText(), QString("one\ntwo"));
        QCOMPARE(form->Memo1Text(), QString("one\r\ntwo"));
    }

    void theRealDialogOpensAFile() {
        writeBytes(path("chosen.txt"), "from the dialog");
        // Started before the click, because the dialog is modal and the click may not return until
        // it is closed. The timer then fires inside the dialog's own loop.
        QTimer::singleShot(200, [this] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            QVERIFY2(dialog, "no file dialog came up");
            // This is the object name of the input line in Qt's own file dialog; a dialog drawn by
            // the desktop would have no such child.
            auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
            QVERIFY(name);
            name->setText(path("chosen.txt"));
            QTest::keyClick(name, Qt::Key_Return);
        });
        QSignalSpy loaded(form.get(), &TForm1::textFileLoaded);
        form->LoadText1Click();
        QVERIFY(loaded.wait(10000));
        QCOMPARE(form->Memo1PlainText(), QString("from the dialog"));
    }
};

// The window's errors need ParlevoApplication, which passes them on to the message box, so the
// standard QTest main is not enough. The application is built before the test object and outlives
// it.
int main(int argc, char** argv) {
    ParlevoApplication application(argc, argv);
    TestDocuments test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_documents.moc"
