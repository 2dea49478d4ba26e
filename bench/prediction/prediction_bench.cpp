// prediction_bench [--json] [--held-out WORDS]: word prediction typing a held-out text.
//
// The text is the Debian Administrator's Handbook (package debian-handbook, free licences:
// GPL-2+ or CC-BY-SA-3.0), whose paragraphs are read from its HTML in file order. The first
// 100,000 words are learned; the held-out text is the paragraphs after them. Typing it, a
// suggestion is taken whenever the word to type is among the five shown, written exactly as
// in the text, at the cost of one key press; every other character (letters, spaces,
// punctuation) costs one. Savings are the share of the text's characters not pressed.
//
// Three ways: the seed word list alone, after learning the training text, and the same while
// learning each held-out paragraph once it is typed (as the program learns what is spoken).
// Suggestion times are measured on every keystroke with a history of 200,000 words (the book,
// then its start again up to that count).
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "prediction/Handbook.h"
#include "prediction/SeedWords.h"
#include "prediction/WordPredictor.h"
#include "prediction/WordText.h"
#include "support/BenchUtil.h"
#include "ui/SuggestionRow.h"

namespace {

constexpr int kTrainingWords = 100000;
constexpr int kHistoryWords = 200000;

struct Typing {
    qint64 characters = 0;
    qint64 presses = 0;
    qint64 spacesAdded = 0;  // spaces right after a suggestion taken
    // Other characters right after a suggestion taken, where the window's row typed a space:
    // a punctuation mark takes its place, anything else costs a Backspace first.
    qint64 spacesRemoved = 0;
    std::vector<double> timesMs;
};

// Types text after what is already there, taking a suggestion when it is the word.
void type(WordPredictor& predictor, const QString& language, const QString& text, Typing& typing,
          bool timed) {
    qsizetype at = 0;
    QString typed;
    auto suggest = [&](const QString& before) {
        const double start = timed ? monotonicMs() : 0;
        QStringList shown = predictor.suggest(before, language);
        if (timed) typing.timesMs.push_back(monotonicMs() - start);
        return shown;
    };
    WordText::forEachToken(text, [&](const WordText::Token& token) {
        if (token.kind != WordText::Token::Kind::Word) return;
        const qsizetype wordStart = token.text.data() - text.data();
        // What comes between words is typed key by key.
        typing.characters += wordStart - at;
        typing.presses += wordStart - at;
        typed += text.mid(at, wordStart - at);
        const QString word = token.text.toString();
        typing.characters += word.size();
        qsizetype k = 0;
        for (; k < word.size(); ++k) {
            if (suggest(typed + word.first(k)).contains(word)) {
                typing.presses += 1;
                // Typed after it by a predictor that adds the space itself.
                if (const qsizetype after = wordStart + word.size(); after < text.size()) {
                    if (text[after] == u' ')
                        typing.spacesAdded += 1;
                    else if (!SuggestionRow::replacesSpace(text[after]))
                        typing.spacesRemoved += 1;
                }
                break;
            }
            typing.presses += 1;
        }
        typed += word;
        at = wordStart + word.size();
    });
    typing.characters += text.size() - at;
    typing.presses += text.size() - at;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool json = args.contains(QStringLiteral("--json"));
    int heldOutWords = 5000;
    if (const qsizetype i = args.indexOf(QStringLiteral("--held-out"));
        i >= 0 && i + 1 < args.size())
        heldOutWords = args[i + 1].toInt();

    QJsonObject figures;
    const std::pair<QString, QString> languages[] = {{"en", "en-US"}, {"de", "de-DE"}};
    for (const auto& [language, locale] : languages) {
        const QStringList book = Handbook::requiredParagraphs(locale);
        QStringList training, heldOut;
        int words = 0, heldOutCount = 0;
        for (const QString& paragraph : book) {
            const int n = Handbook::countWords(paragraph);
            if (words < kTrainingWords) {
                training << paragraph;
                words += n;
            } else if (heldOutCount < heldOutWords) {
                heldOut << paragraph;
                heldOutCount += n;
            }
        }
        QTemporaryDir folder;
        auto savings = [](const Typing& typing) {
            return 100.0 * double(typing.characters - typing.presses) / double(typing.characters);
        };

        WordPredictor seedOnly(folder.path());
        Typing seeded;
        const double seedStart = monotonicMs();
        seedOnly.suggest(u"", language);
        const double seedLoadMs = monotonicMs() - seedStart;
        for (const QString& paragraph : heldOut) type(seedOnly, language, paragraph, seeded, false);

        WordPredictor learned(folder.path());
        const double learnStart = monotonicMs();
        for (const QString& paragraph : training) learned.learn(paragraph, language);
        const double learnMs = monotonicMs() - learnStart;
        Typing fixed;
        for (const QString& paragraph : heldOut) type(learned, language, paragraph, fixed, false);
        Typing adaptive;
        for (const QString& paragraph : heldOut) {
            type(learned, language, paragraph, adaptive, false);
            learned.learn(paragraph, language);
        }

        // Timing: a history of 200,000 words.
        WordPredictor history(folder.path());
        int historyWords = 0;
        while (historyWords < kHistoryWords)
            for (const QString& paragraph : book) {
                if (historyWords >= kHistoryWords) break;
                history.learn(paragraph, language);
                historyWords += Handbook::countWords(paragraph);
            }
        Typing timed;
        for (const QString& paragraph : heldOut) type(history, language, paragraph, timed, true);
        const double saveStart = monotonicMs();
        if (const QString failed = history.save(language); !failed.isEmpty())
            qFatal("%s", qPrintable(failed));
        const double saveMs = monotonicMs() - saveStart;
        const qint64 fileBytes = QFileInfo(history.filePath(language)).size();
        WordPredictor reread(folder.path());
        const double loadStart = monotonicMs();
        reread.suggest(u"", language);
        const double loadMs = monotonicMs() - loadStart;

        const QString p = language + u'_';
        figures[p + "training_words"] = words;
        figures[p + "held_out_words"] = heldOutCount;
        figures[p + "seed_words"] = double(seedOnly.model(language).seedSize());
        figures[p + "savings_seed_only_pct"] = savings(seeded);
        figures[p + "savings_learned_pct"] = savings(fixed);
        figures[p + "savings_learning_pct"] = savings(adaptive);
        // The same when taking a suggestion also types the space after it, as many
        // predictors do.
        figures[p + "savings_learned_space_pct"] =
            100.0 * double(fixed.characters - fixed.presses + fixed.spacesAdded) /
            double(fixed.characters);
        // As the window's row does it: the space after a word taken is typed; a punctuation
        // mark after the word replaces it, anything else takes it back with a Backspace.
        figures[p + "savings_row_pct"] =
            100.0 *
            double(fixed.characters - fixed.presses + fixed.spacesAdded - fixed.spacesRemoved) /
            double(fixed.characters);
        figures[p + "savings_row_learning_pct"] =
            100.0 *
            double(adaptive.characters - adaptive.presses + adaptive.spacesAdded -
                   adaptive.spacesRemoved) /
            double(adaptive.characters);
        figures[p + "learn_100k_ms"] = learnMs;
        figures[p + "seed_load_ms"] = seedLoadMs;
        figures[p + "keystroke_p50_ms"] = percentile(timed.timesMs, 0.50);
        figures[p + "keystroke_p99_ms"] = percentile(timed.timesMs, 0.99);
        figures[p + "keystroke_max_ms"] = percentile(timed.timesMs, 1.0);
        figures[p + "keystrokes_timed"] = double(timed.timesMs.size());
        figures[p + "model_200k_save_ms"] = saveMs;
        figures[p + "model_200k_load_ms"] = loadMs;
        figures[p + "model_200k_file_mib"] = double(fileBytes) / (1024.0 * 1024.0);
    }
    figures["resident_mib"] = residentMiB();
    printFigures(figures, json);
    return 0;
}
