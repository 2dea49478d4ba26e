// The word heard highlighted in the text area, through the real voice object and espeak-ng
// into a memory sink: Word events become the right ranges, and an edit stops the highlight.
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include "engine/MemoryAudioSink.h"
#include "engine/SpeechRuntime.h"
#include "speech/ClassRegistry.h"
#include "speech/SpeechLib_TLB.h"
#include "support/TestSpeechRuntime.h"
#include "ui/SpeechHighlighter.h"
#include "ui/Unit1.h"

namespace {

/// The text of the range shown as the word, or empty.
QString highlightedWord(const QPlainTextEdit& area) {
    const QList<QTextEdit::ExtraSelection> shown = area.extraSelections();
    return shown.isEmpty() ? QString() : shown.last().cursor.selectedText();
}

}  // namespace

class TestHighlight : public QObject {
    Q_OBJECT
    QTemporaryDir folder;  // the window keeps its phrase file here
    const QString startFolder = QDir::currentPath();
    MemoryAudioSink::Pacing pacing = MemoryAudioSink::Pacing::AsFastAsPossible;

private slots:
    void initTestCase() {
        QVERIFY(QDir::setCurrent(folder.path()));
        registerEspeakVoiceClass(testSpeechRuntime(),
                                 [this] { return std::make_shared<MemoryAudioSink>(pacing); });
    }
    void cleanupTestCase() {
        ClassRegistry::instance().unregisterClass(CLASS_SpVoice);
        QDir::setCurrent(startFolder);
    }

    void wordEventsHighlightTheirWords() {
        pacing = MemoryAudioSink::Pacing::AsFastAsPossible;
        TForm1 form;
        // Line breaks (CR LF for the voice), a combining accent and a no-break space before
        // the last words: none of them may shift the highlight.
        form.Memo1->setPlainText(
            QStringLiteral("Good morning.\nThe cafe\u0301 is\u00a0open.\n\nSee you."));
        QStringList words;
        const TSpVoiceWord highlight = form.SpVoice1->OnWord;
        form.SpVoice1->OnWord = [&](TSpVoice* voice, int32_t stream, QVariant position, int32_t at,
                                    int32_t length) {
            highlight(voice, stream, position, at, length);
            words << highlightedWord(*form.Memo1);
        };
        bool ended = false;
        const TSpVoiceEndStream endHighlight = form.SpVoice1->OnEndStream;
        form.SpVoice1->OnEndStream = [&](TSpVoice* voice, int32_t stream, QVariant position) {
            endHighlight(voice, stream, position);
            ended = true;
        };
        form.BitBtn1Click();
        QTRY_VERIFY_WITH_TIMEOUT(ended, 10000);
        QCOMPARE(words,
                 (QStringList{"Good", "morning", "The", "cafe\u0301", "is", "open", "See", "you"}));
        QVERIFY(form.Memo1->extraSelections().isEmpty());  // the end of speech removes it
    }

    void pauseKeepsItAndAnEditStopsIt() {
        pacing = MemoryAudioSink::Pacing::RealTime;
        TForm1 form;
        form.Memo1->setPlainText(QStringLiteral(
            "One two three four five six seven eight nine ten eleven twelve thirteen."));
        form.BitBtn1Click();
        QTRY_VERIFY_WITH_TIMEOUT(!highlightedWord(*form.Memo1).isEmpty(), 5000);
        form.BitBtn2Click();
        const QString paused = highlightedWord(*form.Memo1);
        QTest::qWait(300);
        QCOMPARE(highlightedWord(*form.Memo1), paused);

        form.BitBtn1Click();  // resumes
        form.Memo1->moveCursor(QTextCursor::End);
        form.Memo1->insertPlainText(QStringLiteral(" Added."));
        QVERIFY(!form.Highlighter->isActive());
        QTRY_VERIFY(form.Memo1->extraSelections().isEmpty());
        QTest::qWait(300);
        QVERIFY(form.Memo1->extraSelections().isEmpty());                // more words, no highlight
        QCOMPARE(form.SpVoice1->Status().RunningState, SRSEIsSpeaking);  // the speech goes on
    }

    // The document lets go of its cursors while it is being replaced: the highlight's must go
    // after that, not from inside the change (this once corrupted the heap).
    void theTextReplacedWhileHighlighted() {
        pacing = MemoryAudioSink::Pacing::RealTime;
        TForm1 form;
        for (const bool clear : {false, true}) {
            form.Memo1->setPlainText(QStringLiteral("Alpha beta gamma delta epsilon zeta eta."));
            form.BitBtn1Click();
            QTRY_VERIFY_WITH_TIMEOUT(!highlightedWord(*form.Memo1).isEmpty(), 5000);
            if (clear)
                form.BitBtn3Click();
            else
                form.Memo1->setPlainText(QStringLiteral("Something else entirely."));
            QTRY_VERIFY(form.Memo1->extraSelections().isEmpty());
            QVERIFY(!form.Highlighter->isActive());
        }
    }

    void aPhraseHighlightsNothing() {
        pacing = MemoryAudioSink::Pacing::RealTime;
        TForm1 form;
        form.Memo1->setPlainText(QStringLiteral("Hello there, how are you today?"));
        // Each word heard of the phrase is a moment the text area could wrongly show it.
        int wordsHeard = 0;
        QStringList shown;
        const TSpVoiceWord highlight = form.SpVoice1->OnWord;
        form.SpVoice1->OnWord = [&](TSpVoice* voice, int32_t stream, QVariant position, int32_t at,
                                    int32_t length) {
            highlight(voice, stream, position, at, length);
            ++wordsHeard;
            if (!form.Memo1->extraSelections().isEmpty() || form.Highlighter->isActive())
                shown << highlightedWord(*form.Memo1);
        };
        form.SpeakPhrase(QStringLiteral("Hello there"));
        QTRY_COMPARE_WITH_TIMEOUT(wordsHeard, 2, 5000);
        QVERIFY2(shown.isEmpty(), qPrintable(shown.join(u'|')));
        QVERIFY(form.Memo1->extraSelections().isEmpty());
        QVERIFY(!form.Highlighter->isActive());
    }
};

QTEST_MAIN(TestHighlight)
#include "tst_highlight.moc"
