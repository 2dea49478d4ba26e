// The phrase pages in the real window, offscreen: start-up, Add, Delete (by button, key and
// menu, with undo), Edit, categories, speaking a row, a board button or Ctrl and a digit, and
// errors of the phrase file, with real files in a temporary current folder.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include "app/ParlevoApplication.h"
#include "platform/Errors.h"
#include "platform/MessageBoxes.h"
#include "support/FakeVoice.h"
#include "support/FileFaults.h"
#include "ui/StringGrid.h"
#include "ui/Unit1.h"

namespace {

// The name is relative, so it is looked up in the temporary folder that init() makes current. The
// bytes come back raw, which lets the tests compare the "\r\n" line ends too.
QByteArray fileBytes(const QString& file = "Own Strings.pctalk") {
    return FileFaults::contents(file);
}

QStringList categoryList(const TForm1& form) {
    QStringList names;
    for (int i = 0; i < form.ComboBox3->count(); ++i) names << form.ComboBox3->itemText(i);
    return names;
}

// Moves the current index through the view itself, with no mouse event, so the row need not be
// visible as it must be for clickRow.
void selectRow(TForm1& form, int row) {
    form.StringGrid1->setCurrentIndex(form.StringGrid1->model()->index(row, 0));
}

bool writePhraseFile(const QByteArray& bytes) {
    return FileFaults::writeBytes("Own Strings.pctalk", bytes);
}

// A grid without phrases still has one row with an empty text, so the tests expect {""} for an
// empty list, not {}.
QStringList gridRows(const TForm1& form) {
    QStringList rows;
    for (int row = 0; row < form.StringGrid1->RowCount(); ++row)
        rows << form.StringGrid1->Cell(row);
    return rows;
}

// Takes the calls logged since the last take, so each comparison sees just the new ones. Entries
// with "Speak(" or "=" stay, such as "2:Speak(one,1)" and "2:Rate=-2"; the rest of the engine's
// calls are dropped.
QStringList speakCalls(FakeVoice::Log& log) {
    QStringList calls = log.take();
    calls.removeIf(
        [](const QString& call) { return !call.contains("Speak(") && !call.contains("="); });
    return calls;
}

// visualRect is given in the viewport's coordinates, so the click has to go to the viewport and
// not to the grid. The row must be scrolled into view, or the point lies outside.
void clickRow(TForm1& form, int row) {
    QWidget* viewport = form.StringGrid1->viewport();
    const QRect cell = form.StringGrid1->visualRect(form.StringGrid1->model()->index(row, 0));
    QTest::mouseClick(viewport, Qt::LeftButton, {}, cell.center());
}

}  // namespace

// Each test drives a TForm1 against real files in its own temporary folder. QTest calls init()
// before and cleanup() after each one. The voice, the message boxes, the text prompt and the
// yes/no question are replaced by hooks, so a test reads what was spoken in log and what was told
// in messages. File work ends later, from the event loop, with phrasesRefreshed, and settle() is
// how a test waits for it.
class TestPhrasePages : public QObject {
    Q_OBJECT
    std::shared_ptr<FakeVoice::Log> log;
    // init() replaces it for each test, and the old directory is deleted with its QTemporaryDir.
    std::unique_ptr<QTemporaryDir> folder;
    // Read when the test object is made, before the first init() changes the current folder, so
    // cleanup() has a place to go back to.
    QString startFolder = QDir::currentPath();
    QStringList messages;

    /// A shown window whose start-up has run and whose grid shows the phrase file.
    std::unique_ptr<TForm1> startedWindow() {
        auto form = std::make_unique<TForm1>();
        // Made before show(), because a spy records just the signals sent after it is connected.
        QSignalSpy refreshed(form.get(), &TForm1::phrasesRefreshed);
        form->show();
        // The start-up runs from the loop right after the window appears, its file work on
        // another thread.
        if (!refreshed.wait(5000)) qWarning("the start-up refresh did not finish");
        // QVERIFY leaves a function with a plain return, which does not fit one that returns a
        // window. A timeout therefore gives a warning, and the comparisons of the calling test
        // show the failure.
        return form;
    }

    /// Runs a phrase command and waits until the grid shows what it did to the file.
    static void settle(TForm1& form, const std::function<void()>& command) {
        // wait() counts a signal that arrives while it runs, so the command must finish its work
        // from the event loop. Use this just for commands that end in a refresh: a refused one,
        // such as adding a category without a name, would run into the 5 seconds. A failed QVERIFY
        // leaves settle() alone; the calling test goes on.
        QSignalSpy refreshed(&form, &TForm1::phrasesRefreshed);
        command();
        QVERIFY(refreshed.wait(5000));
    }

private slots:
    void init() {
        // Installed before a test makes its window, so that the window speaks through the fake
        // voice.
        log = FakeVoice::install();
        folder = std::make_unique<QTemporaryDir>();
        // The phrase files are opened by relative names, so this must come before a window is made
        // or a file is written.
        QVERIFY(QDir::setCurrent(folder->path()));
        messages.clear();
        // The box's title is dropped and its kind becomes a prefix: "error: " for
        // MessageKind::Error and "info: " for anything else.
        setMessageBoxHook([this](MessageKind kind, const QString&, const QString& text) {
            messages << QString(kind == MessageKind::Error ? "error: " : "info: ") + text;
        });
    }
    // QTest calls this after a failed test as well, so neither the current folder nor a hook
    // carries over into the next one. The folder is left before init() deletes it.
    void cleanup() {
        QDir::setCurrent(startFolder);
        setMessageBoxHook({});
        // categoriesAreFilesOfTheirOwn sets this hook and the next with lambdas that refer to its
        // local variables, which are gone once the test returns.
        setTextHook({});
        setQuestionHook({});
    }

    /// startedWindow, active, with the phrase page in front and the grid holding the focus.
    std::unique_ptr<TForm1> windowOnTheGrid() {
        // QTest runs private slots that take no arguments and return void. This one returns a
        // window, so it is not run as a test although it stands among them.
        auto form = startedWindow();
        form->PageControl1->setCurrentWidget(form->TabSheet2);
        form->activateWindow();
        // Qt reports a focus widget just for an active window. Without the wait,
        // QApplication::focusWidget() in editInPlace could be null.
        if (!QTest::qWaitForWindowActive(form.get())) qWarning("the window is not active");
        form->StringGrid1->setFocus();
        return form;
    }

    // With no phrase file in the folder, the start-up makes do with an empty list, shows one empty
    // row and stays on the text page.
    void firstStartCreatesTheFileAndOpensOnTheTextPage() {
        auto form = startedWindow();
        QCOMPARE(fileBytes(), QByteArray());
        QCOMPARE(gridRows(*form), QStringList{""});
        QCOMPARE(form->PageControl1->currentWidget(), form->TabSheet1);
        QCOMPARE(form->PageControl2->currentWidget(), form->TabSheet3);
        QVERIFY(speakCalls(*log).isEmpty());
    }

    void addingSortsWritesAndShowsThePhrasePage() {
        auto form = startedWindow();
        // The input comes unsorted and holds "banana" twice. Both copies are kept, since Add does
        // not refuse a duplicate as an edit in the grid does. Each Add is settled before the next
        // is typed.
        for (const char* phrase : {"banana", "Apple", "cherry", "banana"}) {
            form->Edit1->setText(phrase);
            settle(*form, [&] { QTest::mouseClick(form->BitBtn7, Qt::LeftButton); });
        }
        // The lines are ended by "\r\n", the last one included.
        QCOMPARE(fileBytes(), QByteArray("Apple\r\nbanana\r\nbanana\r\ncherry\r\n"));
        QCOMPARE(gridRows(*form), QStringList({"Apple", "banana", "banana", "cherry"}));
        QVERIFY(form->Edit1->text().isEmpty());
        QCOMPARE(form->PageControl1->currentWidget(), form->TabSheet2);
        QCOMPARE(form->PageControl2->currentWidget(), form->TabSheet3);
        QVERIFY(speakCalls(*log).isEmpty());  // filling the grid speaks nothing
    }

    void aLongListIsReadWhileTheWindowGoesOnAndAnAddIsNotLost() {
        QByteArray unsorted;
        // 7919 and 100000 have no common factor, so the remainders are the numbers 0 to 99999,
        // each once, in scattered order: i = 1 gives 7919, i = 13 gives 102947 % 100000 = 2947.
        // The largest product, 99999 * 7919 = 791892081, still fits an int.
        for (int i = 0; i < 100000; ++i)
            unsorted += "Phrase " + QByteArray::number(i * 7919 % 100000) + "\r\n";
        QVERIFY(writePhraseFile(unsorted));
        TForm1 form;
        QSignalSpy refreshed(&form, &TForm1::phrasesRefreshed);
        form.show();
        QTest::qWait(0);  // the start-up has run; the file is still being read and sorted
        // No refresh yet although the loop has run: the reading does not hold up the window. The
        // list must be long enough for the work to outlast the lines before this one.
        QVERIFY(refreshed.isEmpty());
        QCOMPARE(form.PageControl1->currentWidget(), form.TabSheet1);

        // Asked while the start-up's rewrite may be under way: the phrase must land in the
        // file and the grid, and a Refresh asked after it must keep it.
        form.Edit1->setText("aaa added meanwhile");
        form.BitBtn7Click();
        // The input is emptied as soon as the command is given, with no turn of the event loop in
        // between, long before the phrase is in the file.
        QVERIFY(form.Edit1->text().isEmpty());
        form.BitBtn9Click();
        // This may be the refresh of the start-up, of the Add or of the Refresh command, so the
        // row count is polled afterwards until the added phrase is there: 100000 + 1.
        QVERIFY(refreshed.wait(10000));
        QTRY_COMPARE_WITH_TIMEOUT(form.StringGrid1->RowCount(), 100001, 10000);
        // The order ignores case: "a" comes before "P", while by byte values "P" (0x50) would come
        // before "a" (0x61).
        QCOMPARE(form.StringGrid1->Cell(0), QString("aaa added meanwhile"));
        QCOMPARE(form.StringGrid1->Cell(1), QString("Phrase 0"));
        const QByteArray written = fileBytes();
        QVERIFY(written.startsWith("aaa added meanwhile\r\nPhrase 0\r\nPhrase 1\r\n"));
        QCOMPARE(written.count('\n'), 100001);
        QVERIFY(messages.isEmpty());
    }

    // Seven commands are given without waiting for one another. They must act on the file in the
    // order given, or the delete could miss "a" or a late refresh could bring it back to the grid.
    void quickCommandsEndWithTheLastState() {
        auto form = startedWindow();
        QSignalSpy refreshed(form.get(), &TForm1::phrasesRefreshed);
        for (const char* phrase : {"c", "a", "b"}) {
            form->Edit1->setText(phrase);
            form->BitBtn7Click();
            form->BitBtn9Click();
        }
        form->Edit1->setText("a");
        form->BitBtn11Click();
        // The delete is the last command. Once it has reported, the grid and the file are compared
        // with no further wait, so both must hold the final state by then.
        QTRY_COMPARE(messages, QStringList{"info: String successfully deleted"});
        QVERIFY(!refreshed.isEmpty());
        QCOMPARE(gridRows(*form), QStringList({"b", "c"}));
        QCOMPARE(fileBytes(), QByteArray("b\r\nc\r\n"));
    }

    void emptyAddChangesNothing() {
        QFile::remove("Own Strings.pctalk");
        auto form = startedWindow();
        form->PageControl1->setCurrentWidget(form->TabSheet1);
        QVERIFY(writePhraseFile("b\na\n"));  // unsorted: a refresh would rewrite it
        QSignalSpy refreshed(form.get(), &TForm1::phrasesRefreshed);
        form->BitBtn7Click();
        // That a signal does not come can be shown just by waiting for it; 200 ms is the time
        // given to a refresh that should not happen.
        QVERIFY(!refreshed.wait(200));
        QCOMPARE(fileBytes(), QByteArray("b\na\n"));
        QCOMPARE(form->PageControl1->currentWidget(), form->TabSheet1);
    }

    void rowSelectionSpeaksWithTheSlidersValues() {
        // Refresh sorts the list to one, three, two, which is why the Down key below goes from
        // "one" to "three".
        QVERIFY(writePhraseFile("one\r\ntwo\r\nthree\r\n"));
        auto form = startedWindow();
        form->PageControl1->setCurrentWidget(form->TabSheet2);
        form->TrackBar1->setValue(30);
        form->TrackBar2->setValue(-2);
        // Throws away what the start-up and the slider changes made the engine do, so the next
        // comparison holds the click's calls alone.
        log->take();

        clickRow(*form, 0);
        // The number before the colon goes up with each utterance and is not reset by take(): 2, 3
        // and 4 in the three comparisons here. The volume and the rate come from TrackBar1 and
        // TrackBar2.
        QCOMPARE(speakCalls(*log), QStringList({"2:Speak(one,1)", "2:Rate=-2", "2:Volume=30"}));
        clickRow(*form, 0);  // the selected row again: a phrase list repeats on a click
        QCOMPARE(speakCalls(*log), QStringList({"3:Speak(one,1)", "3:Rate=-2", "3:Volume=30"}));
        QTest::keyClick(form->StringGrid1, Qt::Key_Down);
        QCOMPARE(speakCalls(*log), QStringList({"4:Speak(three,1)", "4:Rate=-2", "4:Volume=30"}));
        // Filling the grid anew sets its current row again, which must not count as a choice by
        // the user.
        settle(*form, [&] { form->BitBtn9Click(); });
        QVERIFY(speakCalls(*log).isEmpty());
    }

    void boardButtonsSpeakTheirCaptions() {
        TForm1 form;
        // The window is not shown yet: the board exists, and its buttons speak, from construction
        // on. Index 9 holds "Hello" and index 1 "How do you like my voice?", so the clicks below
        // also check the order of the buttons.
        QCOMPARE(int(form.PhraseButtons.size()), 65);
        QCOMPARE(form.PhraseButtons.front()->objectName(), QString("Button1"));
        QCOMPARE(form.PhraseButtons.back()->text(), QString("You should try it"));
        QTest::mouseClick(form.PhraseButtons[9], Qt::LeftButton);
        QTest::mouseClick(form.PhraseButtons[1], Qt::LeftButton);
        QCOMPARE(speakCalls(*log),
                 QStringList({"1:Speak(Hello,1)", "1:Rate=0", "1:Volume=50",
                              "2:Speak(How do you like my voice?,1)", "2:Rate=0", "2:Volume=50"}));
        // The handler takes the caption from its sender, so a sender that is no button raises an
        // error instead of speaking something else.
        QVERIFY_THROWS_EXCEPTION(EInvalidCast, form.Button2Click(form.Edit1));

        form.show();
        form.PageControl1->setCurrentWidget(form.TabSheet2);
        form.PageControl2->setCurrentWidget(form.TabSheet4);
        QScrollBar* bar = form.ScrollBox1->verticalScrollBar();
        bar->setValue(bar->maximum());
        QPushButton* last = form.PhraseButtons.back();
        // The point lies just below the button's last pixel row. With a viewport 200 high, a
        // button 30 high on rows 170 to 199 gives y = 200, which still passes: scrolled to the
        // end, the last button is wholly visible.
        const QPoint bottom = last->mapTo(form.ScrollBox1->viewport(), QPoint(0, last->height()));
        QVERIFY(bottom.y() <= form.ScrollBox1->viewport()->height());
    }

    void deleteReportsWhatItDid() {
        QVERIFY(writePhraseFile("a\r\nb\r\nb\r\n"));
        auto form = startedWindow();
        form->Edit1->setText("zzz");
        // A text that is not in the list still ends in a refresh, so settle() works here. The
        // input keeps the text and the file its bytes.
        settle(*form, [&] { form->BitBtn11Click(); });
        QCOMPARE(messages, QStringList{"info: String does not exist"});
        QCOMPARE(form->Edit1->text(), QString("zzz"));
        QCOMPARE(fileBytes(), QByteArray("a\r\nb\r\nb\r\n"));

        // Goes to the text page first, so that the last comparison can tell whether the delete
        // switched pages.
        form->PageControl1->setCurrentWidget(form->TabSheet1);
        form->Edit1->setText("b");
        // The file holds "b" twice and one delete takes out one of them, leaving a and b.
        settle(*form, [&] { form->BitBtn11Click(); });
        QCOMPARE(messages.last(), QString("info: String successfully deleted"));
        QVERIFY(form->Edit1->text().isEmpty());
        QCOMPARE(fileBytes(), QByteArray("a\r\nb\r\n"));
        QCOMPARE(gridRows(*form), QStringList({"a", "b"}));
        QCOMPARE(form->PageControl1->currentWidget(),
                 form->TabSheet1);  // delete brings no page forward
    }

    void aSecondClickBeforeTheFileAnswersDoesNothingMore() {
        QVERIFY(writePhraseFile("b\r\nb\r\n"));
        auto form = startedWindow();
        form->Edit1->setText("b");
        form->BitBtn11Click();
        // With two "b" in the file, a second delete that went through would leave none and give a
        // second message. One "b" and one message must be the result.
        form->BitBtn11Click();
        form->Edit1->setText("c");
        // Ctrl+Enter adds (Enter speaks the input).
        QTest::keyClick(form->Edit1, Qt::Key_Return, Qt::ControlModifier);
        // The second key press finds the input empty, so "c" is added once.
        QTest::keyClick(form->Edit1, Qt::Key_Return, Qt::ControlModifier);
        QTRY_COMPARE(messages, QStringList{"info: String successfully deleted"});
        QTRY_COMPARE(gridRows(*form), QStringList({"b", "c"}));
        QCOMPARE(fileBytes(), QByteArray("b\r\nc\r\n"));
        QVERIFY(form->Edit1->text().isEmpty());
    }

    void aFileThatCannotBeRewrittenStillShowsItsPhrases() {
        // Unsorted on purpose: the refresh then has something to rewrite and meets the lock.
        QVERIFY(writePhraseFile("b\r\na\r\n"));
        // The attribute lasts as long as this object, which goes at the end of the test, so the
        // temporary folder can be deleted afterwards. The window is declared later and is thus
        // destroyed first.
        FileFaults::Immutable locked("Own Strings.pctalk");
        if (!locked.ok()) QSKIP("chattr +i is not available here");
        // Not shown, so no start-up runs and the Refresh command is the one source of messages.
        TForm1 form;
        settle(form, [&] { form.BitBtn9Click(); });
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0], QString("error: Cannot write file \"%1\". Operation not permitted.")
                                  .arg(QDir::current().absoluteFilePath("Own Strings.pctalk")));
        // The grid shows the sorted list from memory while the file keeps its old order.
        QCOMPARE(gridRows(form), QStringList({"a", "b"}));
        QCOMPARE(fileBytes(), QByteArray("b\r\na\r\n"));
    }

    void keysRepeatTheCurrentRow() {
        QVERIFY(writePhraseFile("one\r\ntwo\r\n"));
        auto form = startedWindow();
        form->PageControl1->setCurrentWidget(form->TabSheet2);
        form->StringGrid1->setFocus();
        clickRow(*form, 1);
        log->take();
        QTest::keyClick(form->StringGrid1, Qt::Key_Return);
        QTest::keyClick(form->StringGrid1, Qt::Key_Space);
        // Leaves out the Rate and Volume entries, so that two utterances give two strings. The
        // ends are compared, without the running number.
        const QStringList spoken = speakCalls(*log).filter("Speak(");
        QCOMPARE(spoken.size(), 2);
        QVERIFY(spoken[0].endsWith(":Speak(two,1)") && spoken[1].endsWith(":Speak(two,1)"));
    }

    void deleteByButtonKeyAndMenuThenUndo() {
        QVERIFY(writePhraseFile("a\r\nb\r\nc\r\nd\r\n"));
        auto form = windowOnTheGrid();
        QVERIFY(form->BitBtn11->isVisible());
        form->Edit1->setText("a");
        // The button deletes the text in Edit1, not the selected row, and says so in a box.
        settle(*form, [&] { QTest::mouseClick(form->BitBtn11, Qt::LeftButton); });
        QCOMPARE(fileBytes(), QByteArray("b\r\nc\r\nd\r\n"));
        QCOMPARE(messages, QStringList{"info: String successfully deleted"});

        // The Delete key on the selected row: the grid shows it, no box.
        form->StringGrid1->setFocus();
        selectRow(*form, 0);
        settle(*form, [&] { QTest::keyClick(form->StringGrid1, Qt::Key_Delete); });
        QCOMPARE(fileBytes(), QByteArray("c\r\nd\r\n"));
        QCOMPARE(gridRows(*form), QStringList({"c", "d"}));
        // Still the one message from the button: deleting a row by key adds none.
        QCOMPARE(messages.size(), 1);

        // The context menu holds the row's commands.
        QStringList menu;
        for (const QAction* action : form->StringGrid1->actions()) menu << action->text();
        // With Qt::ActionsContextMenu, Qt builds the menu from the widget's own actions, so
        // comparing that list compares the menu, its order included.
        QCOMPARE(menu, QStringList({"&Speak", "&Edit…", "&Delete"}));
        QCOMPARE(form->StringGrid1->contextMenuPolicy(), Qt::ActionsContextMenu);
        // The rows are c and d by now, so row 1 is "d".
        selectRow(*form, 1);
        settle(*form, [&] { form->DeletePhrase1->trigger(); });
        QCOMPARE(fileBytes(), QByteArray("c\r\n"));

        // Ctrl+Z on the page puts the last one back, sorted; a second has nothing left to undo.
        selectRow(*form, 0);
        settle(*form, [&] { form->DeletePhrase1->trigger(); });
        QCOMPARE(fileBytes(), QByteArray());
        // Undo goes back one step: a, b, d and c have been deleted by now, but just "c" returns,
        // and the next Ctrl+Z finds nothing.
        settle(*form, [&] { QTest::keyClick(form->StringGrid1, Qt::Key_Z, Qt::ControlModifier); });
        QCOMPARE(fileBytes(), QByteArray("c\r\n"));
        QSignalSpy refreshed(form.get(), &TForm1::phrasesRefreshed);
        QTest::keyClick(form->StringGrid1, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(!refreshed.wait(200));
        // The one deleted by the button is undone in the same way.
        form->Edit1->setText("c");
        settle(*form, [&] { form->BitBtn11Click(); });
        form->ComboBox3->setFocus();  // anywhere on the page
        settle(*form, [&] { QTest::keyClick(form->ComboBox3, Qt::Key_Z, Qt::ControlModifier); });
        QCOMPARE(fileBytes(), QByteArray("c\r\n"));
    }

    void editInPlace() {
        QVERIFY(writePhraseFile("apple\r\nbanana\r\n"));
        auto form = windowOnTheGrid();
        // Edits a row as a user would: F2 opens the editor, which takes the focus, and Return
        // hands over the text. A failed check in here leaves the lambda, not the test.
        auto editRow = [&](int row, const QString& text) {
            selectRow(*form, row);
            QTest::keyClick(form->StringGrid1, Qt::Key_F2);
            auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            // The ancestor check makes sure the focus is in a cell's editor and not in another
            // line edit of the window.
            QVERIFY(editor && form->StringGrid1->isAncestorOf(editor));
            QCOMPARE(editor->text(), form->StringGrid1->Cell(row));
            editor->selectAll();
            // Typing an empty text sends no key at all, so the old text has to be removed by a key
            // of its own.
            QTest::keyClick(editor, Qt::Key_Backspace);
            QTest::keyClicks(editor, text);
            QTest::keyClick(editor, Qt::Key_Return);
        };
        settle(*form, [&] { editRow(1, "Cherry"); });
        // "Cherry" stays behind "apple" because the order ignores case; by bytes the capital would
        // come first.
        QCOMPARE(fileBytes(), QByteArray("apple\r\nCherry\r\n"));
        QCOMPARE(gridRows(*form), QStringList({"apple", "Cherry"}));
        QVERIFY(messages.isEmpty());

        // A text already in the list, and an empty one, are refused and change nothing.
        settle(*form, [&] { editRow(0, "Cherry"); });
        QCOMPARE(messages, QStringList{"info: The phrase \"Cherry\" is in the list already."});
        editRow(0, "");  // the editor hands its text over from the loop
        QTRY_COMPARE(messages.last(),
                     QString("info: A phrase cannot be empty: \"apple\" is kept. To remove it, "
                             "press Delete."));
        QCOMPARE(fileBytes(), QByteArray("apple\r\nCherry\r\n"));
        // Only the case changes: that is an edit too, and the order follows it.
        settle(*form, [&] { editRow(0, "Zebra"); });
        // Row 0 was "apple"; as "Zebra" it moves behind "Cherry".
        QCOMPARE(fileBytes(), QByteArray("Cherry\r\nZebra\r\n"));
    }

    void ctrlAndADigitSpeakTheFirstPhrasesFromAnywhere() {
        QVERIFY(writePhraseFile("one\r\nthree\r\ntwo\r\n"));
        auto form = startedWindow();
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        form->Memo1->setFocus();
        log->take();
        // The digits count the sorted rows from 1: Ctrl+1 speaks "one" and Ctrl+3 speaks "two",
        // the third row. The focus is in the text on the other page, which must neither take the
        // digit nor be left.
        QTest::keyClick(form->Memo1, Qt::Key_1, Qt::ControlModifier);
        QTest::keyClick(form->Memo1, Qt::Key_3, Qt::ControlModifier);
        QTest::keyClick(form->Memo1, Qt::Key_9, Qt::ControlModifier);  // no ninth: nothing
        const QStringList spoken = speakCalls(*log).filter("Speak(");
        QCOMPARE(spoken.size(), 2);
        QVERIFY(spoken[0].endsWith(":Speak(one,1)") && spoken[1].endsWith(":Speak(two,1)"));
        QCOMPARE(form->Memo1->toPlainText(), QString());
        QCOMPARE(form->PageControl1->currentWidget(), form->TabSheet1);
        // No menu item takes these keys.
        for (const QAction* action : form->findChildren<QAction*>()) {
            // The phrase keys themselves are left out, since each would match its own shortcut. In
            // Qt, two actions with the same active shortcut are ambiguous and neither is
            // triggered.
            if (form->PhraseKeys.end() !=
                std::find(form->PhraseKeys.begin(), form->PhraseKeys.end(), action))
                continue;
            for (const QAction* key : form->PhraseKeys)
                QVERIFY2(action->shortcut().isEmpty() || action->shortcut() != key->shortcut(),
                         qPrintable(action->objectName()));
        }
    }

    void categoriesAreFilesOfTheirOwn() {
        QVERIFY(writePhraseFile("hello\r\n"));
        // A settings file inside the temporary folder, shared by the two windows of this test,
        // carries the chosen category from one to the other.
        const QString settingsFile = folder->filePath("settings.ini");
        auto form = std::make_unique<TForm1>(nullptr, settingsFile);
        {
            QSignalSpy refreshed(form.get(), &TForm1::phrasesRefreshed);
            form->show();
            QVERIFY(refreshed.wait(5000));
        }
        QCOMPARE(categoryList(*form), QStringList{"Own Strings"});
        // "Own Strings" can be neither renamed nor deleted.
        QVERIFY(!form->BitBtn16->isEnabled() && !form->BitBtn17->isEnabled());
        QString answer;
        QString asked;
        setTextHook([&](const QString& text, const QString&) -> std::optional<QString> {
            asked = text;
            return answer;
        });

        // Names that make no file of their own, or clash, are refused before any file changes.
        for (const char* name : {"", "a/b", ".hidden", "own strings"}) {
            answer = QString::fromUtf8(name);
            form->BitBtn15Click();
        }
        QCOMPARE(messages, QStringList({"info: A category needs a name.",
                                        "info: A category's name cannot hold \"/\".",
                                        "info: A category's name cannot begin with \".\".",
                                        "info: There is already a category named \"Own "
                                        "Strings\"."}));
        QCOMPARE(QDir().entryList({"*.pctalk"}), QStringList{"Own Strings.pctalk"});
        messages.clear();

        // The blanks around " Family " are trimmed. It is made last and so becomes the current
        // category, while the list shows it before "Work".
        for (const char* name : {"Work", " Family "}) {
            answer = name;
            settle(*form, [&] { form->BitBtn15Click(); });
        }
        QCOMPARE(asked, QString("Name of the new category:"));
        // "Own Strings" stays first and the others follow in sorted order.
        QCOMPARE(categoryList(*form), QStringList({"Own Strings", "Family", "Work"}));
        QCOMPARE(form->PhraseCategory(), QString("Family"));
        QCOMPARE(form->ComboBox3->currentText(), QString("Family"));
        QCOMPARE(gridRows(*form), QStringList{""});
        form->Edit1->setText("Mum");
        settle(*form, [&] { form->BitBtn7Click(); });
        QCOMPARE(fileBytes("Family.pctalk"), QByteArray("Mum\r\n"));
        QCOMPARE(fileBytes(), QByteArray("hello\r\n"));
        answer = "work";
        form->BitBtn15Click();
        QCOMPARE(messages, QStringList{"info: There is already a category named \"Work\"."});

        // Rename keeps the phrases and the place in the sorted list follows the new name.
        answer = "Zoo";
        settle(*form, [&] { form->BitBtn16Click(); });
        QCOMPARE(asked, QString("New name of the category \"Family\":"));
        QCOMPARE(categoryList(*form), QStringList({"Own Strings", "Work", "Zoo"}));
        QCOMPARE(form->PhraseCategory(), QString("Zoo"));
        QVERIFY(!QFile::exists("Family.pctalk"));
        QCOMPARE(fileBytes("Zoo.pctalk"), QByteArray("Mum\r\n"));
        QCOMPARE(gridRows(*form), QStringList{"Mum"});

        // Choosing a category in the list shows its phrases; the choice is remembered.
        settle(*form, [&] { form->ComboBox3->setCurrentIndex(0); });
        QCOMPARE(gridRows(*form), QStringList{"hello"});
        // Index 2 is "Zoo", behind "Own Strings" and "Work".
        settle(*form, [&] { form->ComboBox3->setCurrentIndex(2); });
        QCOMPARE(gridRows(*form), QStringList{"Mum"});
        // The first window is destroyed before the second one reads the same settings file.
        form.reset();
        form = std::make_unique<TForm1>(nullptr, settingsFile);
        {
            QSignalSpy refreshed(form.get(), &TForm1::phrasesRefreshed);
            form->show();
            QVERIFY(refreshed.wait(5000));
        }
        QCOMPARE(form->ComboBox3->currentText(), QString("Zoo"));
        QCOMPARE(gridRows(*form), QStringList{"Mum"});

        // Delete asks first; No keeps the file.
        QString question;
        bool yes = false;
        setQuestionHook([&](const QString&, const QString& text) {
            question = text;
            return yes;
        });
        form->BitBtn17Click();
        // The number in brackets counts the phrases that would go: here just "Mum".
        QCOMPARE(question, QString("Delete the category \"Zoo\" and the phrases in it (1)?"));
        QVERIFY(QFile::exists("Zoo.pctalk"));
        yes = true;
        // The current category is gone after this, so the window falls back to "Own Strings" and
        // shows its phrases.
        settle(*form, [&] { form->BitBtn17Click(); });
        QVERIFY(!QFile::exists("Zoo.pctalk"));
        QCOMPARE(categoryList(*form), QStringList({"Own Strings", "Work"}));
        QCOMPARE(form->PhraseCategory(), QString("Own Strings"));
        QCOMPARE(gridRows(*form), QStringList{"hello"});
        QCOMPARE(fileBytes(), QByteArray("hello\r\n"));
    }

    void aFileErrorIsReportedAndTheWindowGoesOn() {
        auto form = startedWindow();
        QVERIFY(QFile::remove("Own Strings.pctalk"));
        // A folder under the file's name cannot be opened for writing by root either, unlike a
        // file whose mode forbids it.
        QVERIFY(QDir().mkdir("Own Strings.pctalk"));  // replaced by a folder
        form->Edit1->setText("lost?");
        settle(*form, [&] { form->BitBtn7Click(); });
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages[0].contains("Own Strings.pctalk"), qPrintable(messages[0]));
        QCOMPARE(form->Edit1->text(), QString("lost?"));  // the phrase is still there to add again
        QVERIFY(QDir().rmdir("Own Strings.pctalk"));
        // Runs the start-up work again now that the name is free. The Add that follows uses the
        // text still in the input.
        settle(*form, [&] { form->FormShow(); });
        settle(*form, [&] { form->BitBtn7Click(); });
        QCOMPARE(fileBytes(), QByteArray("lost?\r\n"));
    }
};

int main(int argc, char** argv) {
    // Errors of the phrase file's work reach the window as results and are raised there,
    // through the application's one handler.
    ParlevoApplication application(argc, argv);
    // Made after the application, which widgets need, and destroyed before it. qExec returns the
    // number of failed tests, so 0 means success.
    TestPhrasePages test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_phrase_pages.moc"
