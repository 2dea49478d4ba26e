// Word prediction in the real window, offscreen: learning from what is spoken, the row of
// suggestions under the text and the phrase input, Alt+1 … Alt+5, the setting, Reset; and the
// queue that keeps the model on its own thread, with real files in a temporary folder.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "app/ParlevoApplication.h"
#include "platform/MessageBoxes.h"
#include "support/FakeVoice.h"
#include "ui/PredictionQueue.h"
#include "ui/SuggestionRow.h"
#include "ui/Unit1.h"
#include "ui/WordPrediction.h"

namespace {

// Small word lists instead of the installed ones: English has one, German none.
QStringList seeds(const QString& language) {
    if (language == "en") return {"hello", "help", "world", "would"};
    return {};
}

/// The row's suggestions once it shows new ones after command.
QStringList suggestionsAfter(SuggestionRow* row, const std::function<void()>& command) {
    QSignalSpy shown(row, &SuggestionRow::suggestionsShown);
    command();
    if (!shown.wait(5000)) return {QStringLiteral("(no suggestions shown)")};
    return row->suggestions();
}

}  // namespace

class TestWordPrediction : public QObject {
    Q_OBJECT
    std::shared_ptr<FakeVoice::Log> log;
    std::unique_ptr<QTemporaryDir> folder;
    QString startFolder = QDir::currentPath();

    /// A shown, active window, its phrase file and its model in the temporary folder, with the
    /// small word lists, the text area holding the focus.
    std::unique_ptr<TForm1> startedWindow() {
        auto form = std::make_unique<TForm1>();
        form->Prediction->queue()->setFolder(folder->filePath("prediction"), seeds);
        QSignalSpy refreshed(form.get(), &TForm1::phrasesRefreshed);
        form->show();
        form->activateWindow();
        if (!QTest::qWaitForWindowActive(form.get())) qWarning("the window is not active");
        if (!refreshed.wait(5000)) qWarning("the start-up refresh did not finish");
        form->Memo1->setFocus();
        return form;
    }

    static void learnSpoken(TForm1& form, const QString& text) {
        QSignalSpy learned(form.Prediction->queue(), &PredictionQueue::learned);
        form.SpeakText(text);
        QVERIFY(learned.wait(5000));
        form.Memo1->clear();
    }

private slots:
    void init() {
        log = FakeVoice::install();
        folder = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir::setCurrent(folder->path()));
    }
    void cleanup() {
        QDir::setCurrent(startFolder);
        setQuestionHook({});
        setMessageBoxHook({});
    }

    void spokenWordsAreSuggestedAndAltOneTakesTheFirst() {
        auto form = startedWindow();
        learnSpoken(*form, "Please pass the marmalade. Please pass the marmalade.");
        SuggestionRow* row = form->Prediction->memoRow();
        QVERIFY(row->isVisible());

        // The beginning of a word learned: completed, first among the suggestions.
        QTest::keyClicks(form->Memo1, "Please pass the ma");
        QTRY_COMPARE(row->suggestions().value(0), QString("marmalade"));
        QCOMPARE(row->buttons()[0]->text(), QString("1 marmalade"));
        // Alt+1 puts it with its space in place of "ma", then the next word is asked for.
        QStringList next = suggestionsAfter(
            row, [&] { QTest::keyClick(form->Memo1, Qt::Key_1, Qt::AltModifier); });
        QCOMPARE(form->Memo1->toPlainText(), QString("Please pass the marmalade "));
        QCOMPARE(QApplication::focusWidget(), form->Memo1);
        QVERIFY(!next.isEmpty());
        // One undo step takes the whole word back, and only it.
        next = suggestionsAfter(row, [&] { form->Memo1->undo(); });
        QCOMPARE(form->Memo1->toPlainText(), QString("Please pass the ma"));
        QCOMPARE(next.value(0), QString("marmalade"));
        // A full stop right after a word taken takes the place of its space; one later keeps it.
        QTest::keyClick(form->Memo1, Qt::Key_1, Qt::AltModifier);
        QTest::keyClicks(form->Memo1, ".");
        QCOMPARE(form->Memo1->toPlainText(), QString("Please pass the marmalade."));
        QTest::keyClicks(form->Memo1, " ");
        QTest::keyClicks(form->Memo1, ".");
        QCOMPARE(form->Memo1->toPlainText(), QString("Please pass the marmalade. ."));

        // The next word after a space: the one learned after these two.
        form->Memo1->clear();
        next = suggestionsAfter(row, [&] { QTest::keyClicks(form->Memo1, "Please pass "); });
        QCOMPARE(next.value(0), QString("the"));

        // A key with no suggestion behind it types nothing and inserts nothing.
        form->Memo1->clear();
        QTest::keyClicks(form->Memo1, "zzz");
        QTRY_VERIFY(row->suggestions().size() < 5);
        const int shown = int(row->suggestions().size());
        QTest::keyClick(form->Memo1, Qt::Key(Qt::Key_1 + shown), Qt::AltModifier);
        QCOMPARE(form->Memo1->toPlainText(), QString("zzz"));
    }

    void thePhraseInputHasItsOwnRowAndAClickTakesAWord() {
        auto form = startedWindow();
        // An added phrase is learned.
        QSignalSpy learned(form->Prediction->queue(), &PredictionQueue::learned);
        form->Edit1->setText("Could you open the window");
        form->BitBtn7Click();
        QVERIFY(learned.wait(5000));
        form->PageControl1->setCurrentWidget(form->TabSheet2);
        form->Edit1->setFocus();
        SuggestionRow* row = form->Prediction->editRow();
        QVERIFY(row->isVisible());
        QTest::keyClicks(form->Edit1, "open the wi");
        QTRY_VERIFY(row->suggestions().contains("window"));
        const int index = int(row->suggestions().indexOf("window"));
        QTest::mouseClick(row->buttons()[size_t(index)], Qt::LeftButton);
        QCOMPARE(form->Edit1->text(), QString("open the window "));
        // The click left the focus in the input; one undo takes the word back.
        QCOMPARE(QApplication::focusWidget(), form->Edit1);
        form->Edit1->undo();
        QCOMPARE(form->Edit1->text(), QString("open the wi"));
        QTest::mouseClick(row->buttons()[size_t(index)], Qt::LeftButton);
        QTest::keyClicks(form->Edit1, "?");
        QCOMPARE(form->Edit1->text(), QString("open the window?"));
        // The text area's row is not the one filled.
        QVERIFY(form->Prediction->memoRow()->suggestions().isEmpty());
    }

    void theRowsNeverTakeTheFocus() {
        auto form = startedWindow();
        for (SuggestionRow* row : {form->Prediction->memoRow(), form->Prediction->editRow()}) {
            QCOMPARE(row->focusPolicy(), Qt::NoFocus);
            for (const QWidget* child : row->findChildren<QWidget*>())
                QCOMPARE(child->focusPolicy(), Qt::NoFocus);
        }
        // Tab from the text area goes to the next control, past the row.
        QTest::keyClicks(form->Memo1, "he");
        QTRY_VERIFY(!form->Prediction->memoRow()->suggestions().isEmpty());
        QTest::keyClick(form->Memo1, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), form->BitBtn3);
    }

    void theSettingHidesTheRows() {
        auto form = startedWindow();
        QVERIFY(form->CheckBox6->isChecked());
        QVERIFY(!form->CheckBox7->isChecked());
        form->CheckBox6->setChecked(false);
        QVERIFY(!form->Prediction->memoRow()->isVisible());
        QVERIFY(!form->Prediction->editRow()->isVisible());
        QVERIFY(!form->CheckBox7->isEnabled());
        // Typing asks nothing, and Alt+1 inserts nothing.
        QSignalSpy answers(form->Prediction->queue(), &PredictionQueue::suggested);
        QTest::keyClicks(form->Memo1, "he");
        QTest::keyClick(form->Memo1, Qt::Key_1, Qt::AltModifier);
        QVERIFY(!form->Memo1->toPlainText().contains("help"));
        QCoreApplication::processEvents();
        QVERIFY(!answers.wait(300));
        form->CheckBox6->setChecked(true);
        QVERIFY(form->Prediction->memoRow()->isVisible());
    }

    void documentsAreLearnedOnlyWhenAsked() {
        auto form = startedWindow();
        auto open = [&](const QString& name, const QByteArray& text) {
            QFile file(folder->filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(text);
            file.close();
            QSignalSpy loaded(form.get(), &TForm1::textFileLoaded);
            form->OpenTextFile(file.fileName());
            QVERIFY(loaded.wait(5000));
        };
        open("first.txt", "Quokkas quokkas quokkas.");
        form->CheckBox7->setChecked(true);
        QSignalSpy learned(form->Prediction->queue(), &PredictionQueue::learned);
        open("second.txt", "Wombats wombats wombats.");
        QVERIFY(learned.wait(5000));
        // Speaking a document teaches nothing more.
        form->BitBtn1Click();
        form->Memo1->clear();
        SuggestionRow* row = form->Prediction->memoRow();
        QCOMPARE(suggestionsAfter(row, [&] { QTest::keyClicks(form->Memo1, "Wo"); }).value(0),
                 QString("Wombats"));
        form->Memo1->clear();
        const QStringList words =
            suggestionsAfter(row, [&] { QTest::keyClicks(form->Memo1, "Qu"); });
        QVERIFY2(!words.contains("Quokkas"), qPrintable(words.join(',')));
        QCOMPARE(learned.size(), 1);
    }

    void resetForgetsWhatWasLearnedAfterAsking() {
        auto form = startedWindow();
        learnSpoken(*form, "Zanzibar");
        // Saved a few seconds after learning: at once here.
        QSignalSpy saved(form->Prediction->queue(), &PredictionQueue::saved);
        form->Prediction->queue()->saveNow();
        QVERIFY(saved.wait(5000));
        const QString file = folder->filePath("prediction/en.model");
        QVERIFY(QFile::exists(file));

        QStringList asked;
        setQuestionHook([&](const QString&, const QString& text) {
            asked << text;
            return false;
        });
        form->ResetPrediction1->trigger();
        QCOMPARE(asked.size(), 1);
        SuggestionRow* row = form->Prediction->memoRow();
        QStringList words = suggestionsAfter(row, [&] { QTest::keyClicks(form->Memo1, "Za"); });
        QCOMPARE(words.value(0), QString("Zanzibar"));

        setQuestionHook([](const QString&, const QString&) { return true; });
        QSignalSpy reset(form->Prediction->queue(), &PredictionQueue::resetDone);
        form->ResetPrediction1->trigger();
        QVERIFY(reset.wait(5000));
        QCOMPARE(reset.first().first().toString(), QString());
        QVERIFY(!QFile::exists(file));
        words = suggestionsAfter(row, [&] { QTest::keyClicks(form->Memo1, "n"); });
        QVERIFY2(!words.contains("Zanzibar"), qPrintable(words.join(',')));
    }

    void aDamagedModelFileIsSaidOnceAndItsGoodLinesKept() {
        QVERIFY(QDir().mkpath(folder->filePath("prediction")));
        QFile model(folder->filePath("prediction/en.model"));
        QVERIFY(model.open(QIODevice::WriteOnly));
        model.write("parlevo-prediction\t1\n7\tZanzibar\nnot a count\n");
        model.close();
        QStringList messages;
        setMessageBoxHook(
            [&](MessageKind, const QString&, const QString& text) { messages << text; });
        auto form = startedWindow();
        SuggestionRow* row = form->Prediction->memoRow();
        const QStringList words =
            suggestionsAfter(row, [&] { QTest::keyClicks(form->Memo1, "Za"); });
        QCOMPARE(words.value(0), QString("Zanzibar"));
        QTRY_COMPARE(messages.size(), 1);
        QVERIFY2(messages.first().contains("en.model") && messages.first().contains("line 3"),
                 qPrintable(messages.first()));
        setMessageBoxHook({});
    }

    void theQueueDropsStaleAnswersAndFallsBackToEnglish() {
        PredictionQueue queue(QString(), nullptr, seeds);
        QSignalSpy answers(&queue, &PredictionQueue::suggested);
        // Three keystrokes in a row: only the last is answered.
        queue.suggest("say ", "en");
        queue.suggest("say h", "en");
        const int last = queue.suggest("say he", "en");
        QVERIFY(answers.wait(5000));
        QCoreApplication::processEvents();
        QCOMPARE(answers.size(), 1);
        QCOMPARE(answers.first().first().toInt(), last);
        QCOMPARE(answers.first().last().toStringList(), QStringList({"help", "hello"}));

        // German has no word list and nothing learned: English words are offered.
        answers.clear();
        queue.suggest("so wo", "de-AT");
        QVERIFY(answers.wait(5000));
        QCOMPARE(answers.first().last().toStringList(), QStringList({"world", "would"}));
        // Once something is learned in German, German is offered.
        queue.learn("Wohnung Wohnung", "de");
        answers.clear();
        queue.suggest("so wo", "de");
        QVERIFY(answers.wait(5000));
        QCOMPARE(answers.first().last().toStringList(), QStringList{"Wohnung"});
    }

    void learnedWordsAreKeptPerLanguageAcrossRuns() {
        const QString models = folder->filePath("prediction");
        {
            PredictionQueue queue(models, nullptr, seeds);
            queue.learn("Kartoffelsalat", "de");
            queue.learn("Kangaroo", "en");
        }  // saved as the queue ends
        QVERIFY(QFile::exists(models + "/de.model"));
        QVERIFY(QFile::exists(models + "/en.model"));
        PredictionQueue queue(models, nullptr, seeds);
        QSignalSpy answers(&queue, &PredictionQueue::suggested);
        queue.suggest("Ka", "de");
        QVERIFY(answers.wait(5000));
        QCOMPARE(answers.first().last().toStringList(), QStringList{"Kartoffelsalat"});
    }
};

int main(int argc, char** argv) {
    ParlevoApplication application(argc, argv);
    TestWordPrediction test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_word_prediction.moc"
