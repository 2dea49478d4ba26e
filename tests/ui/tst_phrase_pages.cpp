// The phrase pages in the real window, offscreen: start-up, Add, Delete, speaking a row or a
// board button, and errors of the phrase file, with real files in a temporary current folder.
#include <QDir>
#include <QFile>
#include <QLineEdit>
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

QByteArray fileBytes() {
    return FileFaults::contents("Own Strings.pctalk");
}

bool writePhraseFile(const QByteArray& bytes) {
    return FileFaults::writeBytes("Own Strings.pctalk", bytes);
}

QStringList gridRows(const TForm1& form) {
    QStringList rows;
    for (int row = 0; row < form.StringGrid1->RowCount(); ++row)
        rows << form.StringGrid1->Cell(row);
    return rows;
}

QStringList speakCalls(FakeVoice::Log& log) {
    QStringList calls = log.take();
    calls.removeIf(
        [](const QString& call) { return !call.contains("Speak(") && !call.contains("="); });
    return calls;
}

void clickRow(TForm1& form, int row) {
    QWidget* viewport = form.StringGrid1->viewport();
    const QRect cell = form.StringGrid1->visualRect(form.StringGrid1->model()->index(row, 0));
    QTest::mouseClick(viewport, Qt::LeftButton, {}, cell.center());
}

}  // namespace

class TestPhrasePages : public QObject {
    Q_OBJECT
    std::shared_ptr<FakeVoice::Log> log;
    std::unique_ptr<QTemporaryDir> folder;
    QString startFolder = QDir::currentPath();
    QStringList messages;

    /// A shown window whose start-up has run and whose grid shows the phrase file.
    std::unique_ptr<TForm1> startedWindow() {
        auto form = std::make_unique<TForm1>();
        QSignalSpy refreshed(form.get(), &TForm1::phrasesRefreshed);
        form->show();
        // The start-up runs from the loop right after the window appears, its file work on
        // another thread.
        if (!refreshed.wait(5000)) qWarning("the start-up refresh did not finish");
        return form;
    }

    /// Runs a phrase command and waits until the grid shows what it did to the file.
    static void settle(TForm1& form, const std::function<void()>& command) {
        QSignalSpy refreshed(&form, &TForm1::phrasesRefreshed);
        command();
        QVERIFY(refreshed.wait(5000));
    }

private slots:
    void init() {
        log = FakeVoice::install();
        folder = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir::setCurrent(folder->path()));
        messages.clear();
        setMessageBoxHook([this](MessageKind kind, const QString&, const QString& text) {
            messages << QString(kind == MessageKind::Error ? "error: " : "info: ") + text;
        });
    }
    void cleanup() {
        QDir::setCurrent(startFolder);
        setMessageBoxHook({});
    }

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
        for (const char* phrase : {"banana", "Apple", "cherry", "banana"}) {
            form->Edit1->setText(phrase);
            settle(*form, [&] { QTest::mouseClick(form->BitBtn7, Qt::LeftButton); });
        }
        QCOMPARE(fileBytes(), QByteArray("Apple\r\nbanana\r\nbanana\r\ncherry\r\n"));
        QCOMPARE(gridRows(*form), QStringList({"Apple", "banana", "banana", "cherry"}));
        QVERIFY(form->Edit1->text().isEmpty());
        QCOMPARE(form->PageControl1->currentWidget(), form->TabSheet2);
        QCOMPARE(form->PageControl2->currentWidget(), form->TabSheet3);
        QVERIFY(speakCalls(*log).isEmpty());  // filling the grid speaks nothing
    }

    void aLongListIsReadWhileTheWindowGoesOnAndAnAddIsNotLost() {
        QByteArray unsorted;
        for (int i = 0; i < 100000; ++i)
            unsorted += "Phrase " + QByteArray::number(i * 7919 % 100000) + "\r\n";
        QVERIFY(writePhraseFile(unsorted));
        TForm1 form;
        QSignalSpy refreshed(&form, &TForm1::phrasesRefreshed);
        form.show();
        QTest::qWait(0);  // the start-up has run; the file is still being read and sorted
        QVERIFY(refreshed.isEmpty());
        QCOMPARE(form.PageControl1->currentWidget(), form.TabSheet1);

        // Asked while the start-up's rewrite may be under way: the phrase must land in the
        // file and the grid, and a Refresh asked after it must keep it.
        form.Edit1->setText("aaa added meanwhile");
        form.BitBtn7Click();
        QVERIFY(form.Edit1->text().isEmpty());
        form.BitBtn9Click();
        QVERIFY(refreshed.wait(10000));
        QTRY_COMPARE_WITH_TIMEOUT(form.StringGrid1->RowCount(), 100001, 10000);
        QCOMPARE(form.StringGrid1->Cell(0), QString("aaa added meanwhile"));
        QCOMPARE(form.StringGrid1->Cell(1), QString("Phrase 0"));
        const QByteArray written = fileBytes();
        QVERIFY(written.startsWith("aaa added meanwhile\r\nPhrase 0\r\nPhrase 1\r\n"));
        QCOMPARE(written.count('\n'), 100001);
        QVERIFY(messages.isEmpty());
    }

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
        QVERIFY(!refreshed.wait(200));
        QCOMPARE(fileBytes(), QByteArray("b\na\n"));
        QCOMPARE(form->PageControl1->currentWidget(), form->TabSheet1);
    }

    void rowSelectionSpeaksWithTheSlidersValues() {
        QVERIFY(writePhraseFile("one\r\ntwo\r\nthree\r\n"));
        auto form = startedWindow();
        form->PageControl1->setCurrentWidget(form->TabSheet2);
        form->TrackBar1->setValue(30);
        form->TrackBar2->setValue(-2);
        log->take();

        clickRow(*form, 0);
        QCOMPARE(speakCalls(*log), QStringList({"2:Speak(one,1)", "2:Rate=-2", "2:Volume=30"}));
        clickRow(*form, 0);  // the selected row again: a phrase list repeats on a click
        QCOMPARE(speakCalls(*log), QStringList({"3:Speak(one,1)", "3:Rate=-2", "3:Volume=30"}));
        QTest::keyClick(form->StringGrid1, Qt::Key_Down);
        QCOMPARE(speakCalls(*log), QStringList({"4:Speak(three,1)", "4:Rate=-2", "4:Volume=30"}));
        settle(*form, [&] { form->BitBtn9Click(); });
        QVERIFY(speakCalls(*log).isEmpty());
    }

    void boardButtonsSpeakTheirCaptions() {
        TForm1 form;
        QCOMPARE(int(form.PhraseButtons.size()), 65);
        QCOMPARE(form.PhraseButtons.front()->objectName(), QString("Button1"));
        QCOMPARE(form.PhraseButtons.back()->text(), QString("You should try it"));
        QTest::mouseClick(form.PhraseButtons[9], Qt::LeftButton);
        QTest::mouseClick(form.PhraseButtons[1], Qt::LeftButton);
        QCOMPARE(speakCalls(*log),
                 QStringList({"1:Speak(Hello,1)", "1:Rate=0", "1:Volume=50",
                              "2:Speak(How do you like my voice?,1)", "2:Rate=0", "2:Volume=50"}));
        QVERIFY_THROWS_EXCEPTION(EInvalidCast, form.Button2Click(form.Edit1));

        form.show();
        form.PageControl1->setCurrentWidget(form.TabSheet2);
        form.PageControl2->setCurrentWidget(form.TabSheet4);
        QScrollBar* bar = form.ScrollBox1->verticalScrollBar();
        bar->setValue(bar->maximum());
        QPushButton* last = form.PhraseButtons.back();
        const QPoint bottom = last->mapTo(form.ScrollBox1->viewport(), QPoint(0, last->height()));
        QVERIFY(bottom.y() <= form.ScrollBox1->viewport()->height());
    }

    void deleteReportsWhatItDid() {
        QVERIFY(writePhraseFile("a\r\nb\r\nb\r\n"));
        auto form = startedWindow();
        form->Edit1->setText("zzz");
        settle(*form, [&] { form->BitBtn11Click(); });
        QCOMPARE(messages, QStringList{"info: String does not exist"});
        QCOMPARE(form->Edit1->text(), QString("zzz"));
        QCOMPARE(fileBytes(), QByteArray("a\r\nb\r\nb\r\n"));

        form->PageControl1->setCurrentWidget(form->TabSheet1);
        form->Edit1->setText("b");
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
        form->BitBtn11Click();
        form->Edit1->setText("c");
        QTest::keyClick(form->Edit1, Qt::Key_Return);
        QTest::keyClick(form->Edit1, Qt::Key_Return);
        QTRY_COMPARE(messages, QStringList{"info: String successfully deleted"});
        QTRY_COMPARE(gridRows(*form), QStringList({"b", "c"}));
        QCOMPARE(fileBytes(), QByteArray("b\r\nc\r\n"));
        QVERIFY(form->Edit1->text().isEmpty());
    }

    void aFileThatCannotBeRewrittenStillShowsItsPhrases() {
        QVERIFY(writePhraseFile("b\r\na\r\n"));
        FileFaults::Immutable locked("Own Strings.pctalk");
        if (!locked.ok()) QSKIP("chattr +i is not available here");
        TForm1 form;
        settle(form, [&] { form.BitBtn9Click(); });
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0], QString("error: Cannot write file \"%1\". Operation not permitted.")
                                  .arg(QDir::current().absoluteFilePath("Own Strings.pctalk")));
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
        const QStringList spoken = speakCalls(*log).filter("Speak(");
        QCOMPARE(spoken.size(), 2);
        QVERIFY(spoken[0].endsWith(":Speak(two,1)") && spoken[1].endsWith(":Speak(two,1)"));
    }

    void aFileErrorIsReportedAndTheWindowGoesOn() {
        auto form = startedWindow();
        QVERIFY(QFile::remove("Own Strings.pctalk"));
        QVERIFY(QDir().mkdir("Own Strings.pctalk"));  // replaced by a folder
        form->Edit1->setText("lost?");
        settle(*form, [&] { form->BitBtn7Click(); });
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages[0].contains("Own Strings.pctalk"), qPrintable(messages[0]));
        QCOMPARE(form->Edit1->text(), QString("lost?"));  // the phrase is still there to add again
        QVERIFY(QDir().rmdir("Own Strings.pctalk"));
        settle(*form, [&] { form->FormShow(); });
        settle(*form, [&] { form->BitBtn7Click(); });
        QCOMPARE(fileBytes(), QByteArray("lost?\r\n"));
    }
};

int main(int argc, char** argv) {
    // Errors of the phrase file's work reach the window as results and are raised there,
    // through the application's one handler.
    ParlevoApplication application(argc, argv);
    TestPhrasePages test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_phrase_pages.moc"
