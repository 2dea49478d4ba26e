// Following the speech: the word heard highlighted in the text area, Speak from Cursor, Speak
// Selection, and Next and Previous Sentence while the text is spoken.
#include <QAction>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSlider>

#include "platform/ErrorBoundary.h"
#include "speech/SpeechLib_TLB.h"
#include "ui/SentenceJumps.h"
#include "ui/SpeechHighlighter.h"
#include "ui/SpokenTextMap.h"
#include "ui/TextFileDrop.h"
#include "ui/Unit1.h"
#include "ui/WordPrediction.h"

void TForm1::buildFollowAlongCommands() {
    auto item = [this](const char* name, const QString& caption, const QKeySequence& shortcut) {
        auto* action = new QAction(caption, this);
        action->setObjectName(QLatin1String(name));
        action->setShortcut(shortcut);
        action->setShortcutContext(Qt::ApplicationShortcut);
        Tools1->addAction(action);
        return action;
    };
    // Keys nothing else uses: not the menus' own, nor the text area's editing and moving keys.
    Tools1->addSeparator();
    SpeakFromCursor1 = item("SpeakFromCursor1", tr("Speak from &Cursor"), QKeySequence(Qt::Key_F5));
    SpeakSelection1 = item("SpeakSelection1", tr("Speak &Selection"), QKeySequence(Qt::Key_F6));
    SpeakSelection1->setEnabled(false);
    PreviousSentence1 =
        item("PreviousSentence1", tr("&Previous Sentence"), QKeySequence(Qt::ALT | Qt::Key_Left));
    NextSentence1 =
        item("NextSentence1", tr("&Next Sentence"), QKeySequence(Qt::ALT | Qt::Key_Right));

    Highlighter = new SpeechHighlighter(Memo1);
    Highlighter->setObjectName(QStringLiteral("Highlighter"));
    new TextFileDrop(Memo1->viewport(), [this](const QString& path) {
        guarded([this, path] { OpenTextFile(path); })();
    });
}

void TForm1::connectFollowAlong() {
    connect(SpeakFromCursor1, &QAction::triggered, this,
            guarded(this, &TForm1::SpeakFromCursor1Click));
    connect(SpeakSelection1, &QAction::triggered, this,
            guarded(this, &TForm1::SpeakSelection1Click));
    connect(NextSentence1, &QAction::triggered, this, guarded(this, &TForm1::NextSentence1Click));
    connect(PreviousSentence1, &QAction::triggered, this,
            guarded(this, &TForm1::PreviousSentence1Click));
    connect(Memo1, &QPlainTextEdit::copyAvailable, SpeakSelection1,
            guarded(SpeakSelection1, &QAction::setEnabled));
    // The voice's events come on this thread, from whichever voice object speaks now.
    SpVoice1->OnWord = [this](TSpVoice*, int32_t, QVariant, int32_t position, int32_t length) {
        Highlighter->word(position, length);
    };
    SpVoice1->OnSentence = [this](TSpVoice*, int32_t, QVariant, int32_t position, int32_t length) {
        Highlighter->sentence(position, length);
    };
    SpVoice1->OnEndStream = [this](TSpVoice*, int32_t, QVariant) {
        Highlighter->end();
        if (arrivingSpeech == ArrivingSpeech::ToTheEnd) speakArrived();
    };
}

void TForm1::speakMemoFrom(int documentStart, int documentEnd) {
    const QString text = Memo1Text();
    const qsizetype from = SpokenTextMap::spokenOffsetOf(text, documentStart);
    const qsizetype to =
        documentEnd < 0 ? text.size() : SpokenTextMap::spokenOffsetOf(text, documentEnd);
    speakMemoSpoken(text, from, to);
    // To the end of a document still arriving: reading goes on into what arrives.
    arrivingSpeech =
        documentEnd < 0 && documentArriving ? ArrivingSpeech::ToTheEnd : ArrivingSpeech::None;
    arrivedSpokenTo = text.size();
}

void TForm1::speakArrived() {
    const QString text = Memo1Text();
    if (text.size() <= arrivedSpokenTo) {
        // Nothing more yet: the next piece goes on from here, if one is still coming.
        arrivingSpeech = documentArriving ? ArrivingSpeech::WaitingForMore : ArrivingSpeech::None;
        return;
    }
    speakMemoSpoken(text, arrivedSpokenTo, text.size());
    arrivingSpeech = documentArriving ? ArrivingSpeech::ToTheEnd : ArrivingSpeech::None;
    arrivedSpokenTo = text.size();
}

void TForm1::speakMemoSpoken(const QString& text, qsizetype from, qsizetype to) {
    // As Speak does: a fresh voice cuts off what was said, then rate, volume and voice; the
    // text area is never cleared here.
    SpVoice1->Disconnect();
    SpVoice1->Speak(from == 0 && to == text.size() ? text : text.mid(from, to - from),
                    SVSFlagsAsync);
    SpVoice1->SetRate(TrackBar2->value());
    SpVoice1->SetVolume(TrackBar1->value());
    applyVoice();
    Highlighter->begin(SpokenTextMap(text, from));
    Paused = false;
}

void TForm1::SpeakFromCursor1Click() {
    // A cursor inside a word speaks the whole word.
    const int start =
        SentenceJumps::startOfWord(*Memo1->document(), Memo1->textCursor().position());
    speakMemoFrom(start, -1);
    if (memo1DocumentPath.isEmpty()) Prediction->learnSpoken(Memo1PlainText().mid(start));
}

void TForm1::SpeakSelection1Click() {
    const QTextCursor cursor = Memo1->textCursor();
    if (!cursor.hasSelection()) return;
    speakMemoFrom(cursor.selectionStart(), cursor.selectionEnd());
    if (memo1DocumentPath.isEmpty())
        Prediction->learnSpoken(Memo1PlainText().mid(
            cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()));
}

int TForm1::cursorSentenceStart() const {
    return SentenceJumps::startOfSentence(*Memo1->document(), Memo1->textCursor().position());
}

void TForm1::NextSentence1Click() {
    int current = Highlighter->sentenceStart();
    // The text area's speech is not under way: from the sentence after the cursor's.
    if (current < 0) current = cursorSentenceStart();
    const int next = SentenceJumps::next(*Memo1->document(), current);
    if (next >= 0) speakMemoFrom(next, -1);
}

void TForm1::PreviousSentence1Click() {
    const int speaking = Highlighter->sentenceStart();
    const int current = speaking >= 0 ? speaking : cursorSentenceStart();
    // Within a sentence's first second, Previous means the one before, as in media players;
    // later it starts the sentence again. With nothing of the text area being spoken it is the
    // sentence before the cursor's (the cursor's own when it is the first).
    int target = current;
    if (speaking < 0 || Highlighter->sentenceHeardMs() < 1000) {
        const int previous = SentenceJumps::previous(*Memo1->document(), current);
        if (previous >= 0) target = previous;
    }
    speakMemoFrom(target, -1);
}
