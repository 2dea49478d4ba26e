// prediction_window_bench [--json] [--keys N]: the time from a keystroke in the window's text
// area to the suggestions it brings shown under it (and from the request posted to the worker
// to them shown, and the key's own handling), through the window's prediction worker,
// with the model of 100,000 words of the Debian Administrator's Handbook learned (English and
// German) and its real word lists. The keystrokes type the text after those words.
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "prediction/Handbook.h"
#include "support/BenchUtil.h"
#include "ui/PredictionQueue.h"
#include "ui/SuggestionRow.h"
#include "ui/Unit1.h"
#include "ui/WordPrediction.h"

namespace {

constexpr int kTrainingWords = 100000;

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool json = args.contains(QStringLiteral("--json"));
    int keys = 3000;
    if (const qsizetype i = args.indexOf(QStringLiteral("--keys")); i >= 0 && i + 1 < args.size())
        keys = args[i + 1].toInt();

    QJsonObject figures;
    const std::pair<QString, QString> languages[] = {{"en", "en-US"}, {"de", "de-DE"}};
    for (const auto& [language, locale] : languages) {
        const QStringList book = Handbook::requiredParagraphs(locale);
        QStringList training;
        QString typed;
        int words = 0;
        for (const QString& paragraph : book) {
            if (words < kTrainingWords) {
                training << paragraph;
                words += Handbook::countWords(paragraph);
            } else if (typed.size() < keys) {
                typed += paragraph + u' ';
            }
        }
        typed.truncate(keys);

        // The window predicts in its voice's language: a settings file names it.
        QTemporaryDir folder;
        const QString settings = folder.filePath(QStringLiteral("settings.ini"));
        writeWholeFile(settings, QStringLiteral("[voice]\nlanguage=%1\n").arg(language).toUtf8());
        TForm1 form(nullptr, settings);
        PredictionQueue* queue = form.Prediction->queue();
        queue->setFolder(folder.filePath(QStringLiteral("prediction")));
        form.show();
        form.activateWindow();
        if (!QTest::qWaitForWindowActive(&form)) qFatal("The window is not active");
        QSignalSpy learned(queue, &PredictionQueue::learned);
        queue->learn(training.join(u'\n'), language);
        if (!learned.wait(60000)) qFatal("Learning did not finish");
        form.Memo1->setFocus();

        SuggestionRow* row = form.Prediction->memoRow();
        std::vector<double> shownMs, postedMs, keyMs;
        for (const QChar c : typed) {
            QSignalSpy shown(row, &SuggestionRow::suggestionsShown);
            QElapsedTimer keystroke;
            keystroke.start();
            // As the keyboard sends it: a key press with its text (any letter, not only ASCII).
            QKeyEvent press(QEvent::KeyPress, c == u' ' ? Qt::Key_Space : Qt::Key_unknown,
                            Qt::NoModifier, QString(c));
            QApplication::sendEvent(form.Memo1, &press);
            keyMs.push_back(double(keystroke.nsecsElapsed()) / 1e6);
            if (shown.isEmpty() && !shown.wait(5000)) qFatal("No suggestions shown");
            shownMs.push_back(double(keystroke.nsecsElapsed()) / 1e6);
            postedMs.push_back(form.Prediction->lastPostToShownMs());
        }
        const QString key = language + QStringLiteral("_");
        figures[key + QStringLiteral("keys")] = int(shownMs.size());
        figures[key + QStringLiteral("shown_p50_ms")] = percentile(shownMs, 0.5);
        figures[key + QStringLiteral("shown_p99_ms")] = percentile(shownMs, 0.99);
        figures[key + QStringLiteral("shown_max_ms")] = percentile(shownMs, 1.0);
        figures[key + QStringLiteral("key_handled_p99_ms")] = percentile(keyMs, 0.99);
        figures[key + QStringLiteral("posted_to_shown_p50_ms")] = percentile(postedMs, 0.5);
        figures[key + QStringLiteral("posted_to_shown_p99_ms")] = percentile(postedMs, 0.99);
    }
    printFigures(figures, json);
    return 0;
}
