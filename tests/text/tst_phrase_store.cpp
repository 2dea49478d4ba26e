// The phrase file "Own Strings.pctalk" on real files: reading, sorting, rewriting, adding and
// deleting, its encodings, links, and the faults that must leave the file whole.
#include <sys/stat.h>
#include <unistd.h>
#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include "platform/Errors.h"
#include "support/FileFaults.h"
#include "text/PhraseStore.h"

using namespace FileFaults;

namespace {

// Opened without text translation, so line endings and invalid bytes arrive as they are stored. A
// missing fixture ends the whole program, because QVERIFY cannot be used in a function that
// returns a value.
QByteArray fixture(const QString& name) {
    QFile file(QStringLiteral(PARLEVO_TEST_DATA "/phrases/") + name);
    if (!file.open(QIODevice::ReadOnly)) qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

// Tells a file that was replaced from one written in place or left alone: a replacement has
// another inode number. stat follows links, so for a link this is the number of its target. The
// result is 0 when the path cannot be examined.
ino_t inodeOf(const QString& path) {
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0;
}

}  // namespace

// Drives PhraseStore through its public methods and compares the raw bytes left on disk as well as
// what the methods return. The store is given a bare file name, so each test runs with a fresh
// temporary folder as the current one. Tests that need a locked file or a full disk skip
// themselves where the system does not allow that.
class TestPhraseStore : public QObject {
    Q_OBJECT
    QString startFolder;
    // Held by pointer so that one test object can have a new folder for each test and delete it in
    // cleanup().
    std::unique_ptr<QTemporaryDir> folder;

    // Names the same file as the store's bare name while the temporary folder is current, and
    // still points there after a test has moved elsewhere. It is also the path expected in the
    // error messages.
    QString filePath() const { return folder->filePath(PhraseStore::fileName()); }

    // Runs steps on the store: "ensure", "refresh", "+phrase" (add), "-phrase" (delete).
    // Returns the lines the last refresh or delete reported as written.
    static QStringList runSteps(const PhraseStore& store, const QStringList& steps, bool& found) {
        // Stays empty if no step reports lines, so a row that just appends expects an empty list.
        // In the same way, found keeps the caller's value unless a phrase is deleted.
        QStringList written;
        for (const QString& step : steps) {
            if (step == u"ensure") {
                store.ensureExists();
            } else if (step == u"refresh") {
                const PhraseStore::RefreshResult result = store.refresh();
                // refresh() returns a failed write instead of throwing it. Thrown here, it fails
                // the row with the reason rather than with a puzzling difference in the lines.
                if (!result.writeError.isEmpty()) throw EInOutError(result.writeError);
                written = result.phrases;
            } else if (step.startsWith(u'+')) {
                store.append(step.mid(1));
            } else if (step.startsWith(u'-')) {
                // A bare "-" asks for the empty phrase to be deleted, which one of the rows relies
                // on.
                const PhraseStore::RemoveResult result = store.remove(step.mid(1));
                found = result.found;
                written = result.written;
            }
        }
        return written;
    }

private slots:
    // Qt Test calls this before each test and each data row, so no row sees another's file. The
    // starting folder is noted first, for cleanup() to return to.
    void init() {
        startFolder = QDir::currentPath();
        folder = std::make_unique<QTemporaryDir>();
        QVERIFY(folder->isValid());
        QVERIFY(QDir::setCurrent(folder->path()));
    }
    void cleanup() {
        // The temporary folder must stop being the current one before it is deleted, or the next
        // init() would start from a folder that is gone.
        QDir::setCurrent(startFolder);
        // Some tests change the default locale, which would otherwise alter the sorting in the
        // tests after them.
        QLocale::setDefault(QLocale::system());
        folder.reset();
    }

    void fileCases_data() {
        QTest::addColumn<QByteArray>("before");  // null: no file
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<QStringList>("written");
        QTest::addColumn<bool>("found");

        // A null array, unlike QByteArray(""), which is empty but not null: the first means that
        // there is no file before the steps, the second that there is an empty one.
        const QByteArray none;
        QTest::newRow("first run creates an empty file")
            << none << QStringList{"ensure", "refresh"} << QByteArray("") << QStringList{} << false;
        // ensureExists() must not empty a file that is there; the new order comes from the
        // refresh.
        QTest::newRow("start-up keeps an existing file")
            << QByteArray("b\r\na\r\n") << QStringList{"ensure", "refresh"}
            << QByteArray("a\r\nb\r\n") << QStringList{"a", "b"} << false;
        // Each phrase is added at the end and sorted in by the next refresh: "Apple" is first
        // written after "banana" and then moves before it.
        QTest::newRow("banana, Apple, cherry")
            << none << QStringList{"ensure", "refresh", "+banana", "refresh",
                                   "+Apple", "refresh", "+cherry", "refresh"}
            << QByteArray("Apple\r\nbanana\r\ncherry\r\n")
            << QStringList{"Apple", "banana", "cherry"} << false;
        QTest::newRow("a duplicate is kept next to its twin")
            << QByteArray("b\r\na\r\n") << QStringList{"+a", "refresh"}
            << QByteArray("a\r\na\r\nb\r\n") << QStringList{"a", "a", "b"} << false;
        QTest::newRow("LF-only lines are rewritten with CR LF")
            << QByteArray("pear\napple\n") << QStringList{"refresh"}
            << QByteArray("apple\r\npear\r\n") << QStringList{"apple", "pear"} << false;
        // Lines end at LF alone. "zoo\rkeeper\r" loses both CRs and becomes "zookeeper",
        // "ap\rple\r\r" becomes "apple", and the unfinished "\rx" becomes "x" and gets its line
        // break.
        QTest::newRow("stray CR dropped, last line without a break")
            << QByteArray("zoo\rkeeper\r\nap\rple\r\r\n\rx") << QStringList{"refresh"}
            << QByteArray("apple\r\nx\r\nzookeeper\r\n") << QStringList{"apple", "x", "zookeeper"}
            << false;
        QTest::newRow("empty lines sort first and stay")
            << QByteArray("b\r\n\r\na\r\n\r\n") << QStringList{"refresh"}
            << QByteArray("\r\n\r\na\r\nb\r\n") << QStringList{"", "", "a", "b"} << false;
        // By character codes "Cherry" would come before "apple pie", since capitals have the lower
        // codes.
        QTest::newRow("case-insensitive order")
            << QByteArray("banana\r\nCherry\r\napple pie\r\nApple\r\n") << QStringList{"refresh"}
            << QByteArray("Apple\r\napple pie\r\nbanana\r\nCherry\r\n")
            << QStringList{"Apple", "apple pie", "banana", "Cherry"} << false;
        // The tie is settled with capitals first, so the result does not depend on the order the
        // lines had before and a second refresh has nothing to move.
        QTest::newRow("equal but for case: one fixed order")
            << QByteArray("apple\r\nAPPLE\r\nApple\r\n") << QStringList{"refresh"}
            << QByteArray("APPLE\r\nApple\r\napple\r\n") << QStringList{"APPLE", "Apple", "apple"}
            << false;
        // The encoding is decided line by line. The first three lines are not valid UTF-8 and are
        // read as Windows-1252, where FC is ü, E9 is é and 80 is €; the fourth is valid, so its C3
        // AF stays one ï. The literals are split before "ber" because b and e are hexadecimal
        // digits and would be taken into the escape.
        QTest::newRow("Windows-1252 lines read as such, written as the same text")
            << QByteArray(
                   "\xFC"
                   "ber\r\ncaf\xE9\r\n\x80 5\r\nna\xC3\xAFve\r\n")
            << QStringList{"refresh"}
            << QByteArray(
                   "caf\xC3\xA9\r\nna\xC3\xAFve\r\n\xC3\xBC"
                   "ber\r\n\xE2\x82\xAC 5\r\n")
            << QStringList{"café", "naïve", "über", "€ 5"} << false;
        // The missing break is written before the new phrase, or the two would join into
        // "zebraant". Without a refresh the lines stay unsorted.
        QTest::newRow("an add after a last line without its break")
            << QByteArray("zebra") << QStringList{"+ant"} << QByteArray("zebra\r\nant\r\n")
            << QStringList{} << false;
        // The CR LF pair counts as one break and leaves one blank, not two.
        QTest::newRow("line breaks in a phrase become blanks")
            << QByteArray("") << QStringList{"+two\r\nlines\nand\rmore", "refresh"}
            << QByteArray("two lines and more\r\n") << QStringList{"two lines and more"} << false;

        // Delete: the first equal line goes; after it every empty line goes too.
        QTest::newRow("delete: not there") << QByteArray("b\r\na\r\n") << QStringList{"-c"}
                                           << QByteArray("b\r\na\r\n") << QStringList{} << false;
        // Deleting needs an exact match, although sorting disregards case.
        QTest::newRow("delete: case-sensitive")
            << QByteArray("Apple\r\n") << QStringList{"-apple"} << QByteArray("Apple\r\n")
            << QStringList{} << false;
        // The file does begin with an empty line, yet it is not taken as a match.
        QTest::newRow("delete: an empty phrase deletes nothing")
            << QByteArray("\r\na\r\n") << QStringList{"-"} << QByteArray("\r\na\r\n")
            << QStringList{} << false;
        QTest::newRow("delete: one of two equal lines")
            << QByteArray("x\r\nx\r\ny\r\n") << QStringList{"-x"} << QByteArray("x\r\ny\r\n")
            << QStringList{"x", "y"} << true;
        // The lines are "", "b", "", "a", "". Removing "b" also takes the two empty lines after
        // it, while the first one stays, leaving "" and "a".
        QTest::newRow("delete: later empty lines go, earlier ones stay")
            << QByteArray("\r\nb\r\n\r\na\r\n\r\n") << QStringList{"-b"} << QByteArray("\r\na\r\n")
            << QStringList{"", "a"} << true;
        QTest::newRow("delete: the rest is written sorted")
            << QByteArray("c\nb\na\n") << QStringList{"-b"} << QByteArray("a\r\nc\r\n")
            << QStringList{"a", "c"} << true;
        // Nothing is reported as written here, just as when nothing matched; found tells the two
        // apart.
        QTest::newRow("delete: the last phrase leaves an empty file")
            << QByteArray("only\r\n") << QStringList{"-only"} << QByteArray("") << QStringList{}
            << true;
    }

    void fileCases() {
        QFETCH(QByteArray, before);
        QFETCH(QStringList, steps);
        QFETCH(QByteArray, after);
        QFETCH(QStringList, written);
        QFETCH(bool, found);

        // A row with a null array starts without a file.
        if (!before.isNull()) QVERIFY(writeBytes(filePath(), before));
        const PhraseStore store;  // the bare name, in the current folder
        bool wasFound = false;
        // Must come before the next comparison, because the steps set wasFound.
        QCOMPARE(runSteps(store, steps, wasFound), written);
        QCOMPARE(wasFound, found);
        QCOMPARE(contents(filePath()), after);
        // What the store reports as written is what the file gives back.
        if (!written.isEmpty()) QCOMPARE(store.readLines(), written);
    }

    void sortsByTheUsersLocale_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QStringList>("sorted");
        // C compares case-folded code units; the others follow their language's rules (in
        // Swedish, ö is a letter after z).
        QTest::newRow("C") << "C"
                           << QStringList{"", "apple", "eagle", "fig", "Zebra", "éclair", "öl"};
        QTest::newRow("en_US") << "en_US"
                               << QStringList{"", "apple", "eagle", "éclair", "fig", "öl", "Zebra"};
        QTest::newRow("sv_SE") << "sv_SE"
                               << QStringList{"", "apple", "eagle", "éclair", "fig", "Zebra", "öl"};
    }
    void sortsByTheUsersLocale() {
        QFETCH(QString, locale);
        QFETCH(QStringList, sorted);
        // sortPhrases() takes no locale, so the default one is what changes the order. cleanup()
        // restores it.
        QLocale::setDefault(QLocale(locale));
        // Under C, "Zebra" is compared as "zebra" and follows "fig", while é and ö have codes
        // above z and come last. English files them with e and o.
        QStringList phrases{"Zebra", "öl", "éclair", "fig", "", "eagle", "apple"};
        PhraseStore::sortPhrases(phrases);
        QCOMPARE(phrases, sorted);
    }

    void charactersTheLocaleCannotHoldBecomeQuestionMarks() {
        // The encoding is given outright, so the result does not depend on the locale the tests
        // run in. Latin-1 has é as the byte E9 but neither Ж nor €, and each of those becomes one
        // question mark.
        const PhraseStore latin1(PhraseStore::fileName(), LocaleEncoding("ISO-8859-1"));
        latin1.ensureExists();
        latin1.append(QStringLiteral("café Ж €"));
        QCOMPARE(contents(filePath()), QByteArray("caf\xE9 ? ?\r\n"));
        QCOMPARE(latin1.refresh().phrases, QStringList{"café ? ?"});

        // UTF-8 holds every character, but not half of one.
        const PhraseStore utf8(PhraseStore::fileName(), LocaleEncoding("UTF-8"));
        // Empties the file, which still holds the Latin-1 line from above.
        QVERIFY(writeBytes(filePath(), ""));
        // D800 is the first half of a surrogate pair without its second half, so it has no UTF-8
        // form. The emoji is a complete pair and becomes four bytes.
        utf8.append(QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b 😀"));
        QCOMPARE(contents(filePath()), QByteArray("a?b \xF0\x9F\x98\x80\r\n"));
    }

    // In a locale that cannot hold every character, what is sorted is the lines as written:
    // the file is in order, reads back as reported, and the next start leaves it alone.
    void theFileIsSortedAsWritten_data() {
        QTest::addColumn<QByteArray>("locale");
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<QStringList>("written");
        const QString windows1252Line = "windows1252-line-in-a-multibyte-locale.pctalk";
        // Big5 has no é, so "café" is written as "caf?", and "?" sorts before "e". Sorting before
        // the conversion would have put it after "cafe", and the next start would have had to move
        // it.
        QTest::newRow("Big5") << QByteArray("Big5") << windows1252Line
                              << QByteArray("caf?\r\ncafe\r\ncafz\r\n")
                              << QStringList{"caf?", "cafe", "cafz"};
        QTest::newRow("Shift_JIS")
            << QByteArray("Shift_JIS") << windows1252Line << QByteArray("caf?\r\ncafe\r\ncafz\r\n")
            << QStringList{"caf?", "cafe", "cafz"};
        // Here é survives, as three bytes, so the line keeps its place between "cafe" and "cafz".
        QTest::newRow("EUC-JP holds é") << QByteArray("EUC-JP") << windows1252Line
                                        << QByteArray("cafe\r\ncaf\x8F\xAB\xB1\r\ncafz\r\n")
                                        << QStringList{"cafe", "café", "cafz"};
    }
    void theFileIsSortedAsWritten() {
        QFETCH(QByteArray, locale);
        QFETCH(QString, fixture);
        QFETCH(QByteArray, after);
        QFETCH(QStringList, written);
        // Fixes the sorting rules, so that just the encoding differs between the rows.
        QLocale::setDefault(QLocale("en_US"));
        // The fetched variable hides the function of the same name, hence the leading colons.
        QVERIFY(writeBytes(filePath(), ::fixture(fixture)));
        const PhraseStore store(PhraseStore::fileName(), LocaleEncoding(locale));
        const PhraseStore::RefreshResult first = store.refresh();
        QCOMPARE(first.writeError, QString());
        QCOMPARE(first.phrases, written);
        QCOMPARE(contents(filePath()), after);
        QCOMPARE(store.readLines(), written);

        // Taken after the first refresh, which had changes to write; the second finds the file in
        // order.
        const ino_t inode = inodeOf(filePath());
        QCOMPARE(store.refresh().phrases, written);
        QCOMPARE(inodeOf(filePath()), inode);  // not rewritten

        // Deleting writes in the same order.
        QVERIFY(store.remove("cafz").found);
        // "cafz" is last in each row, so the first two lines are what remains.
        QCOMPARE(store.readLines(), written.mid(0, 2));
    }

    // A U+FEFF starting a line is a character of it wherever the line stands and whatever the
    // other lines hold: the file has no byte-order mark.
    void aFeffStartingALineIsKept_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QStringList>("lines");
        const QString feffA = QString(QChar(0xFEFF)) + "a";
        QTest::newRow("in a valid file")
            << "feff-line-in-a-valid-file.pctalk" << QStringList{"b", feffA};
        QTest::newRow("beside a line that is not UTF-8")
            << "feff-line-beside-an-invalid-line.pctalk" << QStringList{"b", feffA, "été"};
        // At the start of a file a decoder may take U+FEFF for a byte-order mark and drop it,
        // which would turn this line into a plain "b".
        QTest::newRow("the first line, beside a line that is not UTF-8")
            << "feff-first-line-beside-an-invalid-line.pctalk"
            << QStringList{QString(QChar(0xFEFF)) + "b", "a", "é"};
    }
    void aFeffStartingALineIsKept() {
        QFETCH(QString, fixture);
        QFETCH(QStringList, lines);
        QVERIFY(writeBytes(filePath(), ::fixture(fixture)));
        const PhraseStore store(PhraseStore::fileName(), LocaleEncoding("UTF-8"));
        QCOMPARE(store.readLines(), lines);
        const QStringList refreshed = store.refresh().phrases;
        // Reading the file again shows that the character survived being written, not just being
        // read.
        QCOMPARE(store.readLines(), refreshed);
        // The expected order comes from the store's own sorting, because where U+FEFF sorts is up
        // to the locale's rules.
        QStringList sorted = lines;
        PhraseStore::sortPhrases(sorted);
        QCOMPARE(refreshed, sorted);
    }

    void resolvesTheNameInTheCurrentFolderAtEachAccess() {
        // One store is used in both folders: had it fixed its path when it was made, the steps
        // below would miss the files in them.
        const PhraseStore store;
        QVERIFY(QDir().mkdir("first"));
        QVERIFY(QDir().mkdir("second"));
        QVERIFY(writeBytes("second/" + PhraseStore::fileName(), "b\na\n"));

        QVERIFY(QDir::setCurrent(folder->filePath("first")));
        store.ensureExists();
        QVERIFY(QFile::exists(folder->filePath("first/" + PhraseStore::fileName())));

        QVERIFY(QDir::setCurrent(folder->filePath("second")));
        QCOMPARE(store.refresh().phrases, QStringList({"a", "b"}));
        // The first folder's file is still empty, so the refresh worked on the second folder's
        // alone.
        QCOMPARE(contents(folder->filePath("first/" + PhraseStore::fileName())), QByteArray(""));
    }

    void aLinkStaysALinkAndPermissionsAreKept() {
        QVERIFY(QDir().mkdir("real"));
        const QString target = folder->filePath("real/phrases.txt");
        QVERIFY(writeBytes(target, "b\na\n"));
        // Mode 0640, which differs from the 0644 a new file usually gets, so a replacement that
        // did not take over the old permissions would show.
        const auto permissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
        QVERIFY(QFile::setPermissions(target, permissions));
        // The link's text is relative and is followed from the folder the link is in.
        QVERIFY(QFile::link("real/phrases.txt", filePath()));

        const PhraseStore store;
        // The three calls cover each way of writing: the refresh gives a, b, the append adds c,
        // and the delete leaves b, c.
        store.refresh();
        store.append("c");
        QCOMPARE(store.remove("a").found, true);

        QVERIFY(QFileInfo(filePath()).isSymLink());
        QCOMPARE(contents(target), QByteArray("b\r\nc\r\n"));
        QCOMPARE(QFileInfo(target).permissions() & kModeBits, permissions);
        // No temporary copy may be left beside the target, which is where the link leads.
        QCOMPARE(entries(folder->filePath("real")), QStringList{"phrases.txt"});
    }

    void aDanglingLinkGetsItsTargetCreated() {
        QVERIFY(QDir().mkdir("real"));
        // The target does not exist yet, so the link is there but opening it for reading would
        // fail. Creating the phrase file must go through the link, not replace it.
        QVERIFY(QFile::link("real/phrases.txt", filePath()));
        const PhraseStore store;
        store.ensureExists();
        store.append("hello");
        QCOMPARE(store.refresh().phrases, QStringList{"hello"});
        QVERIFY(QFileInfo(filePath()).isSymLink());
        QCOMPARE(contents(folder->filePath("real/phrases.txt")), QByteArray("hello\r\n"));
    }

    void aFileAlreadyInOrderIsNotRewritten() {
        // Sorted and ending in CR LF already, so a refresh finds nothing to change.
        QVERIFY(writeBytes(filePath(), "a\r\nb\r\n"));
        struct stat before {};
        QCOMPARE(::stat(QFile::encodeName(filePath()).constData(), &before), 0);
        QCOMPARE(PhraseStore().refresh().phrases, QStringList({"a", "b"}));
        struct stat after {};
        QCOMPARE(::stat(QFile::encodeName(filePath()).constData(), &after), 0);
        QCOMPARE(after.st_ino, before.st_ino);  // a rewrite puts a new file in its place
    }

    // Faults: each one message with the path and the system's reason, the file whole.

    void aFileThatMayNotBeWrittenIsRefused() {
        // Out of order on purpose: with a sorted file the refresh would have nothing to write and
        // could not fail.
        const QByteArray before("b\r\na\r\n");
        QVERIFY(writeBytes(filePath(), before));
        // The immutable flag stops root too, which permission bits would not. It gives "Operation
        // not permitted" rather than "Permission denied".
        Immutable locked(filePath());
        if (!locked.ok()) QSKIP("chattr +i is not available here (needs root and ext4/tmpfs)");

        const PhraseStore store;
        const QString reason = QStringLiteral("Operation not permitted");
        QCOMPARE(store.readLines(), QStringList({"b", "a"}));
        // refresh returns its write failure, with the phrases as they would have been written.
        const PhraseStore::RefreshResult refreshed = store.refresh();
        QCOMPARE(refreshed.phrases, QStringList({"a", "b"}));
        QCOMPARE(refreshed.writeError,
                 QString("Cannot write file \"%1\". %2").arg(filePath(), reason));
        try {
            store.append("c");
            // Reached only if append() returned without throwing.
            QFAIL("append wrote a read-only file");
        } catch (const EInOutError& e) {
            QCOMPARE(e.Message,
                     QString("Cannot append to file \"%1\". %2").arg(filePath(), reason));
        }
        QCOMPARE(contents(filePath()), before);
        // The failed writes must not leave a temporary file behind either.
        QCOMPARE(entries(folder->path()), QStringList{PhraseStore::fileName()});
    }

    void anUnwritableFolderIsReported() {
        // With the folder immutable no entry can be created in it, so the missing phrase file
        // cannot be made.
        Immutable locked(folder->path());
        if (!locked.ok()) QSKIP("chattr +i is not available here (needs root and ext4/tmpfs)");
        try {
            PhraseStore().ensureExists();
            QFAIL("created a file in an unwritable folder");
        } catch (const EInOutError& e) {
            QCOMPARE(e.Message,
                     QString("Cannot create file \"%1\". Operation not permitted").arg(filePath()));
        }
    }

    // A writable file in a folder that may not be written (no new file can be made beside it)
    // is written in place: there is no other way to keep the phrases in order.
    void aWritableFileInAnUnwritableFolderIsWrittenInPlace() {
        QVERIFY(writeBytes(filePath(), "b\r\na\r\n"));
        const ino_t inode = inodeOf(filePath());
        // Locked after the file was written, since creating the file needs the folder unlocked.
        // The file itself stays writable.
        Immutable locked(folder->path());
        if (!locked.ok()) QSKIP("chattr +i is not available here (needs root and ext4/tmpfs)");
        const PhraseStore store;
        const PhraseStore::RefreshResult refreshed = store.refresh();
        QCOMPARE(refreshed.writeError, QString());
        QCOMPARE(refreshed.phrases, QStringList({"a", "b"}));
        QCOMPARE(contents(filePath()), QByteArray("a\r\nb\r\n"));
        // The same inode with new contents shows that the file was written in place.
        QCOMPARE(inodeOf(filePath()), inode);
        store.append("c");
        QCOMPARE(store.remove("a").found, true);
        QCOMPARE(contents(filePath()), QByteArray("b\r\nc\r\n"));
        QCOMPARE(entries(folder->path()), QStringList{PhraseStore::fileName()});
    }

    // A file with other hard links is written in place, so every name keeps showing it.
    void aHardLinkedFileStaysOneFile() {
        QVERIFY(writeBytes(filePath(), "b\r\na\r\n"));
        const QString other = folder->filePath("other name.txt");
        QCOMPARE(
            ::link(QFile::encodeName(filePath()).constData(), QFile::encodeName(other).constData()),
            0);
        QCOMPARE(PhraseStore().refresh().writeError, QString());
        // Replacing the file under its first name would have left the old, unsorted bytes under
        // this one.
        QCOMPARE(contents(other), QByteArray("a\r\nb\r\n"));
        QCOMPARE(inodeOf(other), inodeOf(filePath()));
    }

    void aFolderInPlaceOfTheFileIsReported() {
        QVERIFY(QDir().mkdir(PhraseStore::fileName()));
        const PhraseStore store;
        store.ensureExists();  // something is there; reading tells what
        // what is the start of the expected message, before the path. A failed check inside leaves
        // this lambda, not the test, so the calls after it still run.
        const auto expectFailure = [&](auto&& call, const char* what) {
            try {
                call();
                QFAIL("a folder was taken for the phrase file");
            } catch (const EInOutError& e) {
                QCOMPARE(e.Message, QString("%1 \"%2\". Is a directory").arg(what, filePath()));
            }
        };
        expectFailure([&] { store.readLines(); }, "Cannot open file");
        // The refresh fails while reading, so it throws; writeError is for failures to write.
        expectFailure([&] { store.refresh(); }, "Cannot open file");
        expectFailure([&] { store.append("x"); }, "Cannot append to file");
        QVERIFY(QFileInfo(filePath()).isDir());
    }

    void addingAfterTheFileWasRemovedIsReported() {
        const PhraseStore store;
        store.ensureExists();
        store.refresh();
        // Appending must not bring the file back: ensureExists() is the call that creates it.
        QVERIFY(QFile::remove(filePath()));
        try {
            store.append("hello");
            QFAIL("append recreated a removed file");
        } catch (const EInOutError& e) {
            QCOMPARE(
                e.Message,
                QString("Cannot append to file \"%1\". No such file or directory").arg(filePath()));
        }
        QVERIFY(!QFile::exists(filePath()));
    }

    void aFullDiskLeavesTheOldFileWhole() {
        const QString diskFolder = folder->filePath("disk");
        // A small file system of its own can be filled without touching the real disk.
        SmallDisk disk(diskFolder, "64k");
        if (!disk.ok()) QSKIP("mounting a tmpfs is not allowed here");
        QVERIFY(QDir::setCurrent(diskFolder));
        const QString path = QDir(diskFolder).filePath(PhraseStore::fileName());

        // 40 KiB of phrases in reverse order: the sorted copy does not fit beside them.
        QByteArray before;
        // Each line is 38 characters and CR LF, so 1000 lines take 40,000 bytes. They fit in the
        // 65,536 of the disk, but a second copy does not.
        for (int i = 999; i >= 0; --i)
            before += QByteArray::number(i).rightJustified(38, 'p') + "\r\n";
        QVERIFY(writeBytes(path, before));

        const PhraseStore store;
        const PhraseStore::RefreshResult refreshed = store.refresh();
        QCOMPARE(refreshed.writeError,
                 QString("Cannot write file \"%1\". No space left on device").arg(path));
        // The phrases come back complete and sorted although they could not be saved, so a caller
        // can still show them.
        QCOMPARE(refreshed.phrases.size(), 1000);
        QStringList sorted = refreshed.phrases;
        PhraseStore::sortPhrases(sorted);
        QCOMPARE(refreshed.phrases, sorted);
        QCOMPARE(contents(path), before);
        QCOMPARE(entries(diskFolder), QStringList{PhraseStore::fileName()});

        try {
            // Another 40,000 bytes do not fit, but some of them might before the disk is full. The
            // comparison below shows that none of them stay in the file.
            store.append(QString(40000, u'x'));
            QFAIL("append reported success on a full disk");
        } catch (const EInOutError& e) {
            QCOMPARE(e.Message,
                     QString("Cannot append to file \"%1\". No space left on device").arg(path));
        }
        QCOMPARE(contents(path), before);
        QVERIFY(QDir::setCurrent(folder->path()));  // off the disk, so it can be unmounted
    }

    // A hard-linked file is rewritten in place: its new size is reserved before anything in it
    // changes, so a disk without room for it leaves the file whole and still one file.
    void aHardLinkedFileOnAFullDiskStaysWhole() {
        const QString diskFolder = folder->filePath("disk");
        SmallDisk disk(diskFolder, "64k");
        if (!disk.ok()) QSKIP("mounting a tmpfs is not allowed here");
        QVERIFY(QDir::setCurrent(diskFolder));
        const QString path = QDir(diskFolder).filePath(PhraseStore::fileName());
        const QString other = QDir(diskFolder).filePath("other name.txt");

        // 56 KB of lines ending in LF; written back with CR LF they take 70 KB.
        QByteArray before;
        // The numbers 000 to 999 repeat 14 times, so the lines are out of order. At 4 bytes each
        // they take 56,000 and fit; at 5 bytes they need 70,000, more than the disk's 65,536.
        for (int i = 0; i < 14000; ++i)
            before += QByteArray::number(i % 1000).rightJustified(3, '0') + '\n';
        QVERIFY(writeBytes(path, before));
        QCOMPARE(::link(QFile::encodeName(path).constData(), QFile::encodeName(other).constData()),
                 0);

        QCOMPARE(PhraseStore().refresh().writeError,
                 QString("Cannot write file \"%1\". No space left on device").arg(path));
        // Writing in place leaves no old copy to return to, so the bytes must not have been
        // touched when the space runs out.
        QCOMPARE(contents(path), before);
        QCOMPARE(inodeOf(other), inodeOf(path));
        QCOMPARE(entries(diskFolder).size(), 2);  // no copy left beside it
        // Leaves the small disk before it is unmounted, as a file system in use as the current
        // folder is busy.
        QVERIFY(QDir::setCurrent(folder->path()));
    }
};

QTEST_GUILESS_MAIN(TestPhraseStore)
#include "tst_phrase_store.moc"
