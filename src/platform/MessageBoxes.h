#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QWidget;

// Every message box of the program, captioned with the application title: errors and
// information with an OK button, questions with Yes and No.

enum class MessageKind { Error, Information };

/// The error text as shown: "." is appended when the last character's code is above that of ".".
QString errorTextForDisplay(const QString& message);

/// Shows an error box (error icon) with errorTextForDisplay(message).
void showErrorMessage(const QString& message);
/// Shows an information box with the text as it is.
void showInformationMessage(const QString& text);

/// Asks a question with Yes and No, No the default (Enter or Escape answer No); true for Yes.
/// The box stands over parent, else over the active window.
bool askQuestion(const QString& text, QWidget* parent = nullptr);

/// Asks for a password, the typed characters hidden; nullopt when cancelled. The box stands
/// over parent, else over the active window.
std::optional<QString> askPassword(const QString& text, QWidget* parent = nullptr);

/// Asks for a line of text, starting from initial; nullopt when cancelled. The box stands over
/// parent, else over the active window.
std::optional<QString> askText(const QString& text, const QString& initial = {},
                               QWidget* parent = nullptr);

/// Asks a question answered by one of choices (button texts, the first the default) or
/// Cancel (also Escape); the index of the choice, or -1 for Cancel.
int askChoice(const QString& text, const QStringList& choices, QWidget* parent = nullptr);

/// Tests put a recorder here instead of the modal box; empty means show the real box.
using MessageBoxHook =
    std::function<void(MessageKind kind, const QString& caption, const QString& text)>;
void setMessageBoxHook(MessageBoxHook hook);

/// Tests answer questions here instead of a person; empty means show the real box.
using QuestionHook = std::function<bool(const QString& caption, const QString& text)>;
void setQuestionHook(QuestionHook hook);

/// Tests answer password questions here instead of a person; empty means show the real box.
using PasswordHook =
    std::function<std::optional<QString>(const QString& caption, const QString& text)>;
void setPasswordHook(PasswordHook hook);

/// Tests answer askText here instead of a person; empty means show the real box.
using TextHook = std::function<std::optional<QString>(const QString& text, const QString& initial)>;
void setTextHook(TextHook hook);

/// Tests answer askChoice here (an index, or -1) instead of a person; empty means show the box.
using ChoiceHook = std::function<int(const QString& text, const QStringList& choices)>;
void setChoiceHook(ChoiceHook hook);
