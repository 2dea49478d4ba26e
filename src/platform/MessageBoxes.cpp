/*
 * Shows the program's modal boxes and returns the user's answers as plain values. Each request
 * first looks at its hook, a replaceable function kept for the life of the process, and builds a
 * Qt dialog only when that hook is empty. Errors and information share one path through show,
 * while questions, choices, passwords and text each have their own hook. A hook therefore has to
 * be set before the request it should answer.
 */
#include "platform/MessageBoxes.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace {
// Returned by reference so that the setter can assign to the same object the boxes read; it is
// created empty on first use.
MessageBoxHook& hook() {
    static MessageBoxHook instance;
    return instance;
}

QuestionHook& questionHook() {
    static QuestionHook instance;
    return instance;
}

PasswordHook& passwordHook() {
    static PasswordHook instance;
    return instance;
}

TextHook& textHook() {
    static TextHook instance;
    return instance;
}

ChoiceHook& choiceHook() {
    static ChoiceHook instance;
    return instance;
}

QString applicationTitle() {
    const QString name = QGuiApplication::applicationDisplayName();
    return name.isEmpty() ? QCoreApplication::applicationName() : name;
}

void show(MessageKind kind, const QString& text) {
    const QString caption = applicationTitle();
    if (hook()) {
        hook()(kind, caption, text);
        return;
    }
    QMessageBox box(kind == MessageKind::Error ? QMessageBox::Critical : QMessageBox::Information,
                    caption, text, QMessageBox::Ok, QApplication::activeWindow());
    // exec runs a nested event loop: the caller waits here, but timers and other events are still
    // delivered meanwhile.
    box.exec();
}
}  // namespace

QString errorTextForDisplay(const QString& message) {
    // '.' is U+002E, so "Disk full" and "Code 5" gain a full stop, while "Failed!" and "(none)"
    // stay as they are, since '!' (U+0021) and ')' (U+0029) lie below it.
    if (!message.isEmpty() && message.back().unicode() > u'.') return message + u'.';
    return message;
}

void showErrorMessage(const QString& message) {
    show(MessageKind::Error, errorTextForDisplay(message));
}

void showInformationMessage(const QString& text) {
    show(MessageKind::Information, text);
}

bool askQuestion(const QString& text, QWidget* parent) {
    const QString caption = applicationTitle();
    if (questionHook()) return questionHook()(caption, text);
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No,
                    parent ? parent : QApplication::activeWindow());
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

int askChoice(const QString& text, const QStringList& choices, QWidget* parent) {
    if (choiceHook()) return choiceHook()(text, choices);
    QMessageBox box(QMessageBox::Question, applicationTitle(), text, QMessageBox::NoButton,
                    parent ? parent : QApplication::activeWindow());
    QList<QAbstractButton*> buttons;
    // Buttons are kept in the order of choices, so a position in this list is also the index
    // returned.
    for (const QString& choice : choices)
        buttons.append(box.addButton(choice, QMessageBox::AcceptRole));
    QAbstractButton* cancel = box.addButton(QMessageBox::Cancel);
    if (!buttons.isEmpty()) box.setDefaultButton(qobject_cast<QPushButton*>(buttons.first()));
    box.setEscapeButton(cancel);
    box.exec();
    // Cancel was never added to the list, so indexOf gives -1 for it; with choices "Save" and
    // "Discard", clicking "Discard" gives 1.
    return int(buttons.indexOf(box.clickedButton()));
}

void setChoiceHook(ChoiceHook newHook) {
    choiceHook() = std::move(newHook);
}

void setQuestionHook(QuestionHook newHook) {
    questionHook() = std::move(newHook);
}

void setMessageBoxHook(MessageBoxHook newHook) {
    hook() = std::move(newHook);
}

std::optional<QString> askPassword(const QString& text, QWidget* parent) {
    const QString caption = applicationTitle();
    if (passwordHook()) return passwordHook()(caption, text);
    QInputDialog dialog(parent ? parent : QApplication::activeWindow());
    dialog.setWindowTitle(caption);
    dialog.setLabelText(text);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextEchoMode(QLineEdit::Password);
    // Cancelling stays distinct from accepting an empty field, which returns an empty string
    // rather than nullopt.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.textValue();
}

void setPasswordHook(PasswordHook newHook) {
    passwordHook() = std::move(newHook);
}

std::optional<QString> askText(const QString& text, const QString& initial, QWidget* parent) {
    if (textHook()) return textHook()(text, initial);
    QInputDialog dialog(parent ? parent : QApplication::activeWindow());
    dialog.setWindowTitle(applicationTitle());
    dialog.setLabelText(text);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextValue(initial);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.textValue();
}

void setTextHook(TextHook newHook) {
    textHook() = std::move(newHook);
}
