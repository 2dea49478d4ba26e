#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>

#include "platform/SerialWorker.h"
#include "prediction/WordPredictor.h"

class QTimer;

/// The window's word prediction off its thread: one WordPredictor, used only by the one worker
/// thread of this queue, in the order asked. Suggestions are asked for the text before the
/// cursor; an answer to a request that a newer one has replaced is never computed or shown, so
/// typing never waits for the model. What is learned is saved a few seconds after the last
/// learning, and when the queue ends.
class PredictionQueue : public QObject {
    Q_OBJECT
public:
    /// folder: where each language's learned words are kept; empty to keep them for this run
    /// only (tests). seeds: the word lists (SeedWords::load when empty).
    explicit PredictionQueue(const QString& folder, QObject* parent,
                             WordPredictor::SeedSource seeds = {});
    /// Saves what was learned and waits for the work already asked.
    ~PredictionQueue() override;

    /// Uses another folder from now on (tests): what was learned so far is forgotten unsaved.
    void setFolder(const QString& folder, WordPredictor::SeedSource seeds = {});
    /// Reads the language's word list and learned words, so the first suggestion is quick.
    void prepare(const QString& language);
    /// Asks for suggestions; suggested() answers with the number returned, unless a newer
    /// request came first. A language without a word list nor anything learned suggests
    /// English words.
    int suggest(const QString& textBeforeCursor, const QString& language);
    /// Forgets a request: its answer is dropped (the text it was for is gone).
    void cancelSuggestions() { latest.fetch_add(1); }
    /// Learns the text's words for the language; saved a few seconds later.
    void learn(const QString& text, const QString& language);
    /// The same for a phrase spoken, added or edited (WordPredictor::learnPhrase).
    void learnPhrase(const QString& phrase, const QString& language);
    /// The same for the phrases of a list not learned before (WordPredictor::learnPhraseList).
    void learnPhraseList(const QStringList& phrases, const QString& language);
    /// Forgets what was learned for the language and removes its file; resetDone() answers.
    void reset(const QString& language);
    /// Saves every language learned since its last save now.
    void saveNow();

signals:
    /// The answer to request, on the window's thread.
    void suggested(int request, const QStringList& words);
    /// A learn() asked earlier is counted (for tests).
    void learned();
    /// A reset() is done; message says why the file could not be removed, or is empty.
    void resetDone(const QString& message);
    /// A save is done (for tests).
    void saved();
    /// Something the user should know: a file that could not be read or saved.
    void problem(const QString& message);

private:
    void run(std::function<void()> job);
    /// Runs learning on the worker, then marks the language for saving when it changed.
    void runLearning(const QString& language, std::function<bool()> learning);
    /// Worker thread: the language whose words to suggest.
    QString suggestionLanguage(const QString& language);
    /// Worker thread: saves the languages changed since their last save.
    void saveChanged();
    void report();

    SerialWorker worker;
    // Only the worker touches these.
    std::unique_ptr<WordPredictor> predictor;
    bool keepFiles = false;
    QSet<QString> changed;

    std::atomic<int> latest{0};
    QTimer* saveTimer;
};
