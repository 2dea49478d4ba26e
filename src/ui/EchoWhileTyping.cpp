#include "ui/EchoWhileTyping.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>

#include "speech/SpeechLib_TLB.h"

namespace {

// The text before the cursor, where a key's text goes: a selection is replaced by it.
QString textBeforeCursor(QObject* editor) {
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        const int at = line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
        return line->text().left(at);
    }
    if (auto* area = qobject_cast<QPlainTextEdit*>(editor)) {
        // The current paragraph is enough to find the word or sentence it finishes.
        const QTextCursor cursor = area->textCursor();
        const int at = cursor.selectionStart();
        const QTextBlock block = area->document()->findBlock(at);
        return block.text().left(at - block.position());
    }
    return {};
}

// The echo's voice: an utterance that fails (the sound server gone) is handed to onFailed
// instead of being raised at each word.
class EchoVoice : public TSpVoice {
public:
    using TSpVoice::TSpVoice;
    std::function<void(const QString& reason)> onFailed;

protected:
    void InvokeEvent(int32_t DispID, const QVariantList& Params) override {
        if (DispID == DISPID_SVEStreamFailed) {
            if (onFailed) onFailed(Params.value(1).toString());
            return;
        }
        TSpVoice::InvokeEvent(DispID, Params);
    }
};

bool isReadOnly(QObject* editor) {
    if (auto* line = qobject_cast<QLineEdit*>(editor)) return line->isReadOnly();
    if (auto* area = qobject_cast<QPlainTextEdit*>(editor)) return area->isReadOnly();
    return true;
}

}  // namespace

EchoWhileTyping::EchoWhileTyping(QObject* parent, std::function<void(TSpVoice&)> prepareVoice)
    : QObject(parent), prepare(std::move(prepareVoice)) {
    // Made as the window's voice is, connected when it first speaks.
    auto* voice = new EchoVoice(this);
    // Said once: the echo stops rather than failing at every key.
    voice->onFailed = [this](const QString& reason) { stop(reason); };
    echoVoice = voice;
    echoVoice->setObjectName(QStringLiteral("EchoVoice"));
    echoVoice->AutoConnect = false;
    echoVoice->ConnectKind = ckRunningOrNew;
}

void EchoWhileTyping::watch(QWidget* editor) {
    editor->installEventFilter(this);
}

bool EchoWhileTyping::eventFilter(QObject* watched, QEvent* event) {
    if (echoMode != EchoMode::Off && event->type() == QEvent::KeyPress && !isReadOnly(watched)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Shortcuts type nothing; Shift+Enter in the text area is a line break, too.
        const Qt::KeyboardModifiers typing =
            key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
        if (typing == Qt::NoModifier) {
            const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
            const QString typed = enter ? QStringLiteral("\n") : key->text();
            const QString said = TypingEcho::finished(textBeforeCursor(watched), typed, echoMode);
            if (!said.isEmpty()) {
                try {
                    say(said);
                } catch (const std::exception& error) {
                    stop(QString::fromUtf8(error.what()));
                }
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

void EchoWhileTyping::stop(const QString& reason) {
    // Said once, and not in a box: a box would take the keys being typed.
    if (echoMode == EchoMode::Off) return;
    echoMode = EchoMode::Off;
    emit stopped(reason);
}

void EchoWhileTyping::say(const QString& text) {
    if (prepare) prepare(*echoVoice);
    echoVoice->Speak(text, SVSFlagsAsync | SVSFPurgeBeforeSpeak);
}
