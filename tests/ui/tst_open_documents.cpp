// Documents in the real window: HTML and Markdown read to their text and Contents, a damaged
// document that changes nothing, chapters that follow edits, choosing a chapter (also while
// the text is read, with real espeak-ng into the sound server), a document that arrives in
// pieces, stopping a load, and the password questions.
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <condition_variable>
#include <mutex>

#include "app/ParlevoApplication.h"
#include "documents/DocumentErrors.h"
#include "documents/DocumentReader.h"
#include "platform/BackgroundThreads.h"
#include "platform/MessageBoxes.h"
#include "speech/ClassRegistry.h"
#include "speech/SpeechLib_TLB.h"
#include "support/TestSpeechRuntime.h"
#include "ui/SpeechHighlighter.h"
#include "ui/TextFileDialog.h"
#include "ui/Unit1.h"

namespace {

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray readBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

/// The Contents as shown: each item's title, indented by two spaces a level.
QStringList contentsShown(const QTreeWidget& tree) {
    QStringList shown;
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(&tree)); *it; ++it) {
        int depth = 0;
        for (QTreeWidgetItem* parent = (*it)->parent(); parent; parent = parent->parent()) ++depth;
        shown << QString(depth * 2, u' ') + (*it)->text(0);
    }
    return shown;
}

QString highlightedWord(const QPlainTextEdit& area) {
    const QList<QTextEdit::ExtraSelection> shown = area.extraSelections();
    return shown.isEmpty() ? QString() : shown.last().cursor.selectedText();
}

/// A reader for the window's seam that hands over its pieces when the test says, and sees
/// whether it was asked to stop.
struct SteppedReader {
    std::mutex mutex;
    std::condition_variable_any released;
    QList<DocumentPiece> pieces;  // the first goes at once, each further one on release()
    int releases = 0;
    bool stopSeen = false;

    void release() {
        std::lock_guard lock(mutex);
        ++releases;
        released.notify_all();
    }

    bool sawStop() {
        std::lock_guard lock(mutex);
        return stopSeen;
    }

    DocumentReadResult read(const DocumentReadRequest& request) {
        DocumentReadResult result;
        result.format = DocumentFormat::Markdown;
        std::unique_lock lock(mutex);
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            if (i > 0 && !released.wait(lock, request.stop, [&] { return releases >= i; })) {
                stopSeen = true;
                result.outcome = DocumentReadOutcome::Cancelled;
                return result;
            }
            request.deliver(pieces[i]);
        }
        return result;
    }
};

const QByteArray guideMarkdown =
    "# Getting started\n\nFirst words here.\n\n## Installing\n\nRun the installer now.\n\n"
    "# Reading aloud\n\nPress Speak to hear it.\n";
const QString guideText =
    "Getting started\n\nFirst words here.\n\nInstalling\n\nRun the installer now.\n\n"
    "Reading aloud\n\nPress Speak to hear it.";

}  // namespace

class TestOpenDocuments : public QObject {
    Q_OBJECT
    QTemporaryDir folder;  // the files, and the window's phrase file
    const QString startFolder = QDir::currentPath();
    QStringList errors;
    std::unique_ptr<TForm1> form;

    QString path(const QString& name) const { return folder.filePath(name); }

    /// Opens a file as if chosen in the dialog and waits until it is shown (or refused).
    void open(const QString& file) {
        form->OpenTextFileDialog1->chooser = [file](TextFileDialog::Kind) {
            return std::optional(file);
        };
        QSignalSpy loaded(form.get(), &TForm1::textFileLoaded);
        form->LoadText1Click();
        QVERIFY(loaded.wait(20000));
    }

    QStringList chapterTitles() const {
        QStringList titles;
        for (const DocumentChapter& chapter : form->Memo1Chapters()) titles << chapter.title;
        return titles;
    }

    /// The chapters' positions are those of their titles in Memo1's text.
    void checkChapterPositions() {
        const QString text = form->Memo1PlainText();
        for (const DocumentChapter& chapter : form->Memo1Chapters())
            QCOMPARE(text.mid(chapter.position, chapter.title.size()), chapter.title);
    }

private slots:
    void initTestCase() {
        QVERIFY(QDir::setCurrent(folder.path()));
        registerEspeakVoiceClass(testSpeechRuntime());
        testSpeechRuntime().warmUp();
    }
    void cleanupTestCase() {
        ClassRegistry::instance().unregisterClass(CLASS_SpVoice);
        QDir::setCurrent(startFolder);
    }
    void init() {
        errors.clear();
        setMessageBoxHook(
            [this](MessageKind, const QString&, const QString& text) { errors << text; });
        form = std::make_unique<TForm1>();
    }
    void cleanup() {
        form.reset();
        setMessageBoxHook({});
        setPasswordHook({});
    }

    void opensMarkupWithItsContents_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("contents");
        QTest::newRow("HTML") << "page.html"
                              << QByteArray(
                                     "<!doctype html><html><head><title>A page</title>"
                                     "<meta charset=\"utf-8\"></head><body>"
                                     "<h1>Caf\xC3\xA9 menu</h1><p>Coffee and <b>tea</b>.</p>"
                                     "<h2>Prices</h2><p>Two euros.</p></body></html>")
                              << QString("Café menu\n\nCoffee and tea.\n\nPrices\n\nTwo euros.")
                              << QStringList{"Café menu", "  Prices"};
        QTest::newRow("Markdown") << "guide.md" << guideMarkdown << guideText
                                  << QStringList{"Getting started", "  Installing",
                                                 "Reading aloud"};
        QTest::newRow("plain text has none")
            << "notes.txt" << QByteArray("# Not a heading\nin a text file")
            << "# Not a heading\nin a text file" << QStringList{};
    }
    void opensMarkupWithItsContents() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QFETCH(QStringList, contents);
        writeBytes(path(name), bytes);
        open(path(name));
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
        QCOMPARE(form->Memo1PlainText(), text);
        QCOMPARE(contentsShown(*form->TreeView1), contents);
        QCOMPARE(form->Panel15->isVisibleTo(form.get()), !contents.isEmpty());
        checkChapterPositions();
        QCOMPARE(form->windowTitle(), name + " – Parlevo Text Reader");

        // Saved as plain text, beside the document under its name with .txt; a document that
        // was not plain text keeps every letter in UTF-8 with its mark.
        form->SaveTextFileDialog1->chooser = [this](TextFileDialog::Kind) {
            return std::optional(form->SaveTextFileDialog1->FileName);
        };
        QSignalSpy saved(form.get(), &TForm1::textFileSaved);
        form->SaveText1Click();
        QVERIFY(saved.wait(10000));
        const QString savedAs = path(QFileInfo(name).completeBaseName() + ".txt");
        QCOMPARE(form->SaveTextFileDialog1->FileName, savedAs);
        const QByteArray expected = QString(text).replace("\n", "\r\n").toUtf8();
        // A plain text file is saved over itself, in its own encoding.
        const bool plainText = name.endsWith(".txt");
        QCOMPARE(readBytes(savedAs), plainText ? expected : QByteArray("\xEF\xBB\xBF") + expected);
        if (!plainText) QCOMPARE(readBytes(path(name)), bytes);
    }

    void aDamagedDocumentChangesNothing() {
        writeBytes(path("guide.md"), guideMarkdown);
        open(path("guide.md"));
        const QString title = form->windowTitle();
        // Cut off after its header, as a download that broke off.
        writeBytes(path("broken.pdf"), "%PDF-1.7\n1 0 obj\n<< /Type /Cat");
        open(path("broken.pdf"));
        QCOMPARE(errors.size(), 1);
        const QString damaged = DocumentErrors::damaged(path("broken.pdf"), "").Message;
        QVERIFY2(errors.first().startsWith(damaged), qPrintable(errors.first()));
        QCOMPARE(form->Memo1PlainText(), guideText);
        QCOMPARE(form->windowTitle(), title);
        QCOMPARE(chapterTitles(), (QStringList{"Getting started", "Installing", "Reading aloud"}));
        QVERIFY(form->Panel15->isVisibleTo(form.get()));
        QVERIFY(!QApplication::overrideCursor());

        // Saving into the document it was read from is refused, and the document is kept.
        form->SaveTextFileDialog1->chooser = [this](TextFileDialog::Kind) {
            return std::optional(path("guide.md"));
        };
        form->SaveText1->trigger();
        QCOMPARE(errors.size(), 2);
        QVERIFY2(
            errors.last().startsWith(QString("Cannot create file \"%1\"").arg(path("guide.md"))),
            qPrintable(errors.last()));
        QCOMPARE(readBytes(path("guide.md")), guideMarkdown);
    }

    void chaptersFollowEditsAndGoWithTheText() {
        writeBytes(path("guide.md"), guideMarkdown);
        open(path("guide.md"));
        QTextCursor start(form->Memo1->document());
        start.insertText("Preface.\n");
        QCOMPARE(form->Memo1Chapters().size(), 3);
        QCOMPARE(form->Memo1Chapters().first().position, 9);
        checkChapterPositions();

        // Typing over everything ends the document: no chapters, no document name.
        form->Memo1->selectAll();
        QTest::keyClicks(form->Memo1, "x");
        QCOMPARE(form->Memo1PlainText(), QString("x"));
        QVERIFY(form->Memo1Chapters().isEmpty());
        QCOMPARE(form->TreeView1->topLevelItemCount(), 0);
        QVERIFY(!form->Panel15->isVisibleTo(form.get()));
        QCOMPARE(form->windowTitle(), QString("Parlevo Text Reader"));

        open(path("guide.md"));
        form->BitBtn3Click();  // Clear
        QVERIFY(form->Memo1Chapters().isEmpty());
        QVERIFY(!form->Panel15->isVisibleTo(form.get()));
        QCOMPARE(form->windowTitle(), QString("Parlevo Text Reader"));
    }

    void choosingAChapterMovesTheCursor() {
        writeBytes(path("guide.md"), guideMarkdown);
        open(path("guide.md"));
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        // By keyboard: Alt and the label's letter, an arrow, Enter.
        QTest::keyClick(form.get(), Qt::Key_N, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), form->TreeView1);
        form->TreeView1->setCurrentItem(form->TreeView1->topLevelItem(0));
        QTest::keyClick(form->TreeView1, Qt::Key_Down);
        QTest::keyClick(form->TreeView1, Qt::Key_Return);
        QCOMPARE(form->Memo1->textCursor().position(), int(guideText.indexOf("Installing")));
        // By mouse.
        QTreeWidgetItem* last = form->TreeView1->topLevelItem(1);
        QTest::mouseClick(form->TreeView1->viewport(), Qt::LeftButton, {},
                          form->TreeView1->visualItemRect(last).center());
        QCOMPARE(form->Memo1->textCursor().position(), int(guideText.indexOf("Reading aloud")));
        QVERIFY(!form->Highlighter->isActive());  // nothing is read: the cursor only moves
    }

    void choosingAChapterWhileReadingJumpsThere() {
        QByteArray markdown = "# Alpha\n\n";
        for (int i = 0; i < 40; ++i) markdown += "The first part goes on and on. ";
        markdown += "\n\n# Omega\n\nThe last part.\n";
        writeBytes(path("long.md"), markdown);
        open(path("long.md"));
        form->BitBtn1Click();
        QTRY_VERIFY_WITH_TIMEOUT(!highlightedWord(*form->Memo1).isEmpty(), 10000);
        form->TreeView1Click(form->TreeView1->topLevelItem(1));
        QTRY_COMPARE_WITH_TIMEOUT(highlightedWord(*form->Memo1), QString("Omega"), 10000);
        QVERIFY(errors.isEmpty());
    }

    // A document read in pieces shows its beginning at once, read-only until the rest is in;
    // reading aloud goes on into what arrives after it started.
    void aDocumentArrivingInPiecesIsReadOn() {
        SteppedReader reader;
        // Should a check fail while the reader waits, the window's end stops it, and its thread
        // is done with it before it goes.
        const auto readerDone = qScopeGuard([this] {
            form.reset();
            BackgroundThreads::instance().waitForDone(std::chrono::seconds(30));
        });
        reader.pieces = {{"Arrived first.", {{"Arrived first.", 0, 1}}},
                         {"\n\nArrived later.", {{"Arrived later.", 16, 1}}}};
        form->ReadDocument = [&reader](const DocumentReadRequest& request) {
            return reader.read(request);
        };
        writeBytes(path("book.md"), "placeholder");
        QSignalSpy loaded(form.get(), &TForm1::textFileLoaded);
        form->OpenTextFile(path("book.md"));
        QTRY_COMPARE(form->Memo1PlainText(), QString("Arrived first."));
        QVERIFY(form->Memo1->isReadOnly());
        QVERIFY(loaded.isEmpty());
        QCOMPARE(chapterTitles(), QStringList{"Arrived first."});

        QStringList heard;
        const TSpVoiceWord highlight = form->SpVoice1->OnWord;
        form->SpVoice1->OnWord = [&](TSpVoice* voice, int32_t stream, QVariant position, int32_t at,
                                     int32_t length) {
            highlight(voice, stream, position, at, length);
            heard << highlightedWord(*form->Memo1);
        };
        form->BitBtn1Click();
        QTRY_VERIFY_WITH_TIMEOUT(!heard.isEmpty(), 10000);
        reader.release();  // arrives while the first piece is read
        QVERIFY(loaded.wait(10000));
        QVERIFY(!form->Memo1->isReadOnly());
        QCOMPARE(form->Memo1PlainText(), QString("Arrived first.\n\nArrived later."));
        QCOMPARE(chapterTitles(), (QStringList{"Arrived first.", "Arrived later."}));
        checkChapterPositions();
        QTRY_VERIFY_WITH_TIMEOUT(heard.contains("later"), 15000);
        QCOMPARE(heard, (QStringList{"Arrived", "first", "Arrived", "later"}));
        QVERIFY(errors.isEmpty());
    }

    void aLoadUnderWayStops_data() {
        QTest::addColumn<bool>("firstShown");
        QTest::addColumn<bool>("byAnotherOpen");
        QTest::newRow("Clear while reading") << false << false;
        QTest::newRow("Clear while arriving") << true << false;
        QTest::newRow("another Open while reading") << false << true;
    }
    void aLoadUnderWayStops() {
        QFETCH(bool, firstShown);
        QFETCH(bool, byAnotherOpen);
        SteppedReader reader;
        // Should a check fail while the reader waits, the window's end stops it, and its thread
        // is done with it before it goes.
        const auto readerDone = qScopeGuard([this] {
            form.reset();
            BackgroundThreads::instance().waitForDone(std::chrono::seconds(30));
        });
        // Nothing before the first release, when the first piece is not to be shown.
        reader.pieces = {{firstShown ? "Shown." : "", {}}, {"Never shown.", {}}};
        if (!firstShown) reader.pieces.prepend({});
        form->ReadDocument = [&reader](const DocumentReadRequest& request) {
            return reader.read(request);
        };
        writeBytes(path("book.md"), "placeholder");
        writeBytes(path("other.txt"), "The other file.");
        form->Memo1->setPlainText("Typed.");
        QSignalSpy loaded(form.get(), &TForm1::textFileLoaded);
        form->OpenTextFile(path("book.md"));
        if (firstShown) QTRY_COMPARE(form->Memo1PlainText(), QString("Shown."));
        form->ReadDocument = DocumentReader::read;
        if (byAnotherOpen)
            form->OpenTextFile(path("other.txt"));
        else
            form->BitBtn3Click();
        QTRY_VERIFY(reader.sawStop());
        reader.release();
        reader.release();
        QVERIFY(BackgroundThreads::instance().waitForDone(std::chrono::seconds(10)));
        QTRY_VERIFY(!QApplication::overrideCursor());
        QCOMPARE(form->Memo1PlainText(), byAnotherOpen ? QString("The other file.") : QString());
        QCOMPARE(loaded.size(), 1);
        QVERIFY(!form->Memo1->isReadOnly());
        QVERIFY(errors.isEmpty());
    }

    // A PDF locked with a password ("secret") is opened once the password given is right.
    void aPasswordIsAskedUntilRightOrCancelled_data() {
        QTest::addColumn<QStringList>("answers");  // "" cancels
        QTest::addColumn<QStringList>("asked");
        QTest::addColumn<bool>("opened");
        const QString needed =
            "\"locked.pdf\" is protected by a password. Enter the password to "
            "open it:";
        QTest::newRow("right at once") << QStringList{"secret"} << QStringList{needed} << true;
        QTest::newRow("wrong, then right")
            << QStringList{"guess", "secret"}
            << QStringList{needed, "The password for \"locked.pdf\" is wrong. Enter it again:"}
            << true;
        QTest::newRow("cancelled") << QStringList{""} << QStringList{needed} << false;
    }
    void aPasswordIsAskedUntilRightOrCancelled() {
        QFETCH(QStringList, answers);
        QFETCH(QStringList, asked);
        QFETCH(bool, opened);
        QStringList questions;
        setPasswordHook([&](const QString&, const QString& text) -> std::optional<QString> {
            questions << text;
            const QString answer = answers.value(questions.size() - 1);
            return answer.isEmpty() ? std::nullopt : std::optional(answer);
        });
        QFile::remove(path("locked.pdf"));
        QVERIFY(QFile::copy(QStringLiteral(PARLEVO_TEST_DATA "/documents/encrypted.pdf"),
                            path("locked.pdf")));
        form->Memo1->setPlainText("Kept.");
        const QString title = form->windowTitle();
        QSignalSpy loaded(form.get(), &TForm1::textFileLoaded);
        form->OpenTextFile(path("locked.pdf"));
        QVERIFY(loaded.wait(10000));
        QCOMPARE(questions, asked);
        if (opened) {
            QVERIFY(form->Memo1PlainText().startsWith("First Chapter\n\nGrüße aus Köln"));
            QCOMPARE(form->Memo1Chapters().size(), 2);
        } else {
            QCOMPARE(form->Memo1PlainText(), QString("Kept."));
        }
        QCOMPARE(form->windowTitle() == title, !opened);
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(errors.isEmpty());
    }
};

int main(int argc, char** argv) {
    ParlevoApplication application(argc, argv);
    TestOpenDocuments test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_open_documents.moc"
