/*
 * Plans how a document is saved as several files: which chapters begin one, what range of text
 * each holds and what it is called. splitPoints sorts and thins the chapters, and files depends on
 * that order, because each range ends where the next chapter starts. fileName supplies the names.
 * withCrLf moves positions to a text whose line breaks take two characters, so the length given to
 * files must be counted in the same text as the positions.
 */
#include "ui/ChapterFiles.h"

#include <algorithm>
#include <numeric>

namespace {

// A file name may take 255 bytes; this leaves room for the number and the extension.
constexpr qsizetype kTitleBytes = 200;

bool forbidden(QChar c) {
    return c.unicode() < 0x20 || c.unicode() == 0x7f || QStringLiteral("/\\:*?\"<>|").contains(c);
}

}  // namespace

QList<DocumentChapter> ChapterFiles::splitPoints(QList<DocumentChapter> chapters) {
    // Stable, so of several chapters at one position the first listed stays first, and that is the
    // one kept below.
    std::stable_sort(
        chapters.begin(), chapters.end(),
        [](const DocumentChapter& a, const DocumentChapter& b) { return a.position < b.position; });
    QList<int> levels;
    for (const DocumentChapter& chapter : chapters)
        if (!levels.contains(chapter.level)) levels.append(chapter.level);
    std::sort(levels.begin(), levels.end());
    int deepest = levels.isEmpty() ? 0 : levels.last();
    // The count takes in the levels above. With one chapter of level 1, three of level 2 and five
    // of level 3, level 1 counts 1 and level 2 counts 4, so level 3 starts no files. When no level
    // reaches two, deepest stays the last level and nothing is dropped for its level.
    for (int level : levels) {
        const auto count =
            std::count_if(chapters.begin(), chapters.end(),
                          [&](const DocumentChapter& c) { return c.level <= level; });
        if (count >= 2) {
            deepest = level;
            break;
        }
    }
    QList<DocumentChapter> points;
    for (const DocumentChapter& chapter : chapters)
        if (chapter.level <= deepest &&
            (points.isEmpty() || points.last().position != chapter.position))
            points.append(chapter);
    return points;
}

QList<ChapterFile> ChapterFiles::files(const QList<DocumentChapter>& chapters, qsizetype textLength,
                                       const QString& suffix) {
    QList<ChapterFile> result;
    for (qsizetype i = 0; i < chapters.size(); ++i) {
        ChapterFile file;
        file.title = chapters[i].title.simplified();
        file.fileName = fileName(int(i + 1), int(chapters.size()), chapters[i].title, suffix);
        // Chapters at 10 and 50 in 80 characters give 0 to 50 and 50 to 80. The end is clamped
        // from file.start upwards, so a range can be empty but never negative. No chapters means
        // no files, even when there is text.
        file.start = i == 0 ? 0 : std::clamp<qsizetype>(chapters[i].position, 0, textLength);
        file.end = i + 1 < chapters.size()
                       ? std::clamp<qsizetype>(chapters[i + 1].position, file.start, textLength)
                       : textLength;
        result.append(file);
    }
    return result;
}

QString ChapterFiles::fileName(int number, int count, const QString& title, const QString& suffix) {
    QString safe;
    safe.reserve(title.size());
    // A space, not nothing, keeps the words apart: "Part 1/2" becomes "Part 1 2".
    for (QChar c : title) safe.append(forbidden(c) ? QChar(u' ') : c);
    safe = safe.simplified();
    // A leading dot hides a file; a trailing one or a space is dropped by some file systems.
    while (safe.startsWith(u'.') || safe.startsWith(u' ')) safe.remove(0, 1);
    // The limit is in UTF-8 bytes, not characters: 100 two-byte letters just fit. A surrogate pair
    // is measured and kept as a whole, so the cut never leaves half a character.
    qsizetype bytes = 0;
    qsizetype keep = 0;
    while (keep < safe.size()) {
        const bool pair = safe[keep].isHighSurrogate() && keep + 1 < safe.size();
        const qsizetype width = pair ? 2 : 1;
        const qsizetype size = safe.mid(keep, width).toUtf8().size();
        if (bytes + size > kTitleBytes) break;
        bytes += size;
        keep += width;
    }
    safe.truncate(keep);
    while (safe.endsWith(u'.') || safe.endsWith(u' ')) safe.chop(1);
    if (safe.isEmpty()) safe = tr("Chapter %1").arg(number);
    const int digits = std::max(2, int(QString::number(count).size()));
    // Title and suffix go in with one arg call, so a "%3" inside a title is left as it is.
    return QStringLiteral("%1 %2.%3").arg(number, digits, 10, QLatin1Char('0')).arg(safe, suffix);
}

QList<DocumentChapter> ChapterFiles::withCrLf(QList<DocumentChapter> chapters,
                                              const QString& plainText) {
    // Each '\n' before a chapter becomes two characters; one pass over the text, in order.
    QList<qsizetype> order(chapters.size());
    // Indexes are sorted instead of the chapters, so the caller gets its own order back.
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        return chapters[a].position < chapters[b].position;
    });
    qsizetype scanned = 0;
    qsizetype breaks = 0;
    for (qsizetype index : order) {
        const qsizetype position =
            std::clamp<qsizetype>(chapters[index].position, 0, plainText.size());
        // Only the stretch since the previous chapter is counted. In "a\nb\nc" a chapter at 4 has
        // two breaks before it and moves to 6.
        breaks += QStringView(plainText).mid(scanned, position - scanned).count(u'\n');
        scanned = position;
        chapters[index].position = position + breaks;
    }
    return chapters;
}
