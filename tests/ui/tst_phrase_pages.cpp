// The phrase pages in the real window, offscreen: start-up, Add, Delete, speaking a row or a
// board button, and errors of the phrase file, with real files in a temporary current folder.
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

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

    /// A shown window whose start-up has run.
    std::unique_ptr<TForm1> startedWindow() {
        auto form = std::make_unique<TForm1>();
        form->show();
        // The start-up runs from the loop right after the window appears.
        QCoreApplication::processEvents();
        return form;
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
            QTest::mouseClick(form->BitBtn7, Qt::LeftButton);
        }
        QCOMPARE(fileBytes(), QByteArray("Apple\r\nbanana\r\nbanana\r\ncherry\r\n"));
        QCOMPARE(gridRows(*form), QStringList({"Apple", "banana", "banana", "cherry"}));
        QVERIFY(form->Edit1->text().isEmpty());
        QCOMPARE(form->PageControl1->currentWidget(), form->TabSheet2);
        QCOMPARE(form->PageControl2->currentWidget(), form->TabSheet3);
        QVERIFY(speakCalls(*log).isEmpty());  // filling the grid speaks nothing
    }

    void emptyAddChangesNothing() {
        QFile::remove("Own Strings.pctalk");
        auto form = startedWindow();
        form->PageControl1->setCurrentWidget(form->TabSheet1);
        QVERIFY(writePhraseFile("b\na\n"));  // unsorted: a refresh would rewrite it
        form->BitBtn7Click();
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
        form->BitBtn9Click();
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
        form->BitBtn11Click();
        QCOMPARE(messages, QStringList{"info: String does not exist"});
        QCOMPARE(form->Edit1->text(), QString("zzz"));
        QCOMPARE(fileBytes(), QByteArray("a\r\nb\r\nb\r\n"));

        form->PageControl1->setCurrentWidget(form->TabSheet1);
        form->Edit1->setText("b");
        form->BitBtn11Click();
        QCOMPARE(messages.last(), QString("info: String successfully deleted"));
        QVERIFY(form->Edit1->text().isEmpty());
        QCOMPARE(fileBytes(), QByteArray("a\r\nb\r\n"));
        QCOMPARE(gridRows(*form), QStringList({"a", "b"}));
        QCOMPARE(form->PageControl1->currentWidget(),
                 form->TabSheet1);  // delete brings no page forward
    }

    void aFileThatCannotBeRewrittenStillShowsItsPhrases() {
        QVERIFY(writePhraseFile("b\r\na\r\n"));
        FileFaults::Immutable locked("Own Strings.pctalk");
        if (!locked.ok()) QSKIP("chattr +i is not available here");
        TForm1 form;
        try {
            form.BitBtn9Click();
            QFAIL("a refresh that could not write reported nothing");
        } catch (const EInOutError& error) {
            QCOMPARE(error.Message,
                     QString("Cannot write file \"%1\". Operation not permitted")
                         .arg(QDir::current().absoluteFilePath("Own Strings.pctalk")));
        }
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
        try {
            form->BitBtn7Click();
            QFAIL("Add should raise");
        } catch (const EInOutError& error) {
            QVERIFY2(error.Message.contains("Own Strings.pctalk"), qPrintable(error.Message));
        }
        QCOMPARE(form->Edit1->text(), QString("lost?"));  // the phrase is still there to add again
        QVERIFY(QDir().rmdir("Own Strings.pctalk"));
        form->FormShow();
        form->BitBtn7Click();
        QCOMPARE(fileBytes(), QByteArray("lost?\r\n"));
    }
};

QTEST_MAIN(TestPhrasePages)
#include "tst_phrase_pages.moc"
