/*
 * Turns the pronunciation dictionary into tab-separated UTF-8 text and back. Reading loads the
 * bytes and hands them to parse, which cuts them into lines; parseLine splits a line into fields,
 * undoes the escapes and lets PronunciationEntry::problem decide whether the entry can be used. A
 * line that fails becomes a message, and the lines after it are still read. Writing goes the other
 * way through format and replaces the file in one step. No state is kept between calls.
 */
#include "text/PronunciationFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

#include "platform/UserFolders.h"
#include "text/FileAccess.h"

namespace {

/// The context of this file's messages in the translations, as lupdate reads it too.
struct Pronunciations {
    Q_DECLARE_TR_FUNCTIONS(Pronunciations)
};

bool isLanguageTag(const QString& language) {
    // Two to eight letters, then any number of subtags of one to eight letters or digits: "de-at"
    // and "en_GB" pass, "e" and "en-" do not. The expression is compiled once, on the first call.
    static const QRegularExpression tag(QStringLiteral("^[A-Za-z]{2,8}([-_][A-Za-z0-9]{1,8})*$"));
    return language == u"all" || tag.match(language).hasMatch();
}

QString escaped(const QString& field) {
    QString out;
    out.reserve(field.size());
    for (const QChar c : field) {
        if (c == u'\\')
            out += QStringLiteral("\\\\");
        else if (c == u'\t')
            out += QStringLiteral("\\t");
        else if (c == u'\n')
            out += QStringLiteral("\\n");
        else if (c == u'\r')
            out += QStringLiteral("\\r");
        else
            out += c;
    }
    return out;
}

/// The field with its escapes undone; false at an escape that is none of ours.
bool unescaped(QStringView field, QString& out, QString& problem) {
    out.clear();
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] != u'\\') {
            out += field[i];
            continue;
        }
        // A backslash that ends the field leaves next null, which is none of the four accepted
        // characters, so it is refused like an unknown escape.
        const QChar next = i + 1 < field.size() ? field[i + 1] : QChar();
        // Steps over the escaped character as well, so the second of two backslashes is not taken
        // for the start of another escape.
        ++i;
        if (next == u'\\')
            out += u'\\';
        else if (next == u't')
            out += u'\t';
        else if (next == u'n')
            out += u'\n';
        else if (next == u'r')
            out += u'\r';
        else {
            problem = Pronunciations::tr("a backslash must be followed by \\, t, n or r");
            return false;
        }
    }
    return true;
}

/// One line as an entry; false with the reason when it cannot be read.
bool parseLine(QStringView line, PronunciationEntry& entry, QString& problem) {
    // The split comes before the escapes are undone: a tab that belongs to a field is still
    // written as an escape here and cannot pass for a separator.
    const QList<QStringView> fields = line.split(u'\t');
    if (fields.size() < 2 || fields.size() > 4) {
        problem =
            Pronunciations::tr("it has %1 fields separated by tabs, where 2 to 4 are expected")
                .arg(fields.size());
        return false;
    }
    if (!unescaped(fields[0], entry.written, problem) || !unescaped(fields[1], entry.said, problem))
        return false;
    // A missing or blank language field leaves the entry's default, "all".
    if (fields.size() >= 3 && !fields[2].trimmed().isEmpty())
        entry.language = fields[2].trimmed().toString().toLower();
    if (fields.size() == 4) {
        // A fourth field states the flags in full, so the default of whole words is cleared first.
        // With two or three fields the entry stays whole-word; with a fourth field that is empty
        // it does not.
        entry.wholeWord = false;
        for (QStringView flag : fields[3].split(u',', Qt::SkipEmptyParts)) {
            flag = flag.trimmed();
            if (flag == u"word")
                entry.wholeWord = true;
            else if (flag == u"case")
                entry.matchCase = true;
            else if (flag == u"regex")
                entry.regex = true;
            else if (!flag.isEmpty()) {
                problem = Pronunciations::tr("\"%1\" is no flag (word, case or regex)")
                              .arg(flag.toString());
                return false;
            }
        }
    }
    // Comes last because it judges the finished entry: the language and the regex flag both decide
    // what is checked.
    problem = entry.problem();
    return problem.isEmpty();
}

}  // namespace

bool PronunciationEntry::saysPhonemes() const {
    // The length test keeps the size passed to mid from going negative. "[[a]]b]]" is refused,
    // since "a]]b" is left between the outer brackets; "[[]]" is accepted.
    return said.size() >= 4 && said.startsWith(u"[[") && said.endsWith(u"]]") &&
           !QStringView(said).mid(2, said.size() - 4).contains(u"]]");
}

// The first check that fails supplies the message. An empty said is no problem: the matcher then
// replaces the written text with nothing.
QString PronunciationEntry::problem() const {
    if (written.isEmpty()) return Pronunciations::tr("what is written is empty");
    if (written.size() > 10000)
        return Pronunciations::tr("what is written is longer than 10,000 characters");
    if (!isLanguageTag(language))
        return Pronunciations::tr(
                   "\"%1\" is no language (\"all\", or a tag such as \"en\" or \"de-at\")")
            .arg(language);
    if (said.startsWith(u"[[") && !saysPhonemes())
        return Pronunciations::tr("phonemes must be written as [[…]] with no \"]]\" inside");
    if (regex) {
        const QRegularExpression expression(written);
        if (!expression.isValid())
            return Pronunciations::tr("the regular expression is not valid: %1 (at character %2)")
                .arg(expression.errorString())
                .arg(expression.patternErrorOffset() + 1);
        // One that matches nothing at all would hide the entries after it where it matches.
        if (expression.match(QString()).hasMatch())
            return Pronunciations::tr("the regular expression matches empty text");
    }
    return {};
}

namespace PronunciationFile {

QString standardPath() {
    return QDir(userDataFolder()).filePath(QLatin1String(kFileName));
}

PronunciationFileContent parse(QByteArrayView bytes, const QString& name) {
    PronunciationFileContent content;
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes = bytes.sliced(3);
    qsizetype number = 0;
    qsizetype start = 0;
    while (start < bytes.size()) {
        // Cutting at the byte works because in UTF-8 the LF value never occurs inside a longer
        // character. Without a final LF the last line runs to the end of the bytes.
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0) end = bytes.size();
        QByteArrayView raw = bytes.sliced(start, end - start);
        start = end + 1;
        // Blank and comment lines are counted too, so the number in a message agrees with what a
        // text editor shows.
        ++number;
        if (raw.endsWith('\r')) raw.chop(1);
        // A fresh decoder for each line keeps a decoding error from marking the lines after it as
        // damaged.
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString line = decoder.decode(raw);
        QString problem;
        PronunciationEntry entry;
        if (decoder.hasError())
            problem = Pronunciations::tr("it is not UTF-8 text");
        else if (line.trimmed().isEmpty() || line.startsWith(u'#'))
            continue;
        else if (parseLine(line, entry, problem)) {
            content.entries.append(std::move(entry));
            continue;
        }
        // The name and the problem go into one arg call, so a "%3" inside the file name is not
        // itself replaced.
        content.damagedLines.append(Pronunciations::tr("Line %1 of \"%2\" could not be read: %3")
                                        .arg(number)
                                        .arg(name, problem));
    }
    return content;
}

QByteArray format(const QList<PronunciationEntry>& entries) {
    QString text = QStringLiteral(
        "# Parlevo Text Reader pronunciations: how written words, names and patterns are said.\n"
        "# One entry per line, four fields separated by tabs:\n"
        "#   written   the text as written, or a regular expression (flag regex)\n"
        "#   said      how it is said: plain text, or espeak-ng phonemes in [[...]]\n"
        "#   language  all, or the language of the voices it applies to (en, de, en-gb)\n"
        "#   flags     separated by commas: word (whole words only), case (match case),\n"
        "#             regex (written is a regular expression)\n"
        "# In a field, \\t stands for a tab, \\n for a line break, \\r for a carriage return\n"
        "# and \\\\ for a backslash. Lines that start with # are comments.\n");
    for (const PronunciationEntry& entry : entries) {
        QStringList flags;
        if (entry.wholeWord) flags << QStringLiteral("word");
        if (entry.matchCase) flags << QStringLiteral("case");
        if (entry.regex) flags << QStringLiteral("regex");
        // The tab before the flags is written even when there are none. An entry without flags
        // ends in an empty fourth field, which parseLine reads as not whole-word; with three
        // fields it would come back as whole-word.
        text += escaped(entry.written) + u'\t' + escaped(entry.said) + u'\t' +
                escaped(entry.language) + u'\t' + flags.join(u',') + u'\n';
    }
    return text.toUtf8();
}

QString read(const QString& path, PronunciationFileContent& content) {
    // Cleared first, so a failed read or a missing file leaves no entries of an earlier call
    // behind.
    content = {};
    if (!QFileInfo::exists(path)) return {};
    QByteArray bytes;
    // The bytes, their text and the entries made of it.
    if (QString reason = FileAccess::readAll(path, bytes, 8); !reason.isEmpty()) return reason;
    content = parse(bytes, QFileInfo(path).fileName());
    return {};
}

QString write(const QString& path, const QList<PronunciationEntry>& entries) {
    // Creates the folder and its parents where they are missing, so that the first save has
    // somewhere to go.
    QDir().mkpath(QFileInfo(path).absolutePath());
    const FileAccess::Failure failure = FileAccess::replaceAtomically(path, format(entries));
    return failure ? failure.reason : QString();
}

}  // namespace PronunciationFile
