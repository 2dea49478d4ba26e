// The speaking commands: Speak (also resumes), Pause, Clear (also stops), the three sliders,
// and speaking one phrase. Each returns at once; the voice speaks on its own threads.
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSlider>
#include <QTextDocument>

#include "speech/SpeechLib_TLB.h"
#include "text/LineBreaks.h"
#include "ui/SpeechHighlighter.h"
#include "ui/SpokenTextMap.h"
#include "ui/Unit1.h"
#include "ui/VoicePreview.h"
#include "ui/VoiceSelection.h"
#include "ui/WordPrediction.h"

QString TForm1::Memo1PlainText() const {
    // The raw text keeps what toPlainText() would change (no-break spaces); only the
    // paragraph separators between lines become line feeds.
    QString text = Memo1->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));  // Shift+Enter
    return text;
}

QString TForm1::Memo1Text() const {
    // A document still entering the area: all of it that has arrived.
    // Read once, so the check and the use see the same object.
    if (const PlainTextFiller* filler = memo1Filler.data()) return filler->text();
    // Straight from the raw text: paragraph separators, and line separators from Shift+Enter.
    if (!memo1TextCache)
        memo1TextCache = LineBreaks::withCrLf(Memo1->document()->toRawText(),
                                              QChar::ParagraphSeparator, QChar::LineSeparator);
    return *memo1TextCache;
}

void TForm1::BitBtn1Click() {
    if (Paused) {
        SpVoice1->Resume();
    } else {
        SpVoice1->Disconnect();  // drops the current voice, which ends whatever it was saying
        const QString text = Memo1Text();
        // A short text is kept in the history, as said; a long one is a document to read.
        if (text.size() < 500)
            recordUtterance(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        SpVoice1->Speak(text, SVSFlagsAsync);
        // Typed text is learned; a document only when learning from documents is asked.
        if (memo1DocumentPath.isEmpty()) Prediction->learnSpoken(text);
        Highlighter->begin(SpokenTextMap(text, 0));
        arrivingSpeech = documentArriving ? ArrivingSpeech::ToTheEnd : ArrivingSpeech::None;
        arrivedSpokenTo = text.size();
    }
    // The voice takes these before its first sample, so nothing is heard at its defaults.
    SpVoice1->SetRate(TrackBar2->value());
    SpVoice1->SetVolume(TrackBar1->value());
    applyVoice();
    if (CheckBox1->isChecked()) {
        stopOpening();
        Memo1->clear();
    }
    Paused = false;
}

void TForm1::BitBtn2Click() {
    SpVoice1->Pause();
    Paused = true;
}

void TForm1::BitBtn3Click() {
    stopOpening();
    Memo1->clear();
    forgetDocument();
    Memo1->appendPlainText(QStringLiteral(" "));
    Paused = false;
    BitBtn1Click();
    Memo1->clear();
}

void TForm1::TrackBar1Change() {
    Label3->setText(QString::number(TrackBar1->value()));
    BitBtn2Click();
    BitBtn1Click();
}

void TForm1::TrackBar2Change() {
    Label6->setText(QString::number(TrackBar2->value()));
    BitBtn2Click();
    BitBtn1Click();
}

void TForm1::TrackBar3Change() {
    Label22->setText(QString::number(TrackBar3->value()));
    BitBtn2Click();
    BitBtn1Click();
}

void TForm1::SpeakText(const QString& text) {
    stopOpening();  // a document still coming in would land after the text
    Memo1->setPlainText(text);
    forgetDocument();  // the text is no document's: no Contents, and Save asks for a name
    Paused = false;    // a paused voice is replaced, not resumed
    BitBtn1Click();
}

void TForm1::SpeakPhrase(const QString& phrase) {
    recordUtterance(phrase);
    Highlighter->end();
    arrivingSpeech = ArrivingSpeech::None;  // a phrase is not Memo1's text: it shows nowhere in it
    SpVoice1->Disconnect();
    SpVoice1->Speak(phrase, SVSFlagsAsync);
    Prediction->learnPhrase(phrase);
    SpVoice1->SetRate(TrackBar2->value());
    SpVoice1->SetVolume(TrackBar1->value());
    applyVoice();
}

void TForm1::applyVoice() {
    // A fresh voice object speaks the engine's default voice without detection: only a choice
    // that differs needs telling.
    if (Ref<ISpeechObjectToken> voice = Voices->voice()) SpVoice1->SetVoice(voice);
    if (Voices->detectLanguage()) SpVoice1->SetLanguageDetection(true);
    if (SpVoice1->Pitch() != TrackBar3->value()) SpVoice1->SetPitch(TrackBar3->value());
    Preview->stop();  // the window's speech starts: a sample would talk over it
}
