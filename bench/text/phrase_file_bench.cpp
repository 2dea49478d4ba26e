// The phrase file at 100,000 lines: how long a refresh (read, sort, write) takes, and how much
// memory the list of phrases holds compared with the file.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "TextBench.h"
#include "text/PhraseStore.h"

namespace {

// Times reading, sorting and refreshing a generated phrase file and weighs the list in memory. The
// generated bytes stay in main as the master copy: they fill the store's file, serve as the base
// of the size ratio, and are written again before each refresh timed in the locale loop. Order
// matters, since the last figure relies on the file and the default locale that the loop leaves
// behind.
constexpr int kLines = 100000;
constexpr int kRuns = 5;

// Phrases of three to eight words, some capitalised, a few accented, in random order.
QByteArray makePhraseFile() {
    static const char* const words[] = {
        "I",     "would",  "like", "some",   "water", "please", "thank", "you",  "help",
        "me",    "open",   "the",  "window", "close", "door",   "where", "is",   "my",
        "phone", "café",   "good", "night",  "Über",  "déjà",   "vu",    "call", "doctor",
        "tired", "hungry", "cold", "warm",   "yes",   "no",     "maybe", "later"};
    // The fixed seed gives the same file on each run of the program, so figures can be compared.
    QRandomGenerator random(4242);
    QByteArray file;
    for (int line = 0; line < kLines; ++line) {
        const int count = random.bounded(3, 9);
        for (int w = 0; w < count; ++w) {
            if (w) file.append(' ');
            QByteArray word = words[random.bounded(int(std::size(words)))];
            if (random.bounded(4) == 0) word[0] = QChar::toUpper(word[0]);
            file.append(word);
        }
        file.append(QByteArray::number(line));  // each phrase its own
        file.append("\r\n");
    }
    return file;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    TextBench::Report report(app.arguments().contains(QStringLiteral("--json")));
    QTemporaryDir folder;
    QDir::setCurrent(folder.path());

    const QByteArray unsorted = makePhraseFile();
    const PhraseStore store;
    writeWholeFile(store.path(), unsorted);
    report.add("lines", kLines, "");
    report.add("file_mib", TextBench::mib(unsorted.size()), "MiB");

    // Memory first, on a quiet heap: the list as the window would hold it.
    {
        // Trims the heap first: freed blocks would otherwise count in the baseline, and the list
        // could fill them without showing as growth.
        const qint64 before = TextBench::residentBytes();
        const QStringList lines = store.readLines();
        const qint64 held = TextBench::residentBytes() - before;
        report.add("list_resident_mib", TextBench::mib(held), "MiB");
        report.add("list_to_file_ratio", double(held) / double(unsorted.size()), "x");
    }

    // A refresh writes its result back, so without this the second timed run would start from a
    // sorted file.
    const auto restore = [&] { writeWholeFile(store.path(), unsorted); };
    report.add("read_ms", TextBench::medianMs(kRuns, [&] { store.readLines(); }), "ms");

    for (const char* localeName : {"C", "en_US"}) {
        QLocale::setDefault(QLocale(QLatin1String(localeName)));
        const QStringList lines = store.readLines();
        const QByteArray key = QByteArray("sort_ms_") + localeName;
        report.add(key.constData(),
                   TextBench::medianMs(kRuns,
                                       [&] {
                                           // The sort works in place, so each run needs its own
                                           // copy or it would meet the order left by the run
                                           // before.
                                           QStringList copy = lines;
                                           PhraseStore::sortPhrases(copy);
                                       }),
                   "ms");
        const QByteArray refreshKey = QByteArray("refresh_ms_") + localeName;
        report.add(refreshKey.constData(),
                   TextBench::medianMs(
                       kRuns, [&] { store.refresh(); }, restore),
                   "ms", QStringLiteral("read, sort, write an unsorted file"));
    }
    // No restore is passed, so the runs meet the file as the loop's last refresh sorted it. The
    // key holds true only while en_US comes last in the loop, as its default locale is still set.
    report.add("refresh_sorted_ms_en_US", TextBench::medianMs(kRuns, [&] { store.refresh(); }),
               "ms", QStringLiteral("the file already sorted (every start-up)"));
    report.print();
    return 0;
}
