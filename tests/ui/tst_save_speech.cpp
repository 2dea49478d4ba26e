// Save Speech As from the window: the selection when there is one, the whole text otherwise,
// with the sliders' rate and volume, what was saved shown with its folder, and nothing to say
// said so; a document with chapters saved as one file per chapter.
#include <sndfile.h>

#include <QDesktopServices>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>
#include <cmath>

#include "app/ParlevoApplication.h"
#include "app/Translations.h"
#include "engine/SpeechRuntime.h"
#include "export/SpeechExport.h"
#include "platform/MessageBoxes.h"
#include "support/FileDialogCatcher.h"
#include "support/TestSpeechRuntime.h"
#include "ui/ChapterFiles.h"
#include "ui/IconGroupBox.h"
#include "ui/Unit1.h"

// Drives a real TForm1 with a SpeechExport on the test runtime, then reads back the files it wrote
// through libsndfile and compares them with the labels, buttons and messages of the window. Saving
// runs on the event loop, so a test spies on speechSaved, starts the save and waits for the signal
// before it opens a file. Dialogs are answered by a FileDialogCatcher, and questions and messages
// by process-wide hooks, which must be in place before the command that raises them. The tests
// share one temporary folder, so they use different file names or subfolders, and one list of
// messages. The hook behind that list and the current directory are set in initTestCase and put
// back in cleanupTestCase.
Q_DECLARE_METATYPE(DocumentChapter)

namespace {

/// Seconds of audio in a file, or -1 when it cannot be read.
double secondsIn(const QString& path) {
    // libsndfile requires the format field to be zero when a file is opened for reading, hence the
    // braces.
    SF_INFO info{};
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    // A negative length fails lower bounds such as "> 0.3", so an unreadable file fails such a
    // check as a file that is too short would.
    if (!file) return -1;
    // The header was copied into info by sf_open, so the handle can be closed before the length is
    // worked out.
    sf_close(file);
    return info.samplerate > 0 ? double(info.frames) / info.samplerate : -1;
}

/// A tag of a file, as libsndfile reads it.
QString tagOf(const QString& path, int tag) {
    SF_INFO info{};
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!file) return QStringLiteral("(unreadable)");
    // The string belongs to the open handle, so it is copied into a QString before sf_close. A tag
    // the file lacks gives null here and an empty text to the caller.
    const char* value = sf_get_string(file, tag);
    const QString text = value ? QString::fromUtf8(value) : QString();
    sf_close(file);
    return text;
}

/// A text before its first chapter, then three chapters, each under its heading.
const QString bookText = QStringLiteral(
    "A few words before it all.\n"
    "The First Chapter\nIt begins here, and it goes on for a sentence or two.\n"
    "Second Chapter\nThe middle.\n"
    "The End?\nThat is all.");

// Positions are found by searching, so they follow edits of bookText: the opening line is 27
// characters with its line break, which puts the first chapter at 27. The search takes the first
// match, so a title must not occur in the text before its own heading.
QList<DocumentChapter> bookChapters() {
    QList<DocumentChapter> chapters;
    for (const QString& title : {QStringLiteral("The First Chapter"),
                                 QStringLiteral("Second Chapter"), QStringLiteral("The End?")})
        chapters.append({title, bookText.indexOf(title), 1});
    return chapters;
}

}  // namespace

// Stands in for the desktop's file manager.
class FolderRecorder : public QObject {
    Q_OBJECT
public:
    // A list rather than one URL, so that a folder opened twice would show up in the comparison.
    QList<QUrl> opened;
public slots:
    // QDesktopServices calls this by its name, "open", so it has to remain a slot that takes a
    // QUrl.
    void open(const QUrl& url) { opened.append(url); }
};

class TestSaveSpeech : public QObject {
    Q_OBJECT
    QTemporaryDir folder;
    // Read while the object is constructed, before initTestCase moves the process into the
    // temporary folder.
    const QString startFolder = QDir::currentPath();
    // Texts pile up over the whole run. A test that expects a message clears the list first; one
    // that expects none relies on the tests before it having left none, or clears it too.
    QStringList messages;

    /// Saves as the command does once the file is chosen, and waits for the outcome.
    void saveAs(TForm1& form, const QString& name) {
        // The spy exists before the save starts, so a signal sent from inside SaveSpeechTo is
        // counted too.
        QSignalSpy saved(&form, &TForm1::speechSaved);
        // The format is taken from the ending of the name, so callers must pass one, as in
        // "selection.ogg".
        form.SaveSpeechTo(folder.filePath(name), AudioFileFormat::forFileName(name).value());
        // A widget is visible only within a shown window, so the form must be shown before this
        // helper is used, unless the save is over by the time the call returns.
        QVERIFY(form.ProgressBar1->isVisible() || saved.size() > 0);
        // The count is looked at first because wait() needs a further signal: after a save that
        // had already ended it would sit out its 30 seconds and fail.
        QVERIFY(saved.size() > 0 || saved.wait(30000));
    }

private slots:
    void initTestCase() {
        // Anything written by a relative path during the run lands in the temporary folder and
        // goes away with it.
        QVERIFY(QDir::setCurrent(folder.path()));
        // The hook holds this object, so cleanupTestCase has to take it out before the object is
        // destroyed.
        setMessageBoxHook(
            [this](MessageKind, const QString&, const QString& text) { messages << text; });
    }
    void cleanupTestCase() {
        setMessageBoxHook({});
        // The folder is left before QTemporaryDir deletes it, since Windows does not remove a
        // directory that is some process's current one.
        QDir::setCurrent(startFolder);
    }

    void theSelectionOrTheWholeTextIsSaved() {
        TForm1 form;
        form.setSpeechExport(new SpeechExport(testSpeechRuntime().voiceMaker(), &form));
        form.show();
        QVERIFY(form.GroupBox5->isVisible());
        QVERIFY(form.BitBtn12->isEnabled());
        form.Memo1->setPlainText(
            QStringLiteral("The whole text is rather longer than its first few words.\nIt "
                           "goes on over a second line, too."));
        // Nothing is selected yet, so this save covers both lines.
        saveAs(form, "whole.wav");
        QTextCursor cursor = form.Memo1->textCursor();
        cursor.setPosition(0);
        // KeepAnchor leaves the anchor at 0 while the position moves to 9; without it both would
        // move and nothing would be selected.
        cursor.setPosition(9, QTextCursor::KeepAnchor);  // "The whole"
        // textCursor() returned a copy, so the selection takes effect only once it is set back.
        form.Memo1->setTextCursor(cursor);
        saveAs(form, "selection.ogg");
        const double whole = secondsIn(folder.filePath("whole.wav"));
        const double selection = secondsIn(folder.filePath("selection.ogg"));
        // The selection is 9 of 93 characters, about a tenth, so a quarter of the whole length
        // leaves room for pauses and differences in speed.
        QVERIFY2(whole > 3 && selection > 0.3 && selection < whole / 4,
                 qPrintable(QString("%1 s, %2 s").arg(whole).arg(selection)));
        QVERIFY(messages.isEmpty());
        QVERIFY(!form.ProgressBar1->isVisible());
        QVERIFY(form.BitBtn12->isEnabled());
    }

    // Through the real dialog, as a person saves: every audio file is offered first, the
    // length runs with its label, and the group then says what was saved and opens its folder.
    void aSaveSaysWhatWasSavedAndOpensItsFolder() {
        TForm1 form;
        form.setSpeechExport(new SpeechExport(testSpeechRuntime().voiceMaker(), &form));
        form.show();
        form.Memo1->setPlainText(QStringLiteral("Saved and shown."));
        QStringList filters;
        QString chosenFilter;
        // This runs while the dialog is open inside trigger(), so the catcher is made first, and
        // what it stores can be compared once trigger() has returned.
        FileDialogCatcher catcher([&](QFileDialog& dialog) {
            filters = dialog.nameFilters();
            chosenFilter = dialog.selectedNameFilter();
            // The object name Qt's own file dialog gives its name field; a native dialog has no
            // such child.
            auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
            QVERIFY(name);
            name->setText(folder.filePath("talk"));  // no extension: the first filter's .wav
            QTest::keyClick(name, Qt::Key_Return);
        });
        QSignalSpy saved(&form, &TForm1::speechSaved);
        form.SaveSpeechAs1->trigger();
        QCOMPARE(catcher.caught, 1);
        const QString every = "All supported audio (*.wav *.flac *.ogg *.oga *.opus *.mp3)";
        QCOMPARE(filters.value(0), every);
        QCOMPARE(filters.size(), 6);
        QCOMPARE(chosenFilter, every);
        // Looked at before the test lets the event loop run again, so the save is still under way
        // and its length still at the start.
        QVERIFY(form.ProgressBar1->isVisible());
        QCOMPARE(form.Label9->text(), QString("Length: 0:00"));
        QVERIFY(!form.Label11->isVisible());

        QVERIFY(saved.wait(30000));
        QVERIFY(messages.isEmpty());
        const double seconds = secondsIn(folder.filePath("talk.wav"));
        QVERIFY2(seconds > 0.5 && seconds < 10, qPrintable(QString::number(seconds)));
        // The length is rounded to whole seconds and padded to two digits: 1.6 s is shown as
        // "(0:02)". The bound of 10 s above keeps the minutes at 0.
        QCOMPARE(form.Label11->text(),
                 QString("Saved \"talk.wav\" (0:%1)").arg(std::lround(seconds), 2, 10, QChar('0')));
        QVERIFY(form.Label11->isVisible());
        QVERIFY(form.BitBtn14->isVisible());
        QVERIFY(!form.Label9->isVisible());

        FolderRecorder fileManager;
        QDesktopServices::setUrlHandler("file", &fileManager, "open");
        QTest::mouseClick(form.BitBtn14, Qt::LeftButton);
        // The handler is taken out before the comparison, because a failed QCOMPARE returns at
        // once and would leave Qt holding a pointer to a destroyed recorder.
        QDesktopServices::unsetUrlHandler("file");
        QCOMPARE(fileManager.opened, QList<QUrl>{QUrl::fromLocalFile(folder.path())});
    }

    // A long name is shortened in its middle, and the column keeps its width.
    void aLongNameKeepsTheColumnsWidth() {
        TForm1 form;
        form.setSpeechExport(new SpeechExport(testSpeechRuntime().voiceMaker(), &form));
        form.show();
        // The width is measured once the window is on screen, when its layout has been applied.
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const int width = form.Panel1->width();
        form.Memo1->setPlainText(QStringLiteral("Short."));
        // 208 characters in all: far too wide for the column, yet under the 255 that common file
        // systems allow for a name.
        const QString name = QString(200, u'n') + QStringLiteral("-end.wav");
        saveAs(form, name);
        QVERIFY(QFile::exists(folder.filePath(name)));
        const QString shown = form.Label11->text();
        // The start of the name and its extension both survive around the ellipsis, U+2026. The
        // text is matched up to "(0:0", so the exact number of seconds does not matter.
        QVERIFY2(shown.startsWith("Saved \"nnn") && shown.contains(QChar(0x2026)) &&
                     shown.contains(".wav\" (0:0"),
                 qPrintable(shown));
        // The full path stays within reach in the tool tip.
        QCOMPARE(form.Label11->toolTip(), folder.filePath(name));
        QCOMPARE(form.Panel1->width(), width);
    }

    // What was saved, and Open Folder, are whole in the group, in English and in German.
    void theSavedLineFitsItsGroup_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("shown");
        // The expected text stops after "(0:0", so any length under ten seconds fits, whatever the
        // voice makes of "Short.".
        QTest::newRow("English") << "en"
                                 << "Saved \"a-recording.wav\" (0:0";
        QTest::newRow("German") << "de"
                                << "„a-recording.wav“ gespeichert (0:0";
    }
    void theSavedLineFitsItsGroup() {
        QFETCH(QString, language);
        QFETCH(QString, shown);
        // Installed before the form is built, so that its texts are translated from the start.
        installTranslations(*qApp, {language});
        TForm1 form;
        form.setSpeechExport(new SpeechExport(testSpeechRuntime().voiceMaker(), &form));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.Memo1->setPlainText(QStringLiteral("Short."));
        saveAs(form, "a-recording.wav");
        // A QTranslator leaves the application when it is destroyed. This is done before the
        // checks, since a failing one returns at once and would leave German in force for the
        // tests that follow.
        qDeleteAll(qApp->findChildren<QTranslator*>(Qt::FindDirectChildrenOnly));
        QVERIFY2(form.Label11->text().startsWith(shown), qPrintable(form.Label11->text()));
        // The height the text needs at the label's present width, wrapped lines included, must not
        // exceed the height it was given.
        QVERIFY(form.Label11->heightForWidth(form.Label11->width()) <= form.Label11->height());
        for (QWidget* control :
             {static_cast<QWidget*>(form.Label11), static_cast<QWidget*>(form.BitBtn14),
              static_cast<QWidget*>(form.BitBtn12)}) {
            // A control may sit in a nested container, so its corner is mapped to the group's
            // coordinates before the two rectangles are compared.
            const QRect inGroup(control->mapTo(form.GroupBox5, QPoint()), control->size());
            QVERIFY2(form.GroupBox5->contentsRect().contains(inGroup),
                     qPrintable(control->objectName()));
            // Lying inside the group is not enough: a control squeezed below its minimum hint
            // would have its text cut off.
            QVERIFY2(control->width() >= control->minimumSizeHint().width(),
                     qPrintable(control->objectName()));
        }
    }

    // File names of a set: numbered, safe on any file system, within a name's length.
    void chapterFileNames_data() {
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("plain") << 1 << 3 << "First Chapter"
                               << "01 First Chapter.mp3";
        // The number is as wide as the count needs, with two digits at least: 120 files give
        // "007", while 3 or 12 files give two digits. The names then sort in chapter order.
        QTest::newRow("a hundred or more") << 7 << 120 << "Seven"
                                           << "007 Seven.mp3";
        // The NUL is added as a QChar, as a string literal would end there. Each unsafe character
        // turns into a space and runs of spaces into one, so ":" and the tab after it leave a
        // single space between C and D.
        QTest::newRow("slash, NUL, colon, tab") << 2 << 12 << QString("A/B") + QChar(0) + "C:\tD  E"
                                                << "02 A B C D E.mp3";
        QTest::newRow("leading dots and trailing dots") << 3 << 9 << " ..Hidden.. "
                                                        << "03 Hidden.mp3";
        // A title with nothing usable in it falls back to "Chapter" and its number, here without
        // leading zeros.
        QTest::newRow("nothing left") << 4 << 9 << "..."
                                      << "04 Chapter 4.mp3";
        QTest::newRow("empty") << 5 << 9 << ""
                               << "05 Chapter 5.mp3";
        // The title is cut to 100 characters, which are 200 bytes in UTF-8; with "01 " and ".mp3"
        // the name takes 207 bytes, under the usual limit of 255.
        QTest::newRow("long, two bytes each")
            << 1 << 2 << QString(300, QChar(0xe9)) << "01 " + QString(100, QChar(0xe9)) + ".mp3";
        // Each face is two UTF-16 units and four UTF-8 bytes, so 60 of them make 120 units and 240
        // bytes. The first 100 units are 50 whole faces, again 200 bytes, and no surrogate pair is
        // cut in half.
        QString faces;
        for (int i = 0; i < 60; ++i) faces += QString::fromUcs4(U"\U0001F600", 1);
        QTest::newRow("long, a pair never split")
            << 1 << 2 << faces << "01 " + faces.left(100) + ".mp3";
    }
    void chapterFileNames() {
        QFETCH(int, number);
        QFETCH(int, count);
        QFETCH(QString, title);
        QFETCH(QString, fileName);
        QCOMPARE(ChapterFiles::fileName(number, count, title, "mp3"), fileName);
    }

    // Where a document is split: at the highest level that has two chapters or more.
    void chapterSplitPoints_data() {
        QTest::addColumn<QList<DocumentChapter>>("chapters");
        QTest::addColumn<QList<qsizetype>>("positions");
        // Level 1 occurs once, so level 2 decides. The book's own heading, being above that level,
        // still starts a part at 0, while "a.1" at level 3 stays inside A: 0, 10 and 30.
        QTest::newRow("a title over its chapters")
            << QList<DocumentChapter>{{"Book", 0, 1}, {"A", 10, 2}, {"a.1", 20, 3}, {"B", 30, 2}}
            << QList<qsizetype>{0, 10, 30};
        // Two chapters at level 1 are enough, so "a.1" below them does not split A.
        QTest::newRow("top level")
            << QList<DocumentChapter>{{"A", 0, 1}, {"a.1", 10, 2}, {"B", 20, 1}}
            << QList<qsizetype>{0, 20};
        // The result is in order of position, and the two headings at 5 give one part, as a second
        // would leave an empty one.
        QTest::newRow("unsorted, two at one place")
            << QList<DocumentChapter>{{"B", 20, 1}, {"A", 5, 1}, {"a", 5, 2}}
            << QList<qsizetype>{5, 20};
    }
    void chapterSplitPoints() {
        QFETCH(QList<DocumentChapter>, chapters);
        QFETCH(QList<qsizetype>, positions);
        QList<qsizetype> got;
        for (const DocumentChapter& chapter : ChapterFiles::splitPoints(chapters))
            got.append(chapter.position);
        QCOMPARE(got, positions);
    }

    // Asked first; then the save dialog gives the folder, the format and the album. The text
    // before the first chapter is in the first file; progress and the outcome speak of the set.
    void oneFilePerChapter() {
        TForm1 form;
        form.setSpeechExport(new SpeechExport(testSpeechRuntime().voiceMaker(), &form));
        form.show();
        form.Memo1->setPlainText(bookText);
        // The form is given a function rather than a list, so the chapters are asked for when they
        // are needed.
        form.SpeechChapters = bookChapters;
        messages.clear();
        QStringList asked;
        // The answer is an index into the choices: 0 is "One File", 1 is "One File per Chapter",
        // and -1 stands for Cancel. The hook refers to locals of this test, so it is removed right
        // after the command, before a check can return.
        setChoiceHook([&](const QString& text, const QStringList& choices) {
            asked << text << choices;
            return 1;
        });
        const QString into = folder.filePath("book");
        QVERIFY(QDir().mkpath(into));
        FileDialogCatcher catcher([&](QFileDialog& dialog) {
            auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
            QVERIFY(name);
            // No file of this name is written. Its folder receives the set, ".mp3" sets the format
            // and "My Book" becomes the album.
            name->setText(into + "/My Book.mp3");
            QTest::keyClick(name, Qt::Key_Return);
        });
        QSignalSpy saved(&form, &TForm1::speechSaved);
        form.SaveSpeechAs1->trigger();
        setChoiceHook({});
        // One question adds three entries, its text and two choices, so a question asked twice
        // would fail here as well.
        QCOMPARE(asked,
                 QStringList({"This document has 3 chapters. Save its speech as one file, or "
                              "as one file per chapter, each named after its chapter?",
                              "One File", "One File per Chapter"}));
        QCOMPARE(catcher.caught, 1);
        QVERIFY(form.Label9->text().startsWith("Chapter 1 of 3, length: "));
        QVERIFY(saved.wait(30000));
        QVERIFY2(messages.isEmpty(), qPrintable(messages.join('\n')));
        const QStringList names{"01 The First Chapter.mp3", "02 Second Chapter.mp3",
                                "03 The End.mp3"};
        // Hidden files are listed too, so neither a leftover temporary file nor a "My Book.mp3"
        // would go unnoticed.
        QCOMPARE(QDir(into).entryList(QDir::Files | QDir::Hidden), names);
        QCOMPARE(tagOf(into + "/01 The First Chapter.mp3", SF_STR_ALBUM), QString("My Book"));
        // The question mark is dropped from the file name but kept in the tag, which has no such
        // limits.
        QCOMPARE(tagOf(into + "/03 The End.mp3", SF_STR_TITLE), QString("The End?"));
        // The tag holds the plain number, without the zero that pads the file name.
        QCOMPARE(tagOf(into + "/03 The End.mp3", SF_STR_TRACKNUMBER), QString("3"));
        // The first file holds the words before its chapter too.
        QVERIFY(secondsIn(into + "/01 The First Chapter.mp3") >
                secondsIn(into + "/02 Second Chapter.mp3") + 1.5);
        QVERIFY2(form.Label11->text().startsWith("Saved chapters in \"book\": 3 files (0:"),
                 qPrintable(form.Label11->text()));
        QVERIFY(form.BitBtn14->isVisible());
    }

    // No question while a selection limits the export, and Cancel asks for nothing more.
    void theChapterQuestion_data() {
        // The columns are whether text is selected, what the choice hook answers, and how many
        // questions and file dialogs are expected. In the selection row the answer 1 is never
        // asked for: no question comes, and the dialog opens directly.
        QTest::addColumn<bool>("select");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("questions");
        QTest::addColumn<int>("dialogs");
        QTest::newRow("one file") << false << 0 << 1 << 1;
        QTest::newRow("cancel") << false << -1 << 1 << 0;
        QTest::newRow("a selection") << true << 1 << 0 << 1;
    }
    void theChapterQuestion() {
        QFETCH(bool, select);
        QFETCH(int, answer);
        QFETCH(int, questions);
        QFETCH(int, dialogs);
        TForm1 form;
        form.setSpeechExport(new SpeechExport(testSpeechRuntime().voiceMaker(), &form));
        form.Memo1->setPlainText(bookText);
        form.SpeechChapters = bookChapters;
        if (select) {
            QTextCursor cursor = form.Memo1->textCursor();
            cursor.setPosition(0);
            cursor.setPosition(5, QTextCursor::KeepAnchor);
            form.Memo1->setTextCursor(cursor);
        }
        int asked = 0;
        setChoiceHook([&](const QString&, const QStringList&) {
            ++asked;
            return answer;
        });
        // The dialog is turned down, so no row starts a save; the catcher still counts it.
        FileDialogCatcher catcher([](QFileDialog& dialog) { dialog.reject(); });
        form.SaveSpeechAs1->trigger();
        setChoiceHook({});
        QCOMPARE(asked, questions);
        QCOMPARE(catcher.caught, dialogs);
    }

    // Files of the set that exist already are asked about once; No leaves them as they were.
    void existingChapterFilesAreAskedAboutOnce() {
        TForm1 form;
        form.setSpeechExport(new SpeechExport(testSpeechRuntime().voiceMaker(), &form));
        form.Memo1->setPlainText(bookText);
        form.SpeechChapters = bookChapters;
        const QString into = folder.filePath("again");
        QVERIFY(QDir().mkpath(into));
        // Carries the very name the set gives its second chapter, so one of the three files is in
        // the way.
        QFile old(into + "/02 Second Chapter.wav");
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        QStringList questions;
        bool replace = false;
        // The hook reads replace by reference, so setting it to true further down changes the
        // answer for the second call.
        setQuestionHook([&](const QString&, const QString& text) {
            questions << text;
            return replace;
        });
        QSignalSpy saved(&form, &TForm1::speechSaved);
        form.SaveChaptersTo(into, AudioFileFormat::Wav);
        QCOMPARE(questions,
                 QStringList{QString("Files of these chapters already exist in \"%1\": 1 of 3. "
                                     "Replace them?")
                                 .arg(into)});
        QVERIFY(!form.ProgressBar1->isVisible());
        // After No, not even the two chapters without an existing file are written.
        QCOMPARE(QDir(into).entryList(QDir::Files), QStringList{"02 Second Chapter.wav"});
        replace = true;
        form.SaveChaptersTo(into, AudioFileFormat::Wav);
        QVERIFY(saved.wait(30000));
        setQuestionHook({});
        QCOMPARE(questions.size(), 2);
        QCOMPARE(QDir(into).entryList(QDir::Files).size(), 3);
        // The three bytes "old" cannot be read as audio and would give -1, so a real length proves
        // that the file was replaced.
        QVERIFY(secondsIn(into + "/02 Second Chapter.wav") > 0.3);
    }

    // Cancel in the middle of a set says how many files were saved, each whole.
    void cancellingASetSaysWhatIsKept() {
        TForm1 form;
        auto* exporter = new SpeechExport(testSpeechRuntime().voiceMaker(), &form);
        form.setSpeechExport(exporter);
        form.show();
        QString text;
        QList<DocumentChapter> chapters;
        for (int i = 1; i <= 3; ++i) {
            // The position is the text's size before the heading is added, so the chapter starts
            // at its heading; this must come before the next line.
            chapters.append({QString("Part %1").arg(i), text.size(), 1});
            text += QString("Part %1\n").arg(i);
            // Part 1 has one sentence and is soon finished, while the others have 60, so the
            // second is still being written when the stop arrives.
            for (int j = 0; j < (i == 1 ? 1 : 60); ++j)
                text += "A sentence that goes on for a while, so there is time to stop.\n";
        }
        form.Memo1->setPlainText(text);
        form.SpeechChapters = [chapters] { return chapters; };
        const QString into = folder.filePath("stopped");
        QVERIFY(QDir().mkpath(into));
        int writing = 0;
        // The exporter enters Writing for each file of the set, so the second time means that Part
        // 1 is done and Part 2 has begun. The click is delivered from within the signal, with no
        // timer that a fast machine could outrun.
        connect(exporter, &SpeechExport::stateChanged, &form, [&](SpeechExportState state) {
            if (state == SpeechExportState::Writing && ++writing == 2)
                QTest::mouseClick(form.BitBtn13, Qt::LeftButton);
        });
        QSignalSpy saved(&form, &TForm1::speechSaved);
        form.SaveChaptersTo(into, AudioFileFormat::Flac);
        QVERIFY(saved.wait(30000));
        QCOMPARE(form.Label11->text(), QString("Stopped: 1 of 3 files saved whole in \"stopped\""));
        // The half-written second file is gone, and no hidden remainder is left beside the
        // finished one.
        QCOMPARE(QDir(into).entryList(QDir::Files | QDir::Hidden), QStringList{"01 Part 1.flac"});
        QVERIFY(secondsIn(into + "/01 Part 1.flac") > 1);
    }

    // Said before a name is asked for, which would be chosen for nothing.
    void anEmptyTextIsSaidBeforeTheDialog_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("selectSpaces");
        QTest::newRow("blank text") << "  \n " << false;
        // The two spaces at 5 and 6 are selected. The text around them has words, but the
        // selection decides what is saved, so there is still nothing to say.
        QTest::newRow("a blank selection") << "Words  and more" << true;
    }
    void anEmptyTextIsSaidBeforeTheDialog() {
        QFETCH(QString, text);
        QFETCH(bool, selectSpaces);
        TForm1 form;
        form.setSpeechExport(new SpeechExport(testSpeechRuntime().voiceMaker(), &form));
        messages.clear();
        form.Memo1->setPlainText(text);
        if (selectSpaces) {
            QTextCursor cursor = form.Memo1->textCursor();
            cursor.setPosition(5);
            cursor.setPosition(7, QTextCursor::KeepAnchor);
            form.Memo1->setTextCursor(cursor);
        }
        // None is expected. Should a dialog open after all, it is closed and counted, and the test
        // fails instead of hanging.
        FileDialogCatcher catcher([](QFileDialog& dialog) { dialog.reject(); });
        form.SaveSpeechAs1->trigger();
        QCOMPARE(catcher.caught, 0);
        QCOMPARE(messages, QStringList{"There is no text to save as speech."});
    }

    void anEmptyTextWritesNothingAndSaysSo() {
        TForm1 form;
        form.setSpeechExport(new SpeechExport(testSpeechRuntime().voiceMaker(), &form));
        messages.clear();
        form.Memo1->setPlainText(QStringLiteral("  \n "));
        // Called directly, past the menu command and its dialog, so the save itself has to refuse
        // blank text too.
        form.SaveSpeechTo(folder.filePath("nothing.wav"), AudioFileFormat::Wav);
        QCOMPARE(messages, QStringList{"There is no text to save as speech."});
        QVERIFY(!QFile::exists(folder.filePath("nothing.wav")));
    }
};

int main(int argc, char** argv) {
    // Widgets need an application object, so it is made before the tests and outlives them. The
    // result of qExec is the exit code, which is 0 when the tests pass.
    ParlevoApplication application(argc, argv);
    TestSaveSpeech test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_save_speech.moc"
