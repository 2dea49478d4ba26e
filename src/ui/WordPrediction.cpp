/*
 * Connects two input controls to a prediction queue and shows its answers in a row for each. A
 * change in a focused control passes through textChanged(), which starts a timer; ask() then posts
 * the text before the cursor, and answer() shows the words if their number is still the newest.
 * The learning functions feed the same queue after their own checks, each with the language in
 * force at the call.
 */
#include "ui/WordPrediction.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>

#include "platform/ErrorBoundary.h"
#include "ui/PredictionQueue.h"
#include "ui/SuggestionRow.h"

WordPrediction::WordPrediction(QPlainTextEdit* memo, QLineEdit* edit,
                               std::function<QString()> language, const QString& folder,
                               QObject* parent)
    : QObject(parent),
      predictions(new PredictionQueue(folder, this)),
      memoSuggestions(new SuggestionRow(memo, memo->parentWidget())),
      editSuggestions(new SuggestionRow(edit, edit->parentWidget())),
      languageOf(std::move(language)),
      asking(new QTimer(this)) {
    memoSuggestions->setObjectName(QStringLiteral("MemoSuggestions"));
    editSuggestions->setObjectName(QStringLiteral("EditSuggestions"));
    asking->setSingleShot(true);
    // Zero still waits for the event loop: one keystroke can fire both textChanged and
    // cursorPositionChanged, and restarting the single shot merges them into one request.
    asking->setInterval(0);
    connect(asking, &QTimer::timeout, this, guarded(this, &WordPrediction::ask));
    connect(predictions, &PredictionQueue::suggested, this,
            [this](int number, const QStringList& words) {
                guarded([=, this] { answer(number, words); })();
            });
    // Typing, and moving the cursor, while the control has the focus; text put there by a
    // command (Clear, Open, Speak's clearing) empties the row instead.
    connect(memo, &QPlainTextEdit::textChanged, this,
            guarded([this] { textChanged(memoSuggestions); }));
    connect(memo, &QPlainTextEdit::cursorPositionChanged, this,
            guarded([this] { textChanged(memoSuggestions); }));
    connect(edit, &QLineEdit::textChanged, this, guarded([this] { textChanged(editSuggestions); }));
    connect(edit, &QLineEdit::cursorPositionChanged, this,
            guarded([this] { textChanged(editSuggestions); }));
}

void WordPrediction::setEnabled(bool on) {
    enabled = on;
    for (SuggestionRow* row : {memoSuggestions, editSuggestions}) {
        row->setVisible(on);
        row->setKeysEnabled(on);
    }
    // Switching off also empties the rows, so old words do not come back when the rows are shown
    // again.
    if (!on) {
        predictions->cancelSuggestions();
        memoSuggestions->showSuggestions({});
        editSuggestions->showSuggestions({});
    }
}

void WordPrediction::prepare() {
    if (enabled) predictions->prepare(languageOf());
}

void WordPrediction::textChanged(SuggestionRow* row) {
    if (!enabled) return;
    QWidget* control = row->target();
    // The order matters: only the memo's row reaches the cast, since the other control is a
    // QLineEdit. A read-only memo counts as not typing.
    const bool typing =
        control->hasFocus() && control->isEnabled() &&
        !(row == memoSuggestions && static_cast<QPlainTextEdit*>(control)->isReadOnly());
    if (!typing) {
        if (!row->suggestions().isEmpty()) row->showSuggestions({});
        // Cancels only when the newest request is this row's; a change made by a command in one
        // control leaves the other's request alone.
        if (answering == row) predictions->cancelSuggestions();
        return;
    }
    typedIn = row;
    asking->start();
}

void WordPrediction::ask() {
    if (!typedIn || !enabled) return;
    answering = typedIn;
    posted.start();
    request = predictions->suggest(answering->textBeforeCursor(), languageOf());
}

void WordPrediction::answer(int number, const QStringList& words) {
    // A number other than the newest belongs to a request that a later one has replaced, so its
    // words are dropped.
    if (number != request || !answering || !enabled) return;
    answering->showSuggestions(words);
    postToShownMs = double(posted.nsecsElapsed()) / 1e6;
}

void WordPrediction::learnSpoken(const QString& text) {
    // Clear speaks a space to stop the voice: nothing to learn.
    if (text.size() <= kMaxSpokenChars && !text.trimmed().isEmpty())
        predictions->learn(text, languageOf());
}

void WordPrediction::learnPhrase(const QString& phrase) {
    if (!phrase.isEmpty()) predictions->learnPhrase(phrase, languageOf());
}

void WordPrediction::learnCategory(const QString& category, const QStringList& phrases) {
    // Once a run; the worker learns only the phrases no earlier run learned.
    if (phrases.isEmpty() || categoriesLearned.contains(category)) return;
    categoriesLearned << category;
    predictions->learnPhraseList(phrases, languageOf());
}

void WordPrediction::learnDocument(const QString& key, const QString& text) {
    // Only the last key is kept: opening A, A learns once, while A, B, A learns three times.
    if (!learnDocuments || key == documentLearned) return;
    documentLearned = key;
    predictions->learn(text.left(kMaxDocumentChars), languageOf());
}

void WordPrediction::reset() {
    predictions->reset(languageOf());
    memoSuggestions->showSuggestions({});
    editSuggestions->showSuggestions({});
}
