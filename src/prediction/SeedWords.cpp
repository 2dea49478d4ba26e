#include "prediction/SeedWords.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace SeedWords {

namespace {

// Larger lists are no word lists: a seed must not take the machine's memory.
constexpr qint64 kMaxListBytes = 64 * 1024 * 1024;

QString dictFolder() {
    return QStringLiteral("/usr/share/dict/");
}
QString hunspellFolder() {
    return QStringLiteral("/usr/share/hunspell/");
}

// A hunspell dictionary is in the encoding its .aff file names on its SET line.
bool isLatin1Dictionary(const QString& dicPath) {
    QString affPath = dicPath;
    affPath.replace(affPath.size() - 4, 4, QStringLiteral(".aff"));
    QFile aff(affPath);
    if (!aff.open(QIODevice::ReadOnly)) return false;
    for (int lines = 0; lines < 200 && !aff.atEnd(); ++lines) {
        const QByteArray line = aff.readLine().trimmed();
        if (line.startsWith("SET ")) {
            const QByteArray set = line.mid(4).trimmed().toUpper();
            return set == "ISO8859-1" || set == "ISO-8859-1" || set == "ISO8859-15";
        }
    }
    return false;
}

}  // namespace

QStringList candidates(const QString& language) {
    const QString tag = QString(language).replace(u'-', u'_');
    const QString primary = tag.section(u'_', 0, 0).toLower();
    const QString region = tag.section(u'_', 1, 1).toUpper();
    QStringList paths;
    // Full forms first: a plain list of all forms predicts inflected words that a hunspell
    // dictionary only holds as stems with affix flags.
    if (primary == u"en") {
        const QStringList british{QStringLiteral("british-english"),
                                  QStringLiteral("american-english")};
        const QStringList american{QStringLiteral("american-english"),
                                   QStringLiteral("british-english")};
        for (const QString& name : region == u"GB" ? british : american)
            paths << dictFolder() + name;
    } else if (primary == u"de") {
        const QStringList names = region == u"CH"   ? QStringList{"swiss", "ngerman", "ogerman"}
                                  : region == u"AT" ? QStringList{"ngerman", "ogerman", "swiss"}
                                                    : QStringList{"ngerman", "swiss", "ogerman"};
        for (const QString& name : names) paths << dictFolder() + name;
    }
    if (primary.isEmpty()) return paths;
    if (!region.isEmpty())
        paths << hunspellFolder() + primary + u'_' + region + QStringLiteral(".dic");
    const QStringList dictionaries =
        QDir(hunspellFolder())
            .entryList({primary + QStringLiteral("_*.dic"), primary + QStringLiteral(".dic")},
                       QDir::Files, QDir::Name);
    for (const QString& name : dictionaries) paths << hunspellFolder() + name;
    paths.removeDuplicates();
    return paths;
}

QStringList readList(const QString& path) {
    QFile file(path);
    if (file.size() > kMaxListBytes || !file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    const bool dictionary = path.endsWith(QStringLiteral(".dic"));
    const QString text = dictionary && isLatin1Dictionary(path) ? QString::fromLatin1(bytes)
                                                                : QString::fromUtf8(bytes);
    QStringList words;
    const QList<QStringView> lines = QStringView(text).split(u'\n', Qt::SkipEmptyParts);
    words.reserve(lines.size());
    bool first = true;
    for (QStringView line : lines) {
        if (dictionary) {
            // The first line counts the entries; an entry's flags follow a '/', its
            // morphology a tab.
            if (first) {
                first = false;
                bool number = false;
                (void)line.trimmed().toInt(&number);
                if (number) continue;
            }
            const qsizetype cut = line.indexOf(u'/');
            if (cut >= 0) line = line.first(cut);
            const qsizetype tab = line.indexOf(u'\t');
            if (tab >= 0) line = line.first(tab);
        }
        line = line.trimmed();
        // A list that names every name's possessive ("Kay's", "K's") would offer them before
        // real words of their length; typed, they are learned like any word. Lower case ones
        // stay: "it's" and "let's" are among them.
        if ((line.endsWith(u"'s") || line.endsWith(u"\u2019s")) && !line.isEmpty() &&
            line.front().isUpper())
            continue;
        if (!line.isEmpty()) words.append(line.toString());
    }
    return words;
}

QStringList load(const QString& language) {
    for (const QString& path : candidates(language))
        if (QFileInfo::exists(path)) return readList(path);
    return {};
}

QHash<QString, std::uint32_t> readFrequencies(const QByteArray& text) {
    QHash<QString, std::uint32_t> counts;
    for (const QByteArray& line : text.split('\n')) {
        if (line.isEmpty() || line.front() == '#') continue;
        const qsizetype tab = line.indexOf('\t');
        if (tab <= 0) continue;
        bool number = false;
        const uint count = line.sliced(tab + 1).trimmed().toUInt(&number);
        if (number && count > 0) counts.insert(QString::fromUtf8(line.first(tab)), count);
    }
    return counts;
}

QHash<QString, std::uint32_t> frequencies(const QString& language) {
    const QString primary = QString(language).replace(u'-', u'_').section(u'_', 0, 0).toLower();
    QFile file(QStringLiteral(":/prediction/seed/") + primary + QStringLiteral(".tsv"));
    if (primary.isEmpty() || !file.open(QIODevice::ReadOnly)) return {};
    return readFrequencies(file.readAll());
}

}  // namespace SeedWords
