#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

class PredictionQueue;
class QLineEdit;
class QPlainTextEdit;
class QTimer;
class SuggestionRow;

/// Word prediction in the window: a row of suggestions under the text area and one under the
/// phrase input, filled from a PredictionQueue while the user types there, and what the model
/// learns from: texts spoken, the user's phrases and, when asked, documents opened.
class WordPrediction : public QObject {
    Q_OBJECT
public:
    /// Texts spoken from the text area longer than this are not learned: a long document read
    /// aloud would outweigh everything the user typed.
    static constexpr qsizetype kMaxSpokenChars = 100'000;
    /// Of a document opened, only its beginning is learned.
    static constexpr qsizetype kMaxDocumentChars = 2'000'000;

    /// language: the language tag to predict and learn in (the chosen voice's). folder: see
    /// PredictionQueue.
    WordPrediction(QPlainTextEdit* memo, QLineEdit* edit, std::function<QString()> language,
                   const QString& folder, QObject* parent);

    PredictionQueue* queue() const { return predictions; }
    SuggestionRow* memoRow() const { return memoSuggestions; }
    SuggestionRow* editRow() const { return editSuggestions; }

    /// Shows or hides both rows; hidden, nothing is asked.
    void setEnabled(bool on);
    bool isEnabled() const { return enabled; }
    void setLearnFromDocuments(bool on) { learnDocuments = on; }
    bool learnsFromDocuments() const { return learnDocuments; }

    /// Reads the model of the current language on the worker (after the window shows).
    void prepare();
    /// A text spoken from the text area; learned unless longer than kMaxSpokenChars.
    void learnSpoken(const QString& text);
    /// A phrase spoken, added or edited.
    void learnPhrase(const QString& phrase);
    /// A category's phrases: each learned once ever in a language (or when spoken).
    void learnCategory(const QString& category, const QStringList& phrases);
    /// A document opened, when learning from documents is on: its first kMaxDocumentChars,
    /// once for each opening (named by key).
    void learnDocument(const QString& key, const QString& text);
    /// Forgets what was learned in the current language.
    void reset();
    /// The language tag in use now.
    QString language() const { return languageOf(); }
    /// Milliseconds from the last request posted to its suggestions shown (benchmarks).
    double lastPostToShownMs() const { return postToShownMs; }

private:
    void textChanged(SuggestionRow* row);
    void ask();
    void answer(int request, const QStringList& words);

    PredictionQueue* predictions;
    SuggestionRow* memoSuggestions;
    SuggestionRow* editSuggestions;
    std::function<QString()> languageOf;
    QTimer* asking;                      // one request per turn of the event loop
    SuggestionRow* typedIn = nullptr;    // the row whose control changed last
    SuggestionRow* answering = nullptr;  // the row the newest request is for
    int request = 0;
    QElapsedTimer posted;  // since the newest request
    double postToShownMs = 0;
    bool enabled = true;
    bool learnDocuments = false;
    QSet<QString> categoriesLearned;
    QString documentLearned;
};
