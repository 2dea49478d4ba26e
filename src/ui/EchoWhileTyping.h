#pragma once

#include <QObject>
#include <functional>

#include "text/TypingEcho.h"

class QWidget;
class TSpVoice;

/// Speaks back what is typed in the editors it watches, by letter, word or sentence
/// (TypingEcho), with a voice object of its own: the window's speech goes on undisturbed,
/// and each echo cuts off the one before.
class EchoWhileTyping : public QObject {
    Q_OBJECT
public:
    /// prepare gives the echo's voice the window's voice, rate and volume before each echo.
    EchoWhileTyping(QObject* parent, std::function<void(TSpVoice&)> prepare);

    /// Watches a QPlainTextEdit or a QLineEdit.
    void watch(QWidget* editor);
    void setMode(EchoMode mode) { echoMode = mode; }
    EchoMode mode() const { return echoMode; }
    TSpVoice* voice() const { return echoVoice; }

signals:
    /// The echo could not speak (reason, in one sentence) and is off now.
    void stopped(const QString& reason);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void say(const QString& text);
    void stop(const QString& reason);

    std::function<void(TSpVoice&)> prepare;
    TSpVoice* echoVoice;
    EchoMode echoMode = EchoMode::Off;
};
