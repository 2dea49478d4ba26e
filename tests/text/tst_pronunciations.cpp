// The pronunciation dictionary: what the matcher makes of a text for each kind of entry, and
// the file it is kept in.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "text/PronunciationFile.h"
#include "text/PronunciationMatcher.h"

namespace {

/// Entries written as the file's lines (a backslash doubled): "written\tsaid\tlanguage\tflags", one
/// per line.
QList<PronunciationEntry> entriesOf(const QString& lines) {
    const PronunciationFileContent content =
        PronunciationFile::parse(lines.toUtf8(), QStringLiteral("test"));
    if (!content.damagedLines.isEmpty()) qWarning() << content.damagedLines;
    return content.entries;
}

/// The written ranges replaced, as "start-end" joined by blanks.
QString replacedRanges(const SpokenText& spoken) {
    // Ends are exclusive and count UTF-16 units of the written text: "Dr." in "Ask Dr. Who." gives
    // "4-7". No span at all gives an empty string.
    QStringList ranges;
    for (const SpokenText::Span& span : spoken.spans)
        ranges << QStringLiteral("%1-%2").arg(span.writtenStart).arg(span.writtenEnd);
    return ranges.join(u' ');
}

}  // namespace

// QTest runs a slot that has a _data partner once per row of its table, the others once. The
// matcher rows go from file lines through parse, PronunciationMatcher and apply; the file slots
// check that write and read agree and that parse reports what it leaves out.
class TestPronunciations : public QObject {
    Q_OBJECT

private slots:
    void replacements_data() {
        QTest::addColumn<QString>("entries");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("spoken");
        QTest::addColumn<QString>("ranges");
        QTest::addColumn<bool>("phonemes");
        const QString dr = QStringLiteral("Dr.\tDoctor\tall\tword\n");
        QTest::newRow("plain") << dr << "en"
                               << "Ask Dr. Who."
                               << "Ask Doctor Who."
                               << "4-7" << false;
        QTest::newRow("any case by default") << dr << "en"
                                             << "DR. X"
                                             << "Doctor X"
                                             << "0-3" << false;
        // An underscore counts as part of a word, so "cat_" stays just as "cats" and "concat" do;
        // the free-standing "cat" at 0 to 3 is the one replaced.
        QTest::newRow("whole word only") << QStringLiteral("cat\tkitty\tall\tword\n") << "en"
                                         << "cat concat cats cat_"
                                         << "kitty concat cats cat_"
                                         << "0-3" << false;
        // The flags field is there but empty, which frees the entry from word boundaries: letters
        // 3 to 6 of "concat" are replaced.
        QTest::newRow("inside words") << QStringLiteral("cat\tkitty\tall\t\n") << "en"
                                      << "concat"
                                      << "conkitty"
                                      << "3-6" << false;
        QTest::newRow("match case") << QStringLiteral("US\tU S\tall\tword,case\n") << "en"
                                    << "US us Us"
                                    << "U S us Us"
                                    << "0-2" << false;
        // "New" stands first in the list, yet at position 0 the longer "New York" is taken; the
        // later "New" at 10 still gets its own entry. Both lines stop after two fields, as
        // language and flags may be left out.
        QTest::newRow("longest wins") << QStringLiteral("New\tnoo\nNew York\tNYC\n") << "en"
                                      << "New York, New"
                                      << "NYC, noo"
                                      << "0-8 10-13" << false;
        // Four backslashes here are two in the file's line and one in the expression, so the
        // pattern is v(\d+)\.\d+. The whole match is replaced, not just its group, and the v in
        // "xv3.4" is not at the start of a word.
        QTest::newRow("regex") << QStringLiteral("v(\\\\d+)\\\\.\\\\d+\tversion\tall\tword,regex\n")
                               << "en"
                               << "v1.2 and xv3.4"
                               << "version and xv3.4"
                               << "0-4" << false;
        QTest::newRow("regexes combined")
            << QStringLiteral(
                   "\\\\d+ ?km\tkilometres\tall\tregex\n[A-Z]{3,}\tcaps\tall\tword,case,regex\n")
            << "en"
            << "5 km to NASA"
            << "kilometres to caps"
            << "0-4 8-12" << false;
        // Phonemes get a blank of their own on either side, beside the one in the text, hence two.
        // The range still covers just "Xyz".
        QTest::newRow("phonemes") << QStringLiteral("Xyz\t[[h@'loU]]\n") << "en"
                                  << "a Xyz b"
                                  << "a  [[h@'loU]]  b"
                                  << "2-5" << true;
        // Once phonemes are in the result, the text's own "[[" must not pass for their start: each
        // "[" becomes "[ " and is a replaced range of its own, here 0-1, 1-2, 8-9 and 9-10.
        // Closing brackets stay as they are.
        QTest::newRow("text's brackets beside phonemes")
            << QStringLiteral("Xyz\t[[h@'loU]]\n") << "en"
            << "[[Xyz]] [[t]]"
            << "[ [  [[h@'loU]] ]] [ [ t]]"
            << "0-1 1-2 2-5 8-9 9-10" << true;
        QTest::newRow("text's brackets without phonemes") << QStringLiteral("Dr.\tDoctor\n") << "en"
                                                          << "[[t]] Dr."
                                                          << "[[t]] Doctor"
                                                          << "6-9" << false;
        // "de-at" has no entry of its own and falls back on "de"; the "en" line comes first but
        // does not apply.
        QTest::newRow("language of the voice")
            << QStringLiteral("Rhein\tRine\ten\nRhein\tRhain\tde\n") << "de-at"
            << "Der Rhein"
            << "Der Rhain"
            << "4-9" << false;
        QTest::newRow("another language's entry") << QStringLiteral("Rhein\tRine\ten\n") << "de"
                                                  << "Der Rhein"
                                                  << "Der Rhein"
                                                  << "" << false;
        // The entry for the voice's language beats the one for "all", though it comes later in the
        // list.
        QTest::newRow("language before all")
            << QStringLiteral("GmbH\tcompany\tall\nGmbH\tGe em be Ha\tde\n") << "de"
            << "GmbH"
            << "Ge em be Ha"
            << "0-4" << false;
        // The emoji is two UTF-16 units long, so its range is 1 to 3; the empty flags let it match
        // between letters.
        QTest::newRow("surrogates") << QStringLiteral("😀\tsmile\tall\t\n") << "en"
                                    << "a😀b"
                                    << "asmileb"
                                    << "1-3" << false;
    }
    void replacements() {
        QFETCH(QString, entries);
        QFETCH(QString, language);
        QFETCH(QString, text);
        QFETCH(QString, spoken);
        QFETCH(QString, ranges);
        QFETCH(bool, phonemes);
        const PronunciationMatcher matcher(entriesOf(entries));
        const SpokenText result = matcher.apply(text, language);
        QCOMPARE(result.text, spoken);
        QCOMPARE(replacedRanges(result), ranges);
        QCOMPARE(result.phonemes, phonemes);
    }

    void entriesWithProblemsAreRefusedWithTheReason_data() {
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("said");
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("regex");
        QTest::addColumn<QString>("reason");
        QTest::newRow("empty") << ""
                               << "x"
                               << "all" << false << "what is written is empty";
        // "a(b" has three characters; the missing parenthesis is noticed at the end, which counted
        // from 1 is character 4.
        QTest::newRow("regex") << "a(b"
                               << "x"
                               << "all" << true
                               << "the regular expression is not valid: missing closing "
                                  "parenthesis (at character 4)";
        // A valid expression, but one that also matches between characters, where there is nothing
        // to replace.
        QTest::newRow("empty match")
            << "a*"
            << "x"
            << "all" << true << "the regular expression matches empty text";
        // Begins and ends as phonemes must, but the inner "]]" would end them early, right after
        // the "a".
        QTest::newRow("phonemes") << "a"
                                  << "[[a]]b]]"
                                  << "all" << false
                                  << "phonemes must be written as [[…]] with no \"]]\" inside";
        QTest::newRow("language") << "a"
                                  << "b"
                                  << "e n" << false
                                  << "\"e n\" is no language (\"all\", or a tag such as \"en\" or "
                                     "\"de-at\")";
    }
    void entriesWithProblemsAreRefusedWithTheReason() {
        QFETCH(QString, written);
        QFETCH(QString, said);
        QFETCH(QString, language);
        QFETCH(bool, regex);
        QFETCH(QString, reason);
        PronunciationEntry entry{written, said, language, true, false, regex};
        QCOMPARE(entry.problem(), reason);
        // The matcher leaves it out and goes on with the rest.
        const PronunciationMatcher matcher(
            {entry, PronunciationEntry{QStringLiteral("b"), QStringLiteral("bee")}});
        // The "a" would be replaced in the rows "empty match" and "phonemes" if their entry were
        // used; it stays, while "b" is still replaced.
        QCOMPARE(matcher.apply(u"a b", QStringLiteral("en")).text, QStringLiteral("a bee"));
    }

    void fileRoundTrip() {
        QTemporaryDir folder;
        // The folder "data" does not exist yet, so write has to make it.
        const QString path = folder.filePath(QStringLiteral("data/pronunciations.tsv"));
        // The second entry holds tab, backslash, line feed and carriage return, which need an
        // escape because a raw one would end a field or a line or start an escape; the third shows
        // that the backslash of \d comes back single.
        const QList<PronunciationEntry> entries{
            {QStringLiteral("Dr."), QStringLiteral("Doctor")},
            {QStringLiteral("a\tb\\c\nd\re"), QStringLiteral("[[h@'loU]]"), QStringLiteral("de"),
             false, true, false},
            {QStringLiteral("v\\d+"), QStringLiteral("version"), QStringLiteral("en-gb"), true,
             true, true},
        };
        QCOMPARE(PronunciationFile::write(path, entries), QString());
        PronunciationFileContent content;
        QCOMPARE(PronunciationFile::read(path, content), QString());
        QCOMPARE(content.damagedLines, QStringList());
        QCOMPARE(content.entries, entries);
        // A missing file is an empty dictionary, not a failure.
        QCOMPARE(PronunciationFile::read(folder.filePath(QStringLiteral("none.tsv")), content),
                 QString());
        // content still held the three entries of the first read, so read has to clear it even
        // when there is no file.
        QVERIFY(content.entries.isEmpty());
    }

    void damagedLinesAreReportedByNumberAndSkipped() {
        // Line numbers count the comment and the blank line too, so the first damaged line is 4.
        // The last line ends in CR LF: were the CR kept, the flag would be "word" with a CR behind
        // it, and be refused.
        const QByteArray bytes =
            "# comment\n"
            "Dr.\tDoctor\n"
            "\n"
            "only one field\n"
            "a(b\tx\tall\tregex\n"
            "bad\\q\tx\n"
            "x\ty\tall\tword,loud\n"
            "\xff\xfe\tx\n"
            "St.\tSaint\tall\tword\r\n";
        const PronunciationFileContent content =
            PronunciationFile::parse(bytes, QStringLiteral("pronunciations.tsv"));
        QCOMPARE(content.entries.size(), 2);
        QCOMPARE(content.entries[1].said, QStringLiteral("Saint"));
        const QString prefix = QStringLiteral("could not be read: ");
        QCOMPARE(content.damagedLines,
                 (QStringList{
                     "Line 4 of \"pronunciations.tsv\" " + prefix +
                         "it has 1 fields separated by tabs, where 2 to 4 are expected",
                     "Line 5 of \"pronunciations.tsv\" " + prefix +
                         "the regular expression is not valid: missing closing parenthesis (at "
                         "character 4)",
                     "Line 6 of \"pronunciations.tsv\" " + prefix +
                         "a backslash must be followed by \\, t, n or r",
                     "Line 7 of \"pronunciations.tsv\" " + prefix +
                         "\"loud\" is no flag (word, case or regex)",
                     "Line 8 of \"pronunciations.tsv\" " + prefix + "it is not UTF-8 text",
                 }));
    }
};

QTEST_GUILESS_MAIN(TestPronunciations)
#include "tst_pronunciations.moc"
