// What was said, in the real window offscreen with real files in a temporary folder: the
// history kept across a restart (0600), Repeat Last, Keep history off, Clear History, a damaged
// line, Enter in the phrase input, and the echo while typing, heard through the voice objects.
#include <sys/stat.h>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

#include "app/ParlevoApplication.h"
#include "platform/MessageBoxes.h"
#include "support/FakeVoice.h"
#include "support/FileFaults.h"
#include "text/TypingEcho.h"
#include "ui/Unit1.h"

namespace {

// The texts each voice object was asked to say: the window's (flags 1, a new object for each)
// and the echo's (flags 3: purge before speaking, its one object).
struct Heard {
    QStringList window, echo;
};

Heard heard(FakeVoice::Log& log) {
    Heard said;
    static const QRegularExpression speak(QStringLiteral("^\\d+:Speak\\((.*),(\\d+)\\)$"),
                                          QRegularExpression::DotMatchesEverythingOption);
    for (const QString& call : log.take()) {
        const QRegularExpressionMatch match = speak.match(call);
        if (!match.hasMatch()) continue;
        (match.captured(2) == "3" ? said.echo : said.window) << match.captured(1);
    }
    return said;
}

QStringList listed(const TForm1& form) {
    QStringList texts;
    for (const SpokenEntry& entry : form.History().entries()) texts << entry.text;
    return texts;
}

}  // namespace

class TestHistory : public QObject {
    Q_OBJECT
    std::shared_ptr<FakeVoice::Log> log;
    std::unique_ptr<QTemporaryDir> folder;
    QString startFolder = QDir::currentPath();
    QStringList messages;

    QString historyFile() const { return folder->filePath("data/history.tsv"); }

    /// A shown window on the temporary folder's settings and data, its history read.
    std::unique_ptr<TForm1> startedWindow() {
        auto form = std::make_unique<TForm1>(nullptr, folder->filePath("settings.ini"));
        QSignalSpy read(form.get(), &TForm1::historyFileDone);
        form->setHistoryFolder(folder->filePath("data"));
        form->show();
        if (form->CheckBox3->isChecked() && !read.wait(5000)) qWarning("the history was not read");
        return form;
    }

    /// Waits until what the window said so far is written.
    static bool written(TForm1& form) {
        QSignalSpy done(&form, &TForm1::historyFileDone);
        return done.wait(5000);
    }

private slots:
    void init() {
        log = FakeVoice::install();
        folder = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir::setCurrent(folder->path()));  // the phrase file goes here
        messages.clear();
        setMessageBoxHook(
            [this](MessageKind, const QString&, const QString& text) { messages << text; });
    }
    void cleanup() {
        QDir::setCurrent(startFolder);
        setMessageBoxHook({});
        setQuestionHook({});
    }

    void whatWasSaidIsKeptAcrossARestart() {
        {
            auto form = startedWindow();
            QTest::mouseClick(form->PhraseButtons.front(), Qt::LeftButton);
            const QString board = form->PhraseButtons.front()->text();
            form->Edit1->setText("Please open the window");
            QTest::keyClick(form->Edit1, Qt::Key_Return);  // Enter speaks the input
            QCOMPARE(form->Edit1->selectedText(), QString("Please open the window"));
            QTest::keyClick(form->Edit1, Qt::Key_Return);  // again: one entry, the newer time
            form->Memo1->setPlainText("Two lines\nof text");
            QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
            form->Memo1->setPlainText(QString(500, u'x'));  // a document, not an utterance
            QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
            QVERIFY(written(*form));
            QCOMPARE(heard(*log).window,
                     QStringList({board, "Please open the window", "Please open the window",
                                  "Two lines\r\nof text", QString(500, u'x')}));
            QCOMPARE(listed(*form),
                     QStringList({"Two lines\nof text", "Please open the window", board}));
            QCOMPARE(form->ListBox2->count(), 3);
            QVERIFY(form->ListBox2->item(0)->text().endsWith("Two lines of text"));
        }
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(historyFile()).constData(), &info), 0);
        QCOMPARE(info.st_mode & 07777, mode_t(0600));
        QVERIFY(FileFaults::contents(historyFile()).endsWith("Z\tTwo lines\\nof text\n"));

        auto form = startedWindow();
        const QStringList before = listed(*form);
        QCOMPARE(before.size(), 3);
        QCOMPARE(before.first(), QString("Two lines\nof text"));
        // F8 from the text page says the newest again.
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        QTest::keyClick(form->Memo1, Qt::Key_F8);
        QCOMPARE(heard(*log).window, QStringList{"Two lines\nof text"});
        // A click on an older entry says it, and it becomes the newest.
        QListWidget* list = form->ListBox2;
        form->PageControl1->setCurrentWidget(form->TabSheet2);
        form->PageControl2->setCurrentWidget(form->TabSheet5);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(2)).center());
        QCOMPARE(heard(*log).window, QStringList{before[2]});
        QCOMPARE(listed(*form), QStringList({before[2], before[0], before[1]}));
        // Enter on the selected entry says it again.
        list->setFocus();
        list->setCurrentRow(2);
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(heard(*log).window, QStringList{before[1]});
        QCOMPARE(listed(*form), QStringList({before[1], before[2], before[0]}));
        QVERIFY(written(*form));
        QVERIFY(messages.isEmpty());
    }

    void repeatLastWithNothingSaidSaysSoInTheStatusBar() {
        auto form = startedWindow();
        form->RepeatLast1->trigger();
        QCOMPARE(form->statusBar()->currentMessage(), QString("Nothing has been said yet."));
        QVERIFY(heard(*log).window.isEmpty());
        QVERIFY(messages.isEmpty());
    }

    void keepHistoryOffWritesNothingAndRemovesTheFile() {
        {
            auto form = startedWindow();
            form->SpeakPhrase("kept");
            QVERIFY(written(*form));
            QVERIFY(QFile::exists(historyFile()));
            form->CheckBox3->click();
            QVERIFY(written(*form));
            QVERIFY(!QFile::exists(historyFile()));
            form->SpeakPhrase("not kept");
            // This run's list stays, for Repeat Last.
            QCOMPARE(listed(*form), QStringList({"not kept", "kept"}));
        }
        // The window waited for its file work as it closed: nothing was written.
        QVERIFY(!QFile::exists(historyFile()));
        auto form = startedWindow();  // the choice is remembered
        QVERIFY(!form->CheckBox3->isChecked());
        QVERIFY(form->History().isEmpty());
        form->SpeakPhrase("still not kept");
        QVERIFY(!QFile::exists(historyFile()));
        QCOMPARE(FileFaults::entries(folder->filePath("data")), QStringList());
    }

    void clearingEmptiesTheListAndTheFileOnlyWhenConfirmed() {
        auto form = startedWindow();
        form->SpeakPhrase("one");
        form->SpeakPhrase("two");
        QVERIFY(written(*form));
        QStringList asked;
        bool answer = false;
        setQuestionHook([&](const QString&, const QString& text) {
            asked << text;
            return answer;
        });
        form->BitBtn19->click();
        QCOMPARE(asked, QStringList{"Clear the history of what was said? Entries in it: 2."});
        QCOMPARE(listed(*form), QStringList({"two", "one"}));
        answer = true;
        form->BitBtn19->click();
        QVERIFY(written(*form));
        QVERIFY(form->History().isEmpty());
        QCOMPARE(form->ListBox2->count(), 0);
        QCOMPARE(FileFaults::contents(historyFile()), QByteArray());
    }

    void aDamagedLineIsSkippedAndTheRestLoad() {
        QVERIFY(QDir().mkpath(folder->filePath("data")));
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const QDateTime old(QDate(2020, 1, 2), QTime(14, 1), Qt::UTC);
        QVERIFY(FileFaults::writeBytes(historyFile(), old.toString(Qt::ISODate).toUtf8() +
                                                          "\tfirst\n"
                                                          "2026-12-16T14:02:00Z\tbad \\q escape\n"
                                                          "garbage\n" +
                                                          now.toString(Qt::ISODate).toUtf8() +
                                                          "\tlast\n"));
        auto form = startedWindow();
        QCOMPARE(listed(*form), QStringList({"last", "first"}));
        QCOMPARE(form->statusBar()->currentMessage(),
                 QString("Damaged lines of the history file were left out: 2."));
        QVERIFY(messages.isEmpty());
        // Today's entry shows its time alone, an older one its date too.
        QCOMPARE(form->ListBox2->item(0)->text(), now.toLocalTime().toString("HH:mm") + "   last");
        QCOMPARE(form->ListBox2->item(1)->text(),
                 QLocale().toString(old.toLocalTime().date(), QLocale::ShortFormat) + " " +
                     old.toLocalTime().toString("HH:mm") + "   first");
    }

    void addToPhrasesSavesTheEntryInTheCategory() {
        auto form = startedWindow();
        form->SpeakPhrase("Call my daughter");
        form->ListBox2->setCurrentRow(0);
        QSignalSpy refreshed(form.get(), &TForm1::phrasesRefreshed);
        form->BitBtn18->click();
        QVERIFY(refreshed.wait(5000));
        QCOMPARE(FileFaults::contents("Own Strings.pctalk"), QByteArray("Call my daughter\r\n"));
    }

    void echoSaysEachWordAsItIsFinished() {
        auto form = startedWindow();
        form->ComboBox4->setCurrentIndex(int(EchoMode::Words));
        form->SpeakPhrase("said before");
        heard(*log);
        QTest::keyClicks(form->Memo1, "Hello big world. ");
        QTest::keyClicks(form->Edit1, "nice day");
        QTest::keyClick(form->Edit1, Qt::Key_Return);  // ends the word, and speaks the input
        const Heard said = heard(*log);
        QCOMPARE(said.echo, QStringList({"Hello", "big", "world", "nice", "day"}));
        QCOMPARE(said.window, QStringList{"nice day"});
        // The echo stopped nothing the window said, and is no utterance of the history.
        QVERIFY(!log->calls.join(' ').contains("Disconnect"));
        QCOMPARE(listed(*form), QStringList({"nice day", "said before"}));

        form->ComboBox4->setCurrentIndex(int(EchoMode::Sentences));
        QTest::keyClicks(form->Memo1, "Yes! Why not?");
        QCOMPARE(heard(*log).echo, QStringList({"Yes!", "Why not?"}));
        form.reset();
        auto again = startedWindow();  // the mode is remembered
        QCOMPARE(again->ComboBox4->currentIndex(), int(EchoMode::Sentences));

        // An echo that cannot speak turns off and says why in the status bar, not in a box
        // that would take the keys being typed; the keys still go into the text.
        log->failSpeakWith = "Cannot connect to the sound server";
        QTest::keyClicks(again->Memo1, "No sound. Still typing.");
        QCOMPARE(again->Memo1->toPlainText(), QString("No sound. Still typing."));
        QCOMPARE(again->ComboBox4->currentIndex(), int(EchoMode::Off));
        QCOMPARE(again->statusBar()->currentMessage(),
                 QString("The echo is off: Cannot connect to the sound server"));
        QVERIFY(messages.isEmpty());
    }
};

int main(int argc, char** argv) {
    ParlevoApplication application(argc, argv);
    TestHistory test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_history.moc"
