/*
 * Hands the work with the word predictor to one worker thread and posts the answers back to the
 * window's loop as signals. Once the constructor is done, the predictor, keepFiles and the set of
 * changed languages are used by the worker's jobs alone and need no lock, while the request number
 * is atomic because both threads read it. Learning marks a language as changed and restarts the
 * timer, whose end calls saveNow() to write the marked languages.
 */
#include "ui/PredictionQueue.h"

#include <QMetaObject>
#include <QTimer>

#include "platform/ErrorBoundary.h"

namespace {
// Learning comes in bursts (a list of phrases, one after another spoken): one save after them.
constexpr int kSaveDelayMs = 3000;
}  // namespace

PredictionQueue::PredictionQueue(const QString& folder, QObject* parent,
                                 WordPredictor::SeedSource seeds)
    : QObject(parent),
      predictor(std::make_unique<WordPredictor>(folder, std::move(seeds))),
      keepFiles(!folder.isEmpty()),
      saveTimer(new QTimer(this)) {
    saveTimer->setSingleShot(true);
    saveTimer->setInterval(kSaveDelayMs);
    connect(saveTimer, &QTimer::timeout, this, guarded(this, &PredictionQueue::saveNow));
}

PredictionQueue::~PredictionQueue() {
    latest.fetch_add(1);  // nothing asked is shown any more
    // The window is closing: the last words learned are kept, then the worker ends. Nothing
    // is delivered now (this object is going), so a failure is only logged.
    worker.post([this] {
        // Runs after the jobs already posted, so learning asked just before closing is included.
        if (!keepFiles) return;
        for (const QString& language : std::exchange(changed, {}))
            if (const QString failure = predictor->save(language); !failure.isEmpty())
                qWarning("%s", qUtf8Printable(failure));
    });
    worker.waitForDone();
}

void PredictionQueue::run(std::function<void()> job) {
    // The destructor waits for the worker, so this outlives every job.
    worker.post(std::move(job));
}

void PredictionQueue::setFolder(const QString& folder, WordPredictor::SeedSource seeds) {
    saveTimer->stop();
    run([this, folder, seeds = std::move(seeds)]() mutable {
        predictor = std::make_unique<WordPredictor>(folder, std::move(seeds));
        keepFiles = !folder.isEmpty();
        // The marks belong to what the old predictor had learned, so they go with it.
        changed.clear();
    });
}

void PredictionQueue::prepare(const QString& language) {
    run([this, language] {
        // Called for its effect of fetching the language's model from the predictor; the returned
        // name is not needed.
        suggestionLanguage(language);
        report();
    });
}

QString PredictionQueue::suggestionLanguage(const QString& language) {
    const LanguageModel& model = predictor->model(language);
    if (model.hasLearned() || model.seedSize() > 0) return language;
    return QStringLiteral("en");
}

int PredictionQueue::suggest(const QString& textBeforeCursor, const QString& language) {
    // The first request gets 1. A second one, or cancelSuggestions(), moves latest to 2, and the
    // answer to 1 is then out of date.
    const int request = latest.fetch_add(1) + 1;
    run([this, request, textBeforeCursor, language] {
        // Typed over already: the newer request answers instead.
        if (latest.load() != request) return;
        const QStringList words =
            predictor->suggest(textBeforeCursor, suggestionLanguage(language));
        report();
        QMetaObject::invokeMethod(this, guarded([this, request, words] {
                                      // Checked again on the window's thread, since a newer
                                      // request may have come while the words were computed or the
                                      // answer waited in the loop.
                                      if (latest.load() != request) return;
                                      emit suggested(request, words);
                                  }),
                                  Qt::QueuedConnection);
    });
    return request;
}

void PredictionQueue::learn(const QString& text, const QString& language) {
    runLearning(language, [this, text, language] {
        predictor->learn(text, language);
        return true;
    });
}

void PredictionQueue::learnPhrase(const QString& phrase, const QString& language) {
    runLearning(language, [this, phrase, language] {
        predictor->learnPhrase(phrase, language);
        return true;
    });
}

void PredictionQueue::learnPhraseList(const QStringList& phrases, const QString& language) {
    runLearning(language, [this, phrases, language] {
        return predictor->learnPhraseList(phrases, language);
    });
}

void PredictionQueue::runLearning(const QString& language, std::function<bool()> learning) {
    run([this, language, learning = std::move(learning)] {
        const bool any = learning();
        // reset() takes the mark away under the same modelLanguage() name, so the two must stay
        // alike.
        if (any) changed << WordPredictor::modelLanguage(language);
        report();
        QMetaObject::invokeMethod(this, guarded([this, any] {
                                      // The timer is started on its own thread, and each start
                                      // begins the wait anew: learning at 0 s and at 2 s is saved
                                      // once, at 5 s.
                                      if (any) saveTimer->start();
                                      emit learned();
                                  }),
                                  Qt::QueuedConnection);
    });
}

void PredictionQueue::reset(const QString& language) {
    run([this, language] {
        const QString failure = predictor->reset(language);
        // Otherwise a save still due would call save() for the language just reset.
        changed.remove(WordPredictor::modelLanguage(language));
        QMetaObject::invokeMethod(this, guarded([this, failure] { emit resetDone(failure); }),
                                  Qt::QueuedConnection);
    });
}

void PredictionQueue::saveNow() {
    // This save takes the place of the one the timer may still have due.
    saveTimer->stop();
    run([this] {
        // Failures are posted before saved(), so their problem() signals arrive first.
        saveChanged();
        QMetaObject::invokeMethod(this, guarded([this] { emit saved(); }), Qt::QueuedConnection);
    });
}

void PredictionQueue::saveChanged() {
    // Taken out whole first, so the marks are cleared also when no files are kept.
    const QSet<QString> languages = std::exchange(changed, {});
    if (!keepFiles) return;
    for (const QString& language : languages)
        if (const QString failure = predictor->save(language); !failure.isEmpty())
            QMetaObject::invokeMethod(this, guarded([this, failure] { emit problem(failure); }),
                                      Qt::QueuedConnection);
}

void PredictionQueue::report() {
    for (const QString& found : predictor->takeProblems())
        QMetaObject::invokeMethod(this, guarded([this, found] { emit problem(found); }),
                                  Qt::QueuedConnection);
}
