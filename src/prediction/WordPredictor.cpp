/*
 * Keeps one language model per primary language tag in memory, and carries what it learned to and
 * from two files: the model itself and the hashes of phrases already learned. Suggesting,
 * learning, saving and resetting all go through modelFor, which on a language's first use seeds
 * the model and then reads both files. Learning changes memory only, so save must follow for it to
 * outlast the run. Problems met while loading a model collect for takeProblems, while save and
 * reset return their failure as a sentence.
 */
#include "prediction/WordPredictor.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSaveFile>

#include "platform/UserFolders.h"
#include "prediction/ModelFile.h"
#include "prediction/SeedWords.h"

namespace {

// A model file larger than this is not ours: it is refused, not read into memory.
constexpr qint64 kMaxModelBytes = 256 * 1024 * 1024;

const char* const kContext = "WordPrediction";
// %1 is the path, %2 the system's reason.
const char* const kCannotOpen = QT_TRANSLATE_NOOP("TextFiles", "Cannot open file \"%1\". %2");
const char* const kCannotCreate = QT_TRANSLATE_NOOP("TextFiles", "Cannot create file \"%1\". %2");
const char* const kCannotWrite = QT_TRANSLATE_NOOP("TextFiles", "Cannot write file \"%1\". %2");
const char* const kCannotDelete =
    QT_TRANSLATE_NOOP("WordPrediction", "Cannot delete file \"%1\". %2");

// The phrases learned from lists, one hash a line: the phrases themselves stay out of it.
const QByteArray kPhrasesHeader = QByteArrayLiteral("# Phrases learned once\n");
// At 17 bytes a line this holds about 986,000 hashes; a larger file counts as no phrases learned.
constexpr qint64 kMaxPhrasesBytes = 16 * 1024 * 1024;

// Trimming first makes " Guten Tag " and "Guten Tag" one phrase, though case still tells phrases
// apart. Eight bytes in hex give the 16 characters readPhrases expects of a line.
QByteArray phraseHash(const QString& phrase) {
    return QCryptographicHash::hash(phrase.trimmed().toUtf8(), QCryptographicHash::Sha256)
        .first(8)
        .toHex();
}

QSet<QByteArray> readPhrases(const QString& path) {
    QSet<QByteArray> hashes;
    QFile file(path);
    if (file.size() > kMaxPhrasesBytes || !file.open(QIODevice::ReadOnly)) return hashes;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.size() == 16 && !line.startsWith('#')) hashes.insert(line);
    return hashes;
}

// The context must be the one the sentence was marked with, or its translation is not found.
// Passing both values to one arg call keeps a "%2" inside a path from being replaced.
QString message(const char* context, const char* sentence, const QString& path,
                const QString& reason) {
    return QCoreApplication::translate(context, sentence).arg(path, reason);
}

}  // namespace

QString WordPredictor::defaultFolder() {
    return userDataFolder() + QStringLiteral("/prediction");
}

// "de-AT" and "de_AT" give "de"; "x-foo" gives "und", its first part being too short. The result
// is only letters a to z, so it can stand in a file name, and passing it through again changes
// nothing.
QString WordPredictor::modelLanguage(const QString& tag) {
    const QString primary = tag.section(u'-', 0, 0).section(u'_', 0, 0).toLower();
    const bool valid =
        primary.size() >= 2 && primary.size() <= 8 &&
        std::all_of(primary.begin(), primary.end(), [](QChar c) { return c >= u'a' && c <= u'z'; });
    return valid ? primary : QStringLiteral("und");
}

WordPredictor::WordPredictor(QString dataFolder, SeedSource seedSource,
                             FrequencySource frequencySource)
    : folder(std::move(dataFolder)),
      frequencies(frequencySource ? std::move(frequencySource)
                  : seedSource    ? FrequencySource()
                                  : FrequencySource(SeedWords::frequencies)) {
    // Set here and not in the initializer list, where seeds, declared before frequencies, would be
    // moved out of seedSource before the choice of frequencies tests it.
    seeds = seedSource ? std::move(seedSource) : SeedSource(SeedWords::load);
}

QString WordPredictor::filePath(const QString& language) const {
    return folder + u'/' + modelLanguage(language) + QStringLiteral(".model");
}

QString WordPredictor::phrasesPath(const QString& language) const {
    return folder + u'/' + modelLanguage(language) + QStringLiteral(".phrases");
}

LanguageModel& WordPredictor::modelFor(const QString& language) {
    const QString key = modelLanguage(language);
    // The slot is filled before the files are read, so a failed read leaves the seeded model in
    // place and is not tried again by this predictor.
    auto& slot = models[key];
    if (slot) return *slot;
    slot = std::make_unique<LanguageModel>();
    slot->seed(seeds(key), frequencies ? frequencies(key) : QHash<QString, std::uint32_t>());
    // Read ahead of the early returns below, so the hashes are there even when the model file is
    // missing or unreadable.
    phrases[key] = readPhrases(phrasesPath(key));
    const QString path = filePath(key);
    QFile file(path);
    if (!file.exists()) return *slot;
    if (!file.open(QIODevice::ReadOnly)) {
        problems << message("TextFiles", kCannotOpen, path, file.errorString());
        return *slot;
    }
    if (file.size() > kMaxModelBytes) {
        problems << message(
            kContext,
            QT_TRANSLATE_NOOP("WordPrediction", "The learned words in \"%1\" were not read. %2"),
            path, QCoreApplication::translate("WordPrediction", "The file is too large."));
        return *slot;
    }
    const ModelFile::ReadReport report = ModelFile::read(file.readAll(), *slot);
    if (report.skipped > 0)
        problems << QCoreApplication::translate(
                        "WordPrediction",
                        "Lines of \"%1\" skipped as damaged: %2 (the first is line %3).")
                        .arg(path)
                        .arg(report.skipped)
                        .arg(report.firstSkipped);
    return *slot;
}

QStringList WordPredictor::suggest(QStringView textBeforeCursor, const QString& language,
                                   int count) {
    return modelFor(language).suggest(textBeforeCursor, count);
}

void WordPredictor::learn(QStringView text, const QString& language) {
    modelFor(language).learn(text);
}

// The reference stays valid while other languages load, since std::map does not move its entries.
QSet<QByteArray>& WordPredictor::phrasesLearned(const QString& language) {
    modelFor(language);  // reads the phrases with the model
    return phrases[modelLanguage(language)];
}

// Counts the phrase every time, even one already remembered; only learnPhraseList skips those.
void WordPredictor::learnPhrase(const QString& phrase, const QString& language) {
    modelFor(language).learn(phrase);
    phrasesLearned(language).insert(phraseHash(phrase));
}

bool WordPredictor::learnPhraseList(const QStringList& list, const QString& language) {
    LanguageModel& model = modelFor(language);
    QSet<QByteArray>& learned = phrasesLearned(language);
    bool any = false;
    for (const QString& phrase : list) {
        const QByteArray hash = phraseHash(phrase);
        if (phrase.trimmed().isEmpty() || learned.contains(hash)) continue;
        model.learn(phrase);
        // Inserted within the loop, so a phrase listed twice counts once.
        learned.insert(hash);
        any = true;
    }
    return any;
}

// The model goes first: were the hashes stored without it, the next run would skip phrases whose
// counts had been lost.
QString WordPredictor::save(const QString& language) {
    if (const QString failure = writeFile(filePath(language), ModelFile::write(modelFor(language)));
        !failure.isEmpty())
        return failure;
    const QSet<QByteArray>& learned = phrasesLearned(language);
    if (learned.isEmpty()) return {};
    // A QSet has no fixed order; sorting makes the same phrases give the same file.
    QList<QByteArray> sorted(learned.begin(), learned.end());
    std::sort(sorted.begin(), sorted.end());
    return writeFile(phrasesPath(language), kPhrasesHeader + sorted.join('\n') + '\n');
}

QString WordPredictor::writeFile(const QString& path, const QByteArray& bytes) {
    // The folder and the file are the user's alone: what was typed can be private.
    if (!QDir().mkpath(folder))
        return message(
            "TextFiles", kCannotCreate, path,
            QCoreApplication::translate("WordPrediction", "Its folder could not be made."));
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return message("TextFiles", kCannotCreate, path, file.errorString());
    // Set on the open temporary file before any bytes go in; commit then renames that file over
    // the old one, which stays whole until then.
    if (fchmod(file.handle(), S_IRUSR | S_IWUSR) != 0) {
        // Taken before cancelWriting, which could change errno.
        const QString reason = QString::fromLocal8Bit(strerror(errno));
        file.cancelWriting();
        return message("TextFiles", kCannotCreate, path, reason);
    }
    if (file.write(bytes) != bytes.size() || !file.commit())
        return message("TextFiles", kCannotWrite, path, file.errorString());
    return {};
}

// The hashes must go with the counts, or learnPhraseList would skip phrases the model no longer
// knows. Memory is cleared even when removing a file then fails.
QString WordPredictor::reset(const QString& language) {
    modelFor(language).forgetLearned();
    phrasesLearned(language).clear();
    for (const QString& path : {filePath(language), phrasesPath(language)}) {
        QFile file(path);
        if (file.exists() && !file.remove())
            return message(kContext, kCannotDelete, path, file.errorString());
    }
    return {};
}

QStringList WordPredictor::takeProblems() {
    return std::exchange(problems, {});
}
