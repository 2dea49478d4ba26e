/*
 * Keeps the list of spoken utterances in memory, newest first, and converts it to and from the
 * lines of its file, which run oldest first. Reading goes from the raw bytes through parse, which
 * splits them into lines, checks each one and turns the order round. Writing goes through format,
 * which reverses the order again and escapes each text so that it fits on one line. The file
 * functions report failure as a reason to show, and an empty string means success.
 */
#include "text/SpokenHistory.h"

#include <sys/stat.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <cerrno>
#include <optional>

#include "text/FileAccess.h"

void SpokenHistory::record(const QString& text, const QDateTime& when) {
    if (text.trimmed().isEmpty()) return;
    if (!list.isEmpty() && list.first().text == text) {
        // Only the newest entry is compared, so saying A, B, A gives three entries, while A, A
        // gives one with the later time.
        list.first().when = when.toUTC();
        return;
    }
    list.prepend({when.toUTC(), text});
    if (list.size() > MaxEntries) list.resize(MaxEntries);
}

SpokenEntry SpokenHistory::take(qsizetype index) {
    // The index must lie within the list, as takeAt does not accept any other.
    return list.takeAt(index);
}

void SpokenHistory::appendOlder(const QList<SpokenEntry>& older) {
    for (const SpokenEntry& entry : older) {
        // What is already in the list has precedence: with 998 entries here and 5 older ones, only
        // the first 2 of those are added, so older must come newest first.
        if (list.size() >= MaxEntries) break;
        list.append(entry);
    }
}

namespace HistoryFile {
namespace {

// The backslash is doubled so that a typed backslash followed by n stays distinct from a line
// feed, which is written as those same two characters.
QString escaped(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
            case '\\':
                out += QLatin1String("\\\\");
                break;
            case '\t':
                out += QLatin1String("\\t");
                break;
            case '\n':
                out += QLatin1String("\\n");
                break;
            case '\r':
                out += QLatin1String("\\r");
                break;
            default:
                out += c;
        }
    }
    return out;
}

// False for a backslash before anything but \, t, n, r, or at the end.
bool unescaped(QStringView text, QString& out) {
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\\') {
            out += text[i];
            continue;
        }
        // Steps on to the character after the backslash, so the pair is consumed together.
        if (++i == text.size()) return false;
        switch (text[i].unicode()) {
            case '\\':
                out += u'\\';
                break;
            case 't':
                out += u'\t';
                break;
            case 'n':
                out += u'\n';
                break;
            case 'r':
                out += u'\r';
                break;
            default:
                return false;
        }
    }
    return true;
}

std::optional<SpokenEntry> parseLine(QByteArrayView line) {
    const qsizetype tab = line.indexOf('\t');
    if (tab < 0) return {};
    // Only the one form the writer uses: a time zone other than UTC, or none, is damage.
    const QByteArrayView stamp = line.first(tab);
    // The form 2026-12-16T14:05:09Z has 10 + 1 + 8 + 1 = 20 characters.
    if (stamp.size() != 20 || stamp.back() != 'Z') return {};
    QDateTime when = QDateTime::fromString(QString::fromLatin1(stamp), Qt::ISODate);
    if (!when.isValid() || when.time().msec() != 0) return {};
    // Stateless makes a character cut off at the end of the line an error, instead of being held
    // back for a next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString raw = decoder(line.sliced(tab + 1));
    if (decoder.hasError()) return {};
    SpokenEntry entry{when.toUTC(), {}};
    if (!unescaped(raw, entry.text) || entry.text.trimmed().isEmpty()) return {};
    return entry;
}

}  // namespace

QList<SpokenEntry> parse(QByteArrayView bytes, int* skipped) {
    QList<SpokenEntry> oldestFirst;
    int damaged = 0;
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        // A last line without a line feed is still read; start then passes the size and the loop
        // ends.
        if (end < 0) end = bytes.size();
        QByteArrayView line = bytes.sliced(start, end - start);
        if (line.endsWith('\r')) line.chop(1);  // a file edited on another system
        start = end + 1;
        if (line.isEmpty()) continue;
        if (std::optional<SpokenEntry> entry = parseLine(line))
            oldestFirst.append(std::move(*entry));
        else
            ++damaged;
    }
    if (skipped) *skipped = damaged;
    QList<SpokenEntry> newestFirst;
    // With 1200 good lines, kept is 1000 and the loop below runs from index 1199 down to 200; with
    // none it does not run.
    const qsizetype kept = std::min(oldestFirst.size(), SpokenHistory::MaxEntries);
    newestFirst.reserve(kept);
    for (qsizetype i = oldestFirst.size() - 1; i >= oldestFirst.size() - kept; --i)
        newestFirst.append(std::move(oldestFirst[i]));
    return newestFirst;
}

QByteArray format(const QList<SpokenEntry>& entries) {
    QByteArray bytes;
    for (auto entry = entries.crbegin(); entry != entries.crend(); ++entry) {
        // This form has whole seconds only, so milliseconds are lost on saving.
        bytes += entry->when.toUTC().toString(Qt::ISODate).toLatin1();
        bytes += '\t';
        bytes += escaped(entry->text).toUtf8();
        bytes += '\n';
    }
    return bytes;
}

QString read(const QString& path, QList<SpokenEntry>& entries, int* skipped) {
    entries.clear();
    if (skipped) *skipped = 0;
    if (!QFileInfo::exists(path)) return {};
    QByteArray bytes;
    // The bytes, and the text made of them.
    if (QString reason = FileAccess::readAll(path, bytes, 3); !reason.isEmpty()) return reason;
    entries = parse(bytes, skipped);
    return {};
}

QString write(const QString& path, const QList<SpokenEntry>& entries) {
    const QString folder = QFileInfo(path).absolutePath();
    // Only a folder made here has its rights narrowed; an existing one keeps its own.
    if (!QDir(folder).exists()) {
        if (!QDir().mkpath(folder))
            return QCoreApplication::translate("HistoryFile", "The folder %1 cannot be made")
                .arg(QDir::toNativeSeparators(folder));
        ::chmod(QFile::encodeName(folder).constData(), 0700);
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return file.errorString();
    // Before any text is in it: the new file replaces the old with the user's rights only.
    if (::fchmod(file.handle(), S_IRUSR | S_IWUSR) != 0) {
        // Saved first, because cancelWriting may itself change errno.
        const int error = errno;
        file.cancelWriting();
        return FileAccess::reasonFor(error);
    }
    const QByteArray bytes = format(entries);
    // The old file is replaced only in commit, which a short write never reaches.
    if (file.write(bytes) != bytes.size() || !file.commit()) return file.errorString();
    return {};
}

QString remove(const QString& path) {
    QFile file(path);
    if (!file.exists() || file.remove()) return {};
    return file.errorString();
}

}  // namespace HistoryFile
