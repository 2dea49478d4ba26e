// LanguageIdentifier on two corpora: corpus.tsv (written by make_corpus.py: natural sentences
// in 15 languages, 20–600 characters) and real_corpus.tsv (made by make_real_corpus.py from
// translated software messages: 100–1,000 characters, in a tuning and a held-out half).
// Accuracy overall, by length and by language, time per paragraph and construction time, with
// three sets of fingerprints: every installed one, the languages espeak-ng has voices for,
// and only the corpus' languages.
//
//   language_bench [--corpus FILE] [--misses] [--part PART] [--json]
//
// --misses lists every paragraph of at least kMinimumLength characters that is not named right.
// --part restricts that list and the misses by language to one part ("tune"), so rules can be
// made looking at that part only.
#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include <textcat.h>

#include "language/LanguageIdentifier.h"
#include "support/BenchUtil.h"

namespace {

/// Which misses are listed.
struct MissOptions {
    // Turns on printing one line per miss as the corpus is read through. The counts of misses by
    // language are gathered and reported whether this is set or not.
    bool list = false;
    // It narrows the listed paragraphs and the counts of misses by language. The accuracy, bucket
    // and timing figures still cover the whole corpus.
    QString part;  // only this part of the corpus, or every part when empty
};

// One line of a corpus with its known answer: tag is compared character for character with what
// the identifier returns, so both must spell a language the same way.
struct Paragraph {
    QString tag;
    QString part;  // "tune" or "held-out" in the real corpus, empty in the written one
    QString text;
};

// Returns at least one paragraph or ends the process through qFatal. Later code relies on that:
// longGermanText doubles its text until it is long enough, and measure reads the last of its
// sorted times.
std::vector<Paragraph> readCorpus(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        qFatal("Cannot read %s", qPrintable(path));
    std::vector<Paragraph> corpus;
    while (!file.atEnd()) {
        // tag<TAB>paragraph, or tag<TAB>part<TAB>source<TAB>paragraph.
        const QStringList columns = QString::fromUtf8(file.readLine()).chopped(1).split(u'\t');
        // Two columns leave the part empty, which the figures by part later count as "all". With
        // four columns the source is dropped. A line with any other number of columns, or with an
        // empty tag, is passed over without a message.
        if (columns.size() == 2 && !columns[0].isEmpty())
            corpus.push_back({columns[0], {}, columns[1]});
        else if (columns.size() == 4 && !columns[0].isEmpty())
            corpus.push_back({columns[0], columns[1], columns[3]});
    }
    if (corpus.empty()) qFatal("No paragraphs in %s", qPrintable(path));
    return corpus;
}

/// The primary languages of espeak-ng's voices, as `espeak-ng --voices` lists them.
QStringList espeakLanguages() {
    QProcess espeak;
    espeak.start(QStringLiteral("espeak-ng"), {QStringLiteral("--voices")});
    // An empty list means the program could not be run or took longer than ten seconds.
    // measureCorpus then leaves this set of fingerprints out instead of failing the whole run.
    if (!espeak.waitForFinished(10000)) return {};
    QSet<QString> tags;
    const QStringList lines = QString::fromUtf8(espeak.readAllStandardOutput()).split(u'\n');
    // The first line holds the column headings, so it is skipped.
    for (const QString& line : lines.mid(1)) {
        const QStringList columns = line.split(u' ', Qt::SkipEmptyParts);
        // The second column is the language. Cutting at the first hyphen turns "en-gb" into "en",
        // and the set folds the several voices of one language into a single entry.
        if (columns.size() > 1) tags.insert(columns[1].section(u'-', 0, 0));
    }
    // A QSet has no dependable order, so the tags are sorted to hand the identifier the same list
    // in every run.
    QStringList sorted(tags.begin(), tags.end());
    sorted.sort();
    return sorted;
}

// Length buckets in characters, as make_corpus.py makes them.
constexpr int kBuckets[] = {20, 30, 40, 50, 75, 100, 150, 200, 300, 450, 601};
// Neighbouring numbers are the edges of one bucket, so eleven edges make ten buckets. The lower
// edge belongs to the bucket and the upper one does not: 20 to 29 is the first, and 601 as the
// last edge lets 600 characters into the last.
constexpr int kBucketCount = int(std::size(kBuckets)) - 1;
constexpr int kTimedPasses = 5;
// The longest of these must not exceed the German text handed to measure, as its first characters
// are taken without a check. measureCorpus makes that text 100,000 characters long.
constexpr int kTimedLengths[] = {100, 250, 500, 1000, 20000};

// Counts answers in three kinds. An empty answer is unsure and is stored only as what remains: of
// 200 paragraphs with 190 right and 4 wrong, 6 are unsure, which gives 95, 2 and 3 percent.
struct Tally {
    int total = 0, right = 0, wrong = 0;
    void add(const QString& answer, const QString& expected) {
        ++total;
        right += answer == expected;
        wrong += !answer.isEmpty() && answer != expected;
    }
    // The percentages are 0 for an empty tally, which avoids a division by zero for buckets that
    // no paragraph falls into.
    double rightPercent() const { return total ? 100.0 * right / total : 0; }
    double wrongPercent() const { return total ? 100.0 * wrong / total : 0; }
    double unsurePercent() const { return total ? 100.0 * (total - right - wrong) / total : 0; }
    QJsonObject json() const {
        return {{"paragraphs", total},
                {"right_percent", rightPercent()},
                {"wrong_percent", wrongPercent()},
                {"unsure_percent", unsurePercent()}};
    }
};

// The goal for paragraphs of 100 characters or more, for languages with this many of them.
constexpr int kGoalParagraphs = 20;
// The first two are percentages over all languages of a part: at least so many right, at most so
// many wrong. The third is the least share right for each language that has kGoalParagraphs or
// more.
constexpr double kGoalRight = 95, kGoalWrong = 1, kGoalLanguageRight = 80;

/// Right, wrong and unsure for paragraphs of 100+ characters, by part of the corpus (one
/// part, "all", for the written corpus) and language, with the goal checked for each part.
QJsonObject languageFigures(const QMap<QString, QMap<QString, Tally>>& byPart, bool json) {
    QJsonObject figures;
    if (!json) std::printf("paragraphs >= 100 characters by language: right / wrong / unsure %%\n");
    for (auto part = byPart.cbegin(); part != byPart.cend(); ++part) {
        Tally overall;
        QStringList below;
        QJsonObject languages;
        QString table;
        // The part's total is the sum of its languages' counts, not the mean of their percentages,
        // so a language with many paragraphs weighs more.
        for (auto it = part->cbegin(); it != part->cend(); ++it) {
            const Tally& tally = it.value();
            overall.total += tally.total;
            overall.right += tally.right;
            overall.wrong += tally.wrong;
            // A language with few paragraphs is still shown but not judged, since one miss would
            // move its percentage too far. With 20 paragraphs and 15 right it has 75 percent and
            // is listed as below the goal; with 19 it is not listed, however many are wrong.
            if (tally.total >= kGoalParagraphs && tally.rightPercent() < kGoalLanguageRight)
                below.append(it.key());
            languages.insert(it.key(), tally.json());
            table += QString::asprintf("  %-3s %5.1f %4.1f %4.1f (%d)", qPrintable(it.key()),
                                       tally.rightPercent(), tally.wrongPercent(),
                                       tally.unsurePercent(), tally.total);
            // Four languages go on a row: the break follows the entries at positions 3, 7, 11 and
            // so on, counted from zero.
            if (std::distance(part->cbegin(), it) % 4 == 3) table += u'\n';
        }
        // All three conditions must hold. 96 percent right and 0.5 percent wrong overall still
        // miss the goal when a single judged language is under its own limit.
        const bool met = overall.rightPercent() >= kGoalRight &&
                         overall.wrongPercent() <= kGoalWrong && below.isEmpty();
        QJsonObject partFigures = overall.json();
        partFigures.insert("languages", languages);
        partFigures.insert("below_language_goal", QJsonArray::fromStringList(below));
        partFigures.insert("goal_met", met);
        figures.insert(part.key(), partFigures);
        if (!json) {
            // Trimming the table removes a line break after a full last row, but also the indent
            // of the first row, so two spaces are put back in front.
            std::printf("%s: %.1f / %.1f / %.1f %% (%d); under %.0f %% right: %s; goal %s\n%s\n",
                        qPrintable(part.key()), overall.rightPercent(), overall.wrongPercent(),
                        overall.unsurePercent(), overall.total, kGoalLanguageRight,
                        below.isEmpty() ? "none" : qPrintable(below.join(u' ')),
                        met ? "met" : "NOT met", qPrintable(table.trimmed().prepend(u"  ")));
        }
    }
    return figures;
}

// Measures one set of fingerprints: construction time first, then accuracy, then time per
// paragraph and by length. An empty language list stands for every installed fingerprint. Text is
// printed unless json is set, and the same figures are returned either way.
QJsonObject measure(const char* name, const QStringList& languages,
                    const std::vector<Paragraph>& corpus, const QString& germanText, bool json,
                    const MissOptions& missOptions) {
    std::vector<double> buildTimes;
    std::unique_ptr<LanguageIdentifier> identifier;
    // Each round replaces the identifier of the one before, and the last one built is used for
    // everything below.
    for (int i = 0; i < 5; ++i) {
        const double start = monotonicMs();
        identifier = std::make_unique<LanguageIdentifier>(languages);
        buildTimes.push_back(monotonicMs() - start);
    }
    if (!identifier->isValid()) qFatal("%s: %s", name, qPrintable(identifier->errorString()));

    // Accuracy without the length floor, to see where it falls off, and with it.
    Tally buckets[kBucketCount], atLeast100, withFloor;
    QMap<QString, QMap<QString, int>> misses;  // language → answer → count, ≥ 100 characters
    QMap<QString, QMap<QString, Tally>> byPart;  // part → language → ≥ 100 characters
    for (const Paragraph& paragraph : corpus) {
        // The second argument lowers the length floor to one character, so short paragraphs get a
        // real attempt too. The buckets, the 100-character figures and the counts of misses all
        // use this answer.
        const QString answer = identifier->identify(paragraph.text, 1);
        const int length = int(paragraph.text.size());
        const bool inPart = missOptions.part.isEmpty() || paragraph.part == missOptions.part;
        // The buckets do not overlap, so a paragraph enters one at most. One of 800 characters, as
        // the real corpus can have, enters none but still counts among those of 100 or more.
        for (int b = 0; b < kBucketCount; ++b) {
            if (length >= kBuckets[b] && length < kBuckets[b + 1])
                buckets[b].add(answer, paragraph.tag);
        }
        if (length >= 100) {
            atLeast100.add(answer, paragraph.tag);
            const QString part = paragraph.part.isEmpty() ? QStringLiteral("all") : paragraph.part;
            byPart[part][paragraph.tag].add(answer, paragraph.tag);
            if (answer != paragraph.tag && inPart)
                ++misses[paragraph.tag][answer.isEmpty() ? "-" : answer];
        }
        // The same paragraph again with the default floor, as an ordinary caller gets it. The
        // listed misses and the figures over the floor use this answer instead of the one above.
        const QString floored = identifier->identify(paragraph.text);
        if (missOptions.list && inPart && length >= LanguageIdentifier::kMinimumLength &&
            floored != paragraph.tag) {
            std::printf("%s: %s%s%s -> %s (%d) %s\n", name, qPrintable(paragraph.tag),
                        paragraph.part.isEmpty() ? "" : " ", qPrintable(paragraph.part),
                        floored.isEmpty() ? "-" : qPrintable(floored), length,
                        qPrintable(paragraph.text));
        }
        // Paragraphs under the floor are left out here, so that they do not count as unsure.
        if (length >= LanguageIdentifier::kMinimumLength) withFloor.add(floored, paragraph.tag);
    }

    std::vector<double> times;
    for (int pass = 0; pass < kTimedPasses; ++pass) {
        for (const Paragraph& paragraph : corpus) {
            const double start = monotonicMs();
            identifier->identify(paragraph.text);
            times.push_back(monotonicMs() - start);
        }
    }
    // The 90th percentile and the maximum are read by position, so the times must be in order.
    // With 1,000 times the percentile is the one at index 900. The index stays in range for any
    // size above zero.
    std::sort(times.begin(), times.end());
    const double medianUs = 1000 * median(times);
    const double p90Us = 1000 * times[times.size() * 9 / 10];
    const double maxUs = 1000 * times.back();

    // Time by length: up to kMaximumLength it grows, past it only the prefix is classified.
    QJsonObject byLength;
    // A view of the text is made before the clock starts, so no copying is timed. Each length is
    // run an odd number of times, which makes the median one of the measured values.
    for (const int length : kTimedLengths) {
        std::vector<double> lengthTimes;
        const QStringView text = QStringView(germanText).first(length);
        for (int i = 0; i < 51; ++i) {
            const double start = monotonicMs();
            identifier->identify(text);
            lengthTimes.push_back(monotonicMs() - start);
        }
        byLength.insert(QString::number(length), 1000 * median(lengthTimes));
    }

    QJsonObject figures{
        {"fingerprint_languages", identifier->languages().size()},
        {"construct_ms", median(buildTimes)},
        {"accuracy_100_percent", atLeast100.rightPercent()},
        {"wrong_100_percent", atLeast100.wrongPercent()},
        {"accuracy_over_floor_percent", withFloor.rightPercent()},
        {"wrong_over_floor_percent", withFloor.wrongPercent()},
        {"identify_median_us", medianUs},
        {"identify_p90_us", p90Us},
        {"identify_max_us", maxUs},
        {"identify_by_length_us", byLength},
    };
    QJsonArray bucketFigures;
    for (int b = 0; b < kBucketCount; ++b) {
        // The upper edge is reported as the last length inside the bucket, so 20 and 30 become
        // "from" 20 "to" 29.
        bucketFigures.append(QJsonObject{{"from", kBuckets[b]},
                                         {"to", kBuckets[b + 1] - 1},
                                         {"paragraphs", buckets[b].total},
                                         {"right_percent", buckets[b].rightPercent()},
                                         {"wrong_percent", buckets[b].wrongPercent()}});
    }
    figures.insert("buckets_without_floor", bucketFigures);
    QJsonObject missFigures;
    // Nests the answers under the right language: "de": {"nl": 2, "-": 1} would mean that three
    // German paragraphs were missed, two named as Dutch and one left unsure.
    for (auto it = misses.cbegin(); it != misses.cend(); ++it) {
        QJsonObject answers;
        for (auto answer = it->cbegin(); answer != it->cend(); ++answer)
            answers.insert(answer.key(), answer.value());
        missFigures.insert(it.key(), answers);
    }
    figures.insert("misses_100", missFigures);

    if (!json) {
        std::printf("\n== %s: %lld languages' fingerprints, constructed in %.1f ms (median of 5)\n",
                    name, qlonglong(identifier->languages().size()), median(buildTimes));
        std::printf("paragraphs >= 100 characters: %.1f %% right, %.1f %% wrong (%d)\n",
                    atLeast100.rightPercent(), atLeast100.wrongPercent(), atLeast100.total);
        std::printf("paragraphs >= %d characters (identify): %.1f %% right, %.1f %% wrong (%d)\n",
                    LanguageIdentifier::kMinimumLength, withFloor.rightPercent(),
                    withFloor.wrongPercent(), withFloor.total);
        std::printf("identify per paragraph: median %.0f us, p90 %.0f us, max %.0f us\n", medianUs,
                    p90Us, maxUs);
        std::printf("identify by length (us):");
        for (const int length : kTimedLengths)
            std::printf(" %d: %.0f", length, byLength[QString::number(length)].toDouble());
        std::printf("\nby length, no floor:  chars   right   wrong  (paragraphs)\n");
        for (int b = 0; b < kBucketCount; ++b) {
            std::printf("                    %3d-%3d  %5.1f %%  %5.1f %%  (%d)\n", kBuckets[b],
                        kBuckets[b + 1] - 1, buckets[b].rightPercent(), buckets[b].wrongPercent(),
                        buckets[b].total);
        }
        std::printf("misses >= 100 characters%s%s (- is unsure):",
                    missOptions.part.isEmpty() ? "" : ", ", qPrintable(missOptions.part));
        for (auto it = misses.cbegin(); it != misses.cend(); ++it) {
            std::printf(" %s ->", qPrintable(it.key()));
            for (auto answer = it->cbegin(); answer != it->cend(); ++answer)
                std::printf(" %s:%d", qPrintable(answer.key()), answer.value());
            std::printf(";");
        }
        std::printf("\n");
    }
    // This call prints its own table, so it comes after the block above to end this set's section
    // of the report.
    figures.insert("by_language_100", languageFigures(byPart, json));
    return figures;
}

/// Text of the given length from the corpus' German paragraphs, repeated; from all of them in
/// a corpus without German (make_close_words.py --dev).
QString longGermanText(const std::vector<Paragraph>& corpus, qsizetype length) {
    QString text;
    for (const Paragraph& paragraph : corpus) {
        if (paragraph.tag == u"de") text += paragraph.text + u' ';
    }
    // The text must not stay empty, because doubling an empty string would never reach the length.
    // Any paragraph adds at least its space, so falling back on the whole corpus is enough.
    if (text.isEmpty()) {
        for (const Paragraph& paragraph : corpus) text += paragraph.text + u' ';
    }
    while (text.size() < length) text += text;
    // Doubling usually overshoots: 30,000 characters grow to 60,000 and then 120,000, and are cut
    // here to the 100,000 asked for.
    return text.left(length);
}

/// libexttextcat by itself, all its fingerprints as its fpdb.conf lists them, on the whole of
/// long texts: what the identifier's prefix saves. Median µs by length.
QJsonObject wholeTextTimes(const QString& germanText) {
    // The library puts this prefix directly in front of the fingerprint file names in fpdb.conf,
    // so the closing slash is needed.
    const QByteArray data = PARLEVO_TEXTCAT_DATA "/";
    void* handle = special_textcat_Init((data + "fpdb.conf").constData(), data.constData());
    // Without the library's data the result is empty, and measureCorpus then skips the printed
    // line while the other measurements go on.
    if (!handle) return {};
    textcat_SetProperty(handle, TCPROP_UTF8AWARE, TC_TRUE);
    QJsonObject times;
    for (const int length : {1000, 20000, 100000}) {
        // Converted once, outside the timed runs, so only the classification is measured. The
        // length counts characters, while the library is given the size in bytes, which is larger
        // for text with umlauts.
        const QByteArray utf8 = germanText.left(length).toUtf8();
        std::vector<double> runTimes;
        for (int i = 0; i < 11; ++i) {
            const double start = monotonicMs();
            textcat_Classify(handle, utf8.constData(), size_t(utf8.size()));
            runTimes.push_back(monotonicMs() - start);
        }
        times.insert(QString::number(length), 1000 * median(runTimes));
    }
    textcat_Done(handle);
    return times;
}

/// Every figure for one corpus, printed and returned for the JSON report.
QJsonObject measureCorpus(const QString& path, bool json, const MissOptions& misses) {
    const std::vector<Paragraph> corpus = readCorpus(path);
    QStringList corpusLanguages;
    for (const Paragraph& paragraph : corpus) {
        // Keeps each language once, in the order of its first appearance.
        if (!corpusLanguages.contains(paragraph.tag)) corpusLanguages.append(paragraph.tag);
    }
    if (!json) {
        std::printf("\n### %s: %zu paragraphs in %lld languages (%s)\n", qPrintable(path),
                    corpus.size(), qlonglong(corpusLanguages.size()),
                    qPrintable(corpusLanguages.join(u' ')));
    }

    // As long as the longest text timed in wholeTextTimes. A longer length added there needs a
    // larger number here, or the text would be shorter than its label says.
    const QString germanText = longGermanText(corpus, 100000);
    const QJsonObject wholeText = wholeTextTimes(germanText);
    if (!json && !wholeText.isEmpty()) {
        std::printf(
            "libexttextcat alone, all fingerprints, whole German text (us): 1000: %.0f "
            "20000: %.0f 100000: %.0f\n",
            wholeText["1000"].toDouble(), wholeText["20000"].toDouble(),
            wholeText["100000"].toDouble());
    }
    QJsonObject report{{"paragraphs", qint64(corpus.size())},
                       {"textcat_whole_text_us", wholeText},
                       {"minimum_length", LanguageIdentifier::kMinimumLength}};
    report.insert("all_installed", measure("all installed", {}, corpus, germanText, json, misses));
    const QStringList espeak = espeakLanguages();
    // An empty list must not reach measure, where it would select every installed fingerprint and
    // report those figures under the name of espeak-ng's languages.
    if (!espeak.isEmpty())
        report.insert("espeak_languages",
                      measure("espeak-ng's languages", espeak, corpus, germanText, json, misses));
    report.insert("corpus_languages", measure("the corpus' languages", corpusLanguages, corpus,
                                              germanText, json, misses));
    return report;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const bool json = arguments.contains(QStringLiteral("--json"));
    MissOptions misses;
    misses.list = arguments.contains(QStringLiteral("--misses"));
    const qsizetype partAt = arguments.indexOf(QStringLiteral("--part"));
    // The option counts only with a value after it. As the last argument it is ignored, and the
    // part stays empty, which means every part.
    if (partAt > 0 && partAt + 1 < arguments.size()) misses.part = arguments[partAt + 1];
    const qsizetype corpusAt = arguments.indexOf(QStringLiteral("--corpus"));
    QJsonObject report;
    // A corpus named by the caller replaces both built-in ones and is reported under its own key.
    // Without a path after the option, the two built-in ones are measured.
    if (corpusAt > 0 && corpusAt + 1 < arguments.size()) {
        report.insert("corpus", measureCorpus(arguments[corpusAt + 1], json, misses));
    } else {
        report.insert("written",
                      measureCorpus(QStringLiteral(PARLEVO_LANGUAGE_CORPUS), json, misses));
        report.insert("real",
                      measureCorpus(QStringLiteral(PARLEVO_REAL_LANGUAGE_CORPUS), json, misses));
    }
    if (json) std::printf("%s", QJsonDocument(report).toJson(QJsonDocument::Indented).constData());
    return 0;
}
