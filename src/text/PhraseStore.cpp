#include "text/PhraseStore.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/Errors.h"
#include "text/FileAccess.h"
#include "text/Surrogates.h"
#include "text/Windows1252.h"

namespace {

// Reading a phrase file needs its bytes, their text and the list of lines.
constexpr int kReadMemoryPerByte = 6;

// Whole sentences, translated when a message is made (on whichever thread the store runs:
// QCoreApplication::translate is safe there): %1 is the path, %2 the system's reason.
const char* const kCannotCreate = QT_TRANSLATE_NOOP("TextFiles", "Cannot create file \"%1\". %2");
const char* const kCannotOpen = QT_TRANSLATE_NOOP("TextFiles", "Cannot open file \"%1\". %2");
const char* const kCannotWrite = QT_TRANSLATE_NOOP("TextFiles", "Cannot write file \"%1\". %2");
const char* const kCannotAppend =
    QT_TRANSLATE_NOOP("TextFiles", "Cannot append to file \"%1\". %2");

QString message(const char* sentence, const QString& path, const QString& reason) {
    return QCoreApplication::translate("TextFiles", sentence).arg(path, reason);
}

[[noreturn]] void fail(const char* sentence, const QString& path, const QString& reason) {
    throw EInOutError(message(sentence, path, reason));
}

// Sorts by one precomputed key per phrase, moved with its phrase so the comparisons stay in
// one array. Ties (equal but for case) fall back to the code units, so the order never
// depends on where a phrase stood before.
template <typename Key, typename MakeKey, typename Compare>
void sortByKeys(QStringList& phrases, MakeKey makeKey, Compare compare) {
    struct Entry {
        Key key;
        QString phrase;
    };
    std::vector<Entry> entries;
    entries.reserve(phrases.size());
    for (QString& phrase : phrases) {
        Key key = makeKey(phrase);
        entries.push_back({std::move(key), std::move(phrase)});
    }
    std::sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
        if (a.phrase.isEmpty() != b.phrase.isEmpty()) return a.phrase.isEmpty();
        const int byKey = compare(a.key, b.key);
        if (byKey != 0) return byKey < 0;
        return a.phrase < b.phrase;
    });
    for (qsizetype i = 0; i < phrases.size(); ++i) phrases[i] = std::move(entries[i].phrase);
}

}  // namespace

QString PhraseStore::fileName() {
    return QStringLiteral("Own Strings.pctalk");
}

PhraseStore::PhraseStore(QString path) : PhraseStore(std::move(path), LocaleEncoding::current()) {}

PhraseStore::PhraseStore(QString path, LocaleEncoding localeEncoding)
    : filePath(std::move(path)), encoding(std::move(localeEncoding)) {}

QString PhraseStore::path() const {
    return filePath;
}

// Resolved now, so a change of the current folder takes effect at the next access.
QString PhraseStore::absolutePath() const {
    return QFileInfo(filePath).absoluteFilePath();
}

void PhraseStore::ensureExists() const {
    const QString path = absolutePath();
    if (QFileInfo::exists(path)) return;
    // Append never empties a file that appeared meanwhile; through a dangling link it creates
    // the link's target.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        fail(kCannotCreate, path, file.errorString());
}

QStringList PhraseStore::readLines() const {
    QByteArray bytes;
    return readLines(bytes);
}

QStringList PhraseStore::readLines(QByteArray& bytes) const {
    const QString path = absolutePath();
    const QString reason = FileAccess::readAll(path, bytes, kReadMemoryPerByte);
    if (!reason.isEmpty()) fail(kCannotOpen, path, reason);
    try {
        return decodeLines(bytes);
    } catch (const std::bad_alloc&) {
        fail(kCannotOpen, path,
             QCoreApplication::translate("TextFiles", "There is not enough memory for its lines"));
    }
}

QStringList PhraseStore::decodeLines(const QByteArray& bytes) const {
    QStringList lines;
    if (std::optional<QString> text = encoding.decode(bytes)) {
        // The usual case: the whole file is valid, decode it in one go.
        text->remove(u'\r');
        lines = text->split(u'\n');
    } else {
        // Some line is not valid in the locale's encoding, most likely written on Windows in
        // Windows-1252: read that line so, and the others as usual. CR and LF are the same
        // bytes in every encoding a locale may use, so the split comes first.
        for (QByteArray line : bytes.split('\n')) {
            line.replace('\r', QByteArrayView());
            std::optional<QString> decoded = encoding.decode(line);
            lines.append(decoded ? *std::move(decoded) : Windows1252::decode(line));
        }
    }
    // The end of the file ends the last line; after a final LF there is no further line.
    if (!lines.isEmpty() && lines.constLast().isEmpty()) lines.removeLast();
    return lines;
}

void PhraseStore::sortPhrases(QStringList& phrases) {
    QCollator collator;  // the user's locale
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    if (collator.locale().language() == QLocale::C) {
        // The C locale has no collation rules (and no usable sort keys): compare case-folded.
        sortByKeys<QString>(
            phrases, [](const QString& phrase) { return phrase.toCaseFolded(); },
            [](const QString& a, const QString& b) { return a.compare(b); });
        return;
    }
    // A sort key per phrase: far cheaper than collating every pair the sort compares.
    sortByKeys<QCollatorSortKey>(
        phrases, [&](const QString& phrase) { return collator.sortKey(phrase); },
        [](const QCollatorSortKey& a, const QCollatorSortKey& b) { return a.compare(b); });
}

PhraseStore::RefreshResult PhraseStore::refresh() const {
    QByteArray bytes;
    RefreshResult result;
    result.phrases = storedAndSorted(readLines(bytes));
    result.writeError = rewrite(result.phrases, &bytes);
    return result;
}

QByteArray PhraseStore::encodeLines(const QStringList& lines) const {
    QString text = lines.join(QLatin1String("\r\n"));
    if (!lines.isEmpty()) text += QLatin1String("\r\n");
    QByteArray bytes;
    encoding.appendEncoded(bytes, text);
    return bytes;
}

QStringList PhraseStore::storedAndSorted(const QStringList& lines) const {
    // Sorted as they will be read back, not as they were: a character the encoding cannot
    // hold becomes '?', which sorts elsewhere (in Big5, "café" is stored as "caf?", before
    // "cafe"), and a multi-byte encoding may give a character back as another. Encoding all
    // lines at once and reading the bytes as the file would be read is exact and, for the
    // usual file that needs no '?', one quick pass each way. The lines hold no line break
    // (they were read as lines), so each gives exactly one line back.
    // UTF-8, the usual locale, holds every character but a lone surrogate and reads back what
    // it wrote: there the lines are known without encoding them.
    const bool asTheyAre = encoding.name() == "UTF-8" &&
                           std::none_of(lines.cbegin(), lines.cend(), [](const QString& line) {
                               return Surrogates::hasLone(line);
                           });
    QStringList stored = asTheyAre ? lines : decodeLines(encodeLines(lines));
    sortPhrases(stored);
    return stored;
}

QString PhraseStore::rewrite(const QStringList& lines, const QByteArray* current) const {
    const QByteArray bytes = encodeLines(lines);
    // A file already in order (every start-up but the first) is left as it is.
    if (current && bytes == *current) return {};

    const QString path = absolutePath();
    // Rewriting the file the phrases came from: whatever fails, it could not be written.
    const FileAccess::Failure failure = FileAccess::replaceAtomically(path, bytes);
    if (failure) return message(kCannotWrite, path, failure.reason);
    return {};
}

QString PhraseStore::asOneLine(QString phrase) {
    phrase.replace(QLatin1String("\r\n"), QLatin1String(" "));
    phrase.replace(u'\r', u' ');
    phrase.replace(u'\n', u' ');
    return phrase;
}

void PhraseStore::append(const QString& phrase) const {
    const QString path = absolutePath();
    if (QFileInfo(path).isDir()) fail(kCannotAppend, path, FileAccess::reasonFor(EISDIR));

    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Append | QIODevice::ExistingOnly |
                   QIODevice::Unbuffered))
        fail(kCannotAppend, path, file.errorString());
    const qint64 oldSize = file.size();

    QByteArray bytes;
    // A last line without its line end (a file edited by hand) must not run into the new one.
    if (oldSize > 0 && file.seek(oldSize - 1) && file.read(1) != "\n") bytes.append("\r\n");
    encoding.appendEncoded(bytes, asOneLine(phrase));
    bytes.append("\r\n");

    const QString reason = FileAccess::writeAll(file.handle(), bytes);
    if (!reason.isEmpty()) {
        // Half a phrase must not stay behind: cut the file back to what it held.
        file.resize(oldSize);
        fail(kCannotAppend, path, reason);
    }
}

PhraseStore::RemoveResult PhraseStore::remove(const QString& phrase) const {
    RemoveResult result;
    if (phrase.isEmpty()) return result;
    QString input = phrase;
    QStringList kept;
    for (QString& line : readLines()) {
        if (line == input) {
            result.found = true;
            input.clear();
        } else {
            kept.append(std::move(line));
        }
    }
    if (!result.found) return result;
    result.written = storedAndSorted(kept);
    const QString error = rewrite(result.written, nullptr);
    if (!error.isEmpty()) throw EInOutError(error);
    return result;
}

PhraseStore::ReplaceResult PhraseStore::replace(const QString& phrase,
                                                const QString& replacement) const {
    ReplaceResult result;
    const QString line = asOneLine(replacement);
    QStringList lines = readLines();
    const qsizetype at = lines.indexOf(phrase);
    if (at < 0) return result;
    result.found = true;
    if (line == phrase) {
        result.written = storedAndSorted(lines);
        return result;
    }
    if (lines.contains(line)) {
        result.duplicate = true;
        return result;
    }
    lines[at] = line;
    result.written = storedAndSorted(lines);
    const QString error = rewrite(result.written, nullptr);
    if (!error.isEmpty()) throw EInOutError(error);
    return result;
}
