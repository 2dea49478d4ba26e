// The history of what was said and its file: one entry per utterance with consecutive repeats
// merged, at most 1,000, and a file whose damaged lines are skipped, whose text survives any
// character, and which only its user may read.
#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "support/FileFaults.h"
#include "text/SpokenHistory.h"

namespace {

// In UTC, as the file's times end in Z and have to compare equal after a round trip; at(2) is
// 14:02:00. A minute above 59 gives an invalid time.
QDateTime at(int minute) {
    return QDateTime(QDate(2026, 12, 16), QTime(14, minute), Qt::UTC);
}

QStringList textsOf(const QList<SpokenEntry>& entries) {
    QStringList texts;
    for (const SpokenEntry& entry : entries) texts << entry.text;
    return texts;
}

}  // namespace

// The lists that SpokenHistory and HistoryFile::read give are newest first, while the file is
// oldest first; format and parse each turn the order round.
class TestSpokenHistory : public QObject {
    Q_OBJECT

private slots:
    void repeatsMergeAndTheOldestGo() {
        SpokenHistory history;
        history.record("Hello", at(1));
        history.record("Hello", at(2));  // the same again: one entry, the newer time
        history.record("  ", at(3));     // blank: nothing
        history.record("Thanks", at(4));
        history.record("Hello", at(5));  // not consecutive: a new entry
        // Newest first: the "Hello" of minute 5, then "Thanks", then the merged "Hello", whose
        // time the repeat moved from minute 1 to minute 2.
        QCOMPARE(textsOf(history.entries()), QStringList({"Hello", "Thanks", "Hello"}));
        QCOMPARE(history.entries()[2].when, at(2));
        QCOMPARE(history.take(1).text, QString("Thanks"));
        // Taken out between two equal entries: they stay two, as said.
        QCOMPARE(history.entries().size(), 2);

        SpokenHistory full;
        // The texts differ, so none merge: with 1,000 as the limit, "0" to "1004" are recorded,
        // "0" to "4" drop out and "5" is the oldest left.
        for (int i = 0; i < SpokenHistory::MaxEntries + 5; ++i)
            full.record(QString::number(i), at(0).addSecs(i));
        QCOMPARE(full.entries().size(), SpokenHistory::MaxEntries);
        QCOMPARE(full.entries().first().text, QString::number(SpokenHistory::MaxEntries + 4));
        QCOMPARE(full.entries().last().text, QString("5"));
    }

    void anyTextSurvivesTheFile() {
        const QList<SpokenEntry> entries{
            {at(2), "tab\there, back\\slash \\t, line\nbreak\r\nand \"quotes\" ü € 😀"},
            {at(1), "\\"},
        };
        const QByteArray bytes = HistoryFile::format(entries);
        // The backslash itself is doubled, so a backslash and a t in the text become \\t while a
        // real tab becomes \t, and the two stay distinct.
        QCOMPARE(bytes, QByteArray("2026-12-16T14:01:00Z\t\\\\\n"
                                   "2026-12-16T14:02:00Z\ttab\\there, back\\\\slash \\\\t, "
                                   "line\\nbreak\\r\\nand \"quotes\" ü € 😀\n"));
        // Starts at -1, so the 0 below shows that parse has set it.
        int skipped = -1;
        QCOMPARE(HistoryFile::parse(bytes, &skipped), entries);
        QCOMPARE(skipped, 0);
    }

    void damagedLinesAreSkipped_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("no tab") << QByteArray("2026-12-16T14:05:00Z Hello");
        QTest::newRow("no time") << QByteArray("\tHello");
        QTest::newRow("a bad time") << QByteArray("2026-13-16T14:05:00Z\tHello");
        // A valid time, but with an offset: the form ending in Z is required.
        QTest::newRow("not UTC") << QByteArray("2026-12-16T14:05:00+01:00\tHello");
        QTest::newRow("a bad escape") << QByteArray("2026-12-16T14:05:00Z\tHel\\lo");
        QTest::newRow("a lone backslash at the end") << QByteArray("2026-12-16T14:05:00Z\tHi\\");
        QTest::newRow("not UTF-8") << QByteArray("2026-12-16T14:05:00Z\tH\xe9llo");
        QTest::newRow("blank text") << QByteArray("2026-12-16T14:05:00Z\t  ");
        // The size is given because the bytes hold a NUL, where a QByteArray made without it would
        // end.
        QTest::newRow("a NUL in the time") << QByteArray("2026-12-16T14:05:0\0Z\tHi", 24);
    }
    void damagedLinesAreSkipped() {
        QFETCH(QByteArray, line);
        // The damaged line ends in CR LF and an empty line follows it. The empty one is passed
        // over without being counted, so skipped must be exactly 1.
        const QByteArray bytes = "2026-12-16T14:01:00Z\tbefore\n" + line +
                                 "\r\n\n2026-12-16T14:09:00Z\tafter";  // no last line feed
        int skipped = 0;
        QCOMPARE(textsOf(HistoryFile::parse(bytes, &skipped)), QStringList({"after", "before"}));
        QCOMPARE(skipped, 1);
    }

    void theFileIsTheUsersOnlyAndKeepsTheNewest() {
        QTemporaryDir folder;
        const QString path = folder.filePath("data/history.tsv");  // its folder is made
        // An old file others could read: the new one replaces it with the user's rights only.
        QList<SpokenEntry> many;
        // Prepending puts the newest first: of "1002" down to "0", the read below keeps 1,000,
        // with "1002" still at the head.
        for (int i = 0; i < SpokenHistory::MaxEntries + 3; ++i)
            many.prepend({at(0).addSecs(i), QString::number(i)});
        QVERIFY(QDir().mkpath(folder.filePath("data")));
        {
            // The end of the block closes the file, so its bytes are written out before the read
            // below.
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write(HistoryFile::format(many));
            QVERIFY(old.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
        }
        QList<SpokenEntry> read;
        QCOMPARE(HistoryFile::read(path, read), QString());
        QCOMPARE(read.size(), SpokenHistory::MaxEntries);
        QCOMPARE(read.first().text, QString::number(SpokenHistory::MaxEntries + 2));

        QCOMPARE(HistoryFile::write(path, read.first(2)), QString());
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
        // The mask takes off the file type and leaves the rights: 0600 is read and write for the
        // owner alone, where the old file had 0604.
        QCOMPARE(info.st_mode & 07777, mode_t(0600));
        QCOMPARE(HistoryFile::read(path, read), QString());
        QCOMPARE(read.size(), 2);

        QCOMPARE(HistoryFile::remove(path), QString());
        QVERIFY(!QFile::exists(path));
        QCOMPARE(HistoryFile::remove(path), QString());  // already gone: no failure
        QCOMPARE(HistoryFile::read(path, read), QString());
        QVERIFY(read.isEmpty());
    }

    void aFullDiskKeepsTheOldFileWhole() {
        QTemporaryDir folder;
        FileFaults::SmallDisk disk(folder.filePath("disk"), "64k");
        if (!disk.ok()) QSKIP("a tmpfs cannot be mounted here");
        const QString path = folder.filePath("disk/history.tsv");
        QCOMPARE(HistoryFile::write(path, {{at(1), "kept"}}), QString());
        QList<SpokenEntry> tooMany;
        // A line is about 222 bytes, of time, tab, 200 letters and line feed, so 1,000 lines come
        // to some 222,000 bytes, far more than the 64 KiB disk holds.
        for (int i = 0; i < SpokenHistory::MaxEntries; ++i)
            tooMany.append({at(2), QString(200, QChar(u'a' + i % 26))});
        QVERIFY(!HistoryFile::write(path, tooMany).isEmpty());
        QList<SpokenEntry> read;
        QCOMPARE(HistoryFile::read(path, read), QString());
        QCOMPARE(textsOf(read), QStringList{"kept"});
        // No half-written file may stay behind beside the old one.
        QCOMPARE(FileFaults::entries(folder.filePath("disk")), QStringList{"history.tsv"});
    }
};

QTEST_GUILESS_MAIN(TestSpokenHistory)
#include "tst_spoken_history.moc"
