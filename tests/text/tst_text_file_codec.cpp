// Text documents as files: byte-order marks, encodings and line breaks in both directions, and
// the file errors that must leave a document whole.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <optional>
#include <tuple>

#include "platform/Errors.h"
#include "support/FileFaults.h"
#include "text/FileAccess.h"
#include "text/TextFileCodec.h"

using namespace FileFaults;

// QTest keeps a column's values in QVariants, which need the type known to Qt's meta-type system.
// The macro specialises a Qt template, so it cannot stand inside the unnamed namespace.
Q_DECLARE_METATYPE(TextEncoding)

namespace {

// Equal numbers for two paths in one folder mean one file under two names; a changed number means
// that the file was replaced. A failed stat gives 0, so use it on files that exist.
ino_t inodeOf(const QString& path) {
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0;
}

// UTF-16 text holds NUL bytes, at which a QByteArray made from a bare literal would end, so the
// size is given.
QByteArray bytesOf(const char* data, qsizetype size) {
    return QByteArray(data, size);
}

// A missing fixture ends the whole run, as the rows built on it would mean nothing. The folder
// macro must be a string literal, since it is joined with "/" at compile time.
QByteArray fixture(const char* name) {
    QFile file(QStringLiteral(PARLEVO_TEST_DATA "/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly)) qFatal("missing fixture %s", name);
    return file.readAll();
}

// The first code of either half of the surrogates. High followed by low is one valid character, so
// tests for lone ones keep the two apart or put the low one first.
const QChar kHigh(0xD800);
const QChar kLow(0xDC00);

bool makeLink(const QString& path, const QString& other) {
    return ::link(QFile::encodeName(path).constData(), QFile::encodeName(other).constData()) == 0;
}

// Lines that show where each came from, so a mix of two contents is seen.
QByteArray numberedLines(const char* word, int count) {
    // With a word of three letters a line is 11 bytes, such as "new000012" and CR LF, as long as
    // count is at most a million; the sizes in the tests below rest on it.
    QByteArray lines;
    for (int i = 0; i < count; ++i)
        lines += word + QByteArray::number(i).rightJustified(6, '0') + "\r\n";
    return lines;
}

// In blocks, not bytes, and meant for comparing before and after; -1 means that the disk could not
// be asked.
qint64 freeBlocks(const QString& folder) {
    struct statvfs disk {};
    return ::statvfs(QFile::encodeName(folder).constData(), &disk) == 0 ? qint64(disk.f_bfree) : -1;
}

// Hidden files and subfolders are included, so leftovers under an unknown name show up too; a
// folder that does not exist gives an empty list.
QStringList filesUnder(const QString& folder) {
    QStringList files;
    QDirIterator found(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (found.hasNext()) files << found.next();
    return files;
}

struct ChildOutcome {
    int status = 0;  // as waitpid gives it
    QString output;
};

// Runs work in a child process, where a limit or a signal cannot harm this one; its text
// comes back through a pipe. A file size limit makes write() fail with EFBIG, not kill.
template <typename Work>
ChildOutcome inChild(Work work) {
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return {-1, QStringLiteral("no pipe")};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        ::signal(SIGXFSZ, SIG_IGN);
        // The child works on a copy of the memory, so what work changes in variables does not
        // reach the parent; besides files, the text in the pipe and the exit status are all that
        // comes back.
        const QByteArray text = work().toUtf8();
        // The child must leave through _exit below: returning would run the rest of the tests a
        // second time and delete the temporary folders the parent still uses.
        const bool sent =
            ::write(pipeEnds[1], text.constData(), size_t(text.size())) == text.size();
        ::_exit(sent ? 0 : 1);
    }
    ::close(pipeEnds[1]);
    // With the parent's write end closed, the child holds the last one, so read gives 0 as soon as
    // the child ends, even when it is killed. Left open, the parent's own end would keep the loop
    // waiting for ever.
    ChildOutcome outcome;
    QByteArray text;
    char buffer[4096];
    for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) != 0;) {
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) break;
        text.append(buffer, got);
    }
    ::close(pipeEnds[0]);
    // Waiting comes after reading: a child with more text than the pipe holds would block in write
    // and never end.
    if (child < 0 || ::waitpid(child, &outcome.status, 0) != child) outcome.status = -1;
    outcome.output = QString::fromUtf8(text);
    return outcome;
}

// Error is named by the caller, Call is deduced. An exception of an unrelated type passes through
// and fails the test, so a wrong type is not hidden behind a right message.
template <typename Error, typename Call>
QString messageOf(Call&& call) {
    try {
        call();
    } catch (const Error& e) {
        return e.Message;
    }
    return QStringLiteral("<no error>");
}

}  // namespace

// The conversions come first, through byte arrays and then real files; the file errors follow. All
// share one temporary folder that lives through the run, so a test finds the files of those before
// it and needs names of its own.
class TestTextFileCodec : public QObject {
    Q_OBJECT
    QTemporaryDir folder;

    // The user's cache, where copies of old content go when they cannot stay beside the file.
    QString cache() const { return folder.filePath("cache"); }

private slots:
    void initTestCase() {
        QVERIFY(folder.isValid());
        // The cache is moved into the temporary folder before anything is saved, so copies of old
        // content do not land in the user's own cache and the tests can list them; a forked child
        // inherits the setting.
        qputenv("XDG_CACHE_HOME", QFile::encodeName(cache()));
    }

    // Each file as read (text and remembered encoding) and as saved back unchanged.
    void decodeAndSaveBack_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("text");
        QTest::addColumn<TextEncoding>("encoding");
        // Saving writes CR LF whatever the file had, so this differs from the first column in rows
        // with other line breaks or with bytes that cannot be kept.
        QTest::addColumn<QByteArray>("saved");

        const QByteArray utf8Mark("\xEF\xBB\xBF");
        const QByteArray leMark("\xFF\xFE");
        const QByteArray beMark("\xFE\xFF");

        QTest::newRow("UTF-8 mark, CR LF") << utf8Mark + "h\xC3\xA9\r\nx" << QString("hé\nx")
                                           << TextEncoding::Utf8 << utf8Mark + "h\xC3\xA9\r\nx";
        QTest::newRow("UTF-16 LE mark, CR LF")
            << leMark + bytesOf("a\0\r\0\n\0b\0", 8) << QString("a\nb") << TextEncoding::Utf16LE
            << leMark + bytesOf("a\0\r\0\n\0b\0", 8);
        QTest::newRow("UTF-16 BE mark, LF")
            << beMark + bytesOf("\0a\0\n\0b", 6) << QString("a\nb") << TextEncoding::Utf16BE
            << beMark + bytesOf("\0a\0\r\0\n\0b", 8);
        QTest::newRow("UTF-16 BE, a character beyond the BMP")
            << beMark + bytesOf("\xD8\x3D\xDE\x00", 4) << QString("😀") << TextEncoding::Utf16BE
            << beMark + bytesOf("\xD8\x3D\xDE\x00", 4);
        // Without a mark the process's own locale comes first, and "grüß" further down is read as
        // expected only where that is UTF-8.
        QTest::newRow("no mark, LF") << QByteArray("one\ntwo\n") << QString("one\ntwo\n")
                                     << TextEncoding::Locale << QByteArray("one\r\ntwo\r\n");
        QTest::newRow("no mark, CR") << QByteArray("one\rtwo") << QString("one\ntwo")
                                     << TextEncoding::Locale << QByteArray("one\r\ntwo");
        QTest::newRow("no mark, CR LF, UTF-8 text")
            << QByteArray("gr\xC3\xBC\xC3\x9F\r\n") << QString("grüß\n") << TextEncoding::Locale
            << QByteArray("gr\xC3\xBC\xC3\x9F\r\n");
        // The tail, CR, CR LF, LF, CR, is four breaks: a CR joins an LF only when it stands
        // directly before it.
        QTest::newRow("mixed line ends")
            << QByteArray("a\r\nb\nc\rd\r\r\n\n\r") << QString("a\nb\nc\nd\n\n\n\n")
            << TextEncoding::Locale << QByteArray("a\r\nb\r\nc\r\nd\r\n\r\n\r\n\r\n");
        QTest::newRow("empty") << QByteArray("") << QString() << TextEncoding::Locale
                               << QByteArray("");
        QTest::newRow("UTF-8 mark only") << utf8Mark << QString() << TextEncoding::Utf8 << utf8Mark;
        QTest::newRow("UTF-16 LE mark only")
            << leMark << QString() << TextEncoding::Utf16LE << leMark;
        // Only the first mark is taken off; the second is U+FEFF in the text and is written back
        // after a new mark.
        QTest::newRow("a second mark is text")
            << utf8Mark + utf8Mark + "x" << QString(QChar(0xFEFF)) + "x" << TextEncoding::Utf8
            << utf8Mark + utf8Mark + "x";
        // Five bytes are two and a half characters: the "c" has no second byte and is dropped, so
        // four are saved.
        QTest::newRow("UTF-16 LE, odd length: only the last half character goes")
            << leMark + bytesOf("a\0b\0c", 5) << QString("ab") << TextEncoding::Utf16LE
            << leMark + bytesOf("a\0b\0", 4);
        // The literal is broken after \xD8 because b is a hex digit and would be read as part of
        // the escape.
        QTest::newRow("UTF-16 LE, lone surrogates kept as they stand")
            << leMark + bytesOf(
                            "a\0\x00\xD8"
                            "b\0\x00\xDC",
                            8)
            << QString("a") + QChar(0xD800) + "b" + QChar(0xDC00) << TextEncoding::Utf16LE
            << leMark + bytesOf(
                            "a\0\x00\xD8"
                            "b\0\x00\xDC",
                            8);
        QTest::newRow("UTF-16 LE, a lone high surrogate at the end")
            << leMark + bytesOf("a\0\x00\xD8", 4) << QString("a") + QChar(0xD800)
            << TextEncoding::Utf16LE << leMark + bytesOf("a\0\x00\xD8", 4);
        // One byte that is not UTF-8 sends the whole file to Windows-1252: E9 is é, 80 is €, 93
        // and 94 are the curly quotes. Each maps back to its one byte, so only the bare LF changes
        // on saving.
        QTest::newRow("invalid UTF-8: Windows-1252, same bytes back")
            << QByteArray("caf\xE9\r\n\x80 5\n\x93q\x94") << QString("café\n€ 5\n“q”")
            << TextEncoding::Windows1252 << QByteArray("caf\xE9\r\n\x80 5\r\n\x93q\x94");
        // Five bytes with no character in Windows-1252 become the control characters of the same
        // number, so saving can return them.
        QTest::newRow("Windows-1252 bytes the code page leaves open")
            << QByteArray("\x81\x8D\x8F\x90\x9D")
            << QString(QChar(0x81)) + QChar(0x8D) + QChar(0x8F) + QChar(0x90) + QChar(0x9D)
            << TextEncoding::Windows1252 << QByteArray("\x81\x8D\x8F\x90\x9D");
        QTest::newRow("UTF-8 cut off at the end")
            << QByteArray("ab\xC3") << QString("abÃ") << TextEncoding::Windows1252
            << QByteArray("ab\xC3");
        // The mark settles the encoding, so there is no turn to Windows-1252. Each of the two
        // stray bytes becomes a U+FFFD, and saving writes those, three bytes each, not the old
        // bytes.
        QTest::newRow("UTF-8 mark, a character cut off at the end: U+FFFD, not nothing")
            << utf8Mark + "ab\xE2\x82" << QString("ab\uFFFD\uFFFD") << TextEncoding::Utf8
            << utf8Mark + "ab\xEF\xBF\xBD\xEF\xBF\xBD";
        QTest::newRow("UTF-16 LE file, lone low surrogate at the end")
            << fixture("text/utf16le-lone-low-surrogate-at-end.txt") << QString("a") + kLow
            << TextEncoding::Utf16LE << fixture("text/utf16le-lone-low-surrogate-at-end.txt");
    }

    void decodeAndSaveBack() {
        QFETCH(QByteArray, file);
        QFETCH(QString, text);
        QFETCH(TextEncoding, encoding);
        QFETCH(QByteArray, saved);

        const TextDocument document = TextFileCodec::decode(file);
        QCOMPARE(document.text, text);
        QCOMPARE(document.encoding, encoding);
        QCOMPARE(TextFileCodec::encode(document.text, document.encoding), saved);

        // The same through real files.
        const QString path = folder.filePath("table.txt");
        QVERIFY(writeBytes(path, file));
        const TextDocument read = TextFileCodec::readFile(path);
        QCOMPARE(read.text, text);
        TextFileCodec::writeFile(path, read.text, read.encoding);
        QCOMPARE(contents(path), saved);
    }

    void encode_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<TextEncoding>("encoding");
        // Names the charset for the rows with TextEncoding::Locale; in the others it has no
        // effect, as the byte 80 for € in the Windows-1252 row with "UTF-8" shows.
        QTest::addColumn<QByteArray>("locale");
        QTest::addColumn<QByteArray>("bytes");

        QTest::newRow("nothing opened: the locale's encoding, no mark")
            << QString("a\nb") << TextEncoding::Locale << QByteArray("UTF-8")
            << QByteArray("a\r\nb");
        QTest::newRow("a Latin-1 locale cannot hold every character")
            << QString("é Ж €\n😀") << TextEncoding::Locale << QByteArray("ISO-8859-1")
            << QByteArray("\xE9 ? ?\r\n?");
        QTest::newRow("a Cyrillic locale") << QString("Жé") << TextEncoding::Locale
                                           << QByteArray("ISO-8859-5") << QByteArray("\xB6?");
        QTest::newRow("Windows-1252 cannot hold every character")
            << QString("€ Ж 😀\n") << TextEncoding::Windows1252 << QByteArray("UTF-8")
            << QByteArray("\x80 ? ?\r\n");
        QTest::newRow("UTF-8 empty: the mark alone")
            << QString() << TextEncoding::Utf8 << QByteArray("UTF-8") << QByteArray("\xEF\xBB\xBF");
        QTest::newRow("UTF-16 BE empty: the mark alone")
            << QString() << TextEncoding::Utf16BE << QByteArray("UTF-8") << QByteArray("\xFE\xFF");
        QTest::newRow("no break added at the end")
            << QString("x\n") << TextEncoding::Utf16LE << QByteArray("UTF-8")
            << bytesOf("\xFF\xFEx\0\r\0\n\0", 8);

        // A lone surrogate is half a character: '?' wherever it stands, in every encoding but
        // UTF-16, which holds it as it stands.
        struct Lone {
            const char* name;
            QString text;
            const char* question;  // the text with each lone surrogate as '?', CR LF breaks
        };
        const QList<Lone> lones = {
            {"low at the end", QString("a") + kLow, "a?"},
            {"high at the end", QString("a") + kHigh, "a?"},
            {"low alone", QString(kLow), "?"},
            {"high in the middle", QString("a") + kHigh + "b", "a?b"},
            {"low in the middle", QString("a") + kLow + "b", "a?b"},
            {"low then high", QString("a") + kLow + kHigh, "a??"},
            {"high at a line's end", QString("a") + kHigh + "\nb", "a?\r\nb"},
            {"low at a line's end", QString("a") + kLow + "\nb" + kLow, "a?\r\nb?"},
            {"beside a pair", QString("x") + kHigh + "😀" + kLow, "x?\xF0\x9F\x98\x80?"},
        };
        for (const Lone& lone : lones) {
            const QByteArray question(lone.question);
            QByteArray latin1 = question;  // a pair is one character Latin-1 cannot hold
            latin1.replace("\xF0\x9F\x98\x80", "?");
            QTest::addRow("lone %s: UTF-8 mark", lone.name)
                << lone.text << TextEncoding::Utf8 << QByteArray("UTF-8")
                << QByteArray("\xEF\xBB\xBF") + question;
            QTest::addRow("lone %s: UTF-8 locale", lone.name)
                << lone.text << TextEncoding::Locale << QByteArray("UTF-8") << question;
            QTest::addRow("lone %s: Latin-1 locale", lone.name)
                << lone.text << TextEncoding::Locale << QByteArray("ISO-8859-1") << latin1;
            QTest::addRow("lone %s: Windows-1252", lone.name)
                << lone.text << TextEncoding::Windows1252 << QByteArray("UTF-8") << latin1;
            for (const char* locale : {"Big5", "Shift_JIS", "EUC-JP"}) {
                QTest::addRow("lone %s: %s locale", lone.name, locale)
                    << lone.text << TextEncoding::Locale << QByteArray(locale) << latin1;
            }
        }
        // Twelve bytes: mark, a, high, CR, LF and low, two each. The CR LF goes in between the
        // surrogates without touching them.
        QTest::newRow("lone surrogates kept: UTF-16 LE")
            << QString("a") + kHigh + "\n" + kLow << TextEncoding::Utf16LE << QByteArray("UTF-8")
            << bytesOf(
                   "\xFF\xFE"
                   "a\0\x00\xD8\r\0\n\0\x00\xDC",
                   12);
        // Decoding keeps the file's surrogates in the text; they turn into '?' only on the way out
        // to UTF-8.
        QTest::newRow("lone surrogates from a UTF-16 file saved as UTF-8")
            << TextFileCodec::decode(fixture("text/utf16le-lone-surrogates-at-line-ends.txt")).text
            << TextEncoding::Utf8 << QByteArray("UTF-8")
            << QByteArray(
                   "\xEF\xBB\xBF"
                   "a?\r\nb?");
    }

    void encode() {
        QFETCH(QString, text);
        QFETCH(TextEncoding, encoding);
        QFETCH(QByteArray, locale);
        QFETCH(QByteArray, bytes);
        // The locale is passed in, so the result does not hang on the machine's own settings.
        QCOMPARE(TextFileCodec::encode(text, encoding, LocaleEncoding(locale)), bytes);
    }

    // Where the API reports replacements, a lone surrogate made '?' is one.
    void theLocaleEncodingReportsEveryQuestionMark_data() {
        QTest::addColumn<QByteArray>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        // What appendEncoded returns: false once a character had to be replaced.
        QTest::addColumn<bool>("whole");
        for (const char* locale : {"UTF-8", "ISO-8859-1", "Big5", "Shift_JIS"}) {
            QTest::addRow("%s: low at the end", locale)
                << QByteArray(locale) << QString("a") + kLow << QByteArray("a?") << false;
            QTest::addRow("%s: high at the end", locale)
                << QByteArray(locale) << QString("a") + kHigh << QByteArray("a?") << false;
            QTest::addRow("%s: low in the middle", locale)
                << QByteArray(locale) << QString("a") + kLow + "b" << QByteArray("a?b") << false;
            // The LF stays alone: line breaks are converted by TextFileCodec, not at this level.
            QTest::addRow("%s: plain", locale)
                << QByteArray(locale) << QString("ab\ncd") << QByteArray("ab\ncd") << true;
        }
    }
    void theLocaleEncodingReportsEveryQuestionMark() {
        QFETCH(QByteArray, locale);
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, whole);
        // Something is in the array already, which shows that the call appends and does not clear.
        QByteArray out("x");
        QCOMPARE(LocaleEncoding(locale).appendEncoded(out, text), whole);
        QCOMPARE(out, "x" + bytes);
    }

    // Latin-1 has a character for each byte, so E9 is read by the locale and does not lead to
    // Windows-1252, as it does where the locale is UTF-8; saving then uses Latin-1 again.
    void aSingleByteLocaleReadsEveryByte() {
        const LocaleEncoding latin1("ISO-8859-1");
        const TextDocument document = TextFileCodec::decode("caf\xE9\r\n", latin1);
        QCOMPARE(document.text, QString("café\n"));
        QCOMPARE(document.encoding, TextEncoding::Locale);
        QCOMPARE(TextFileCodec::encode(document.text, document.encoding, latin1),
                 QByteArray("caf\xE9\r\n"));
    }

    // What is no text is told apart from text, in any encoding, odd or wrongly chosen.
    void aFileThatIsNoTextIsToldApart_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("text");
        const QByteArray utf8Mark("\xEF\xBB\xBF");
        QTest::newRow("empty") << QByteArray() << true;
        QTest::newRow("tabs, form feed, terminal colours")
            << QByteArray("a\tb\r\n\f\x1B[31mred\x1B[0m\n") << true;
        QTest::newRow("DOS end-of-file mark") << QByteArray("The end.\r\n\x1A") << true;
        QTest::newRow("Windows-1252") << QByteArray("caf\xE9 cr\xE8me \x80 5") << true;
        QTest::newRow("Windows-1251 read as Windows-1252")
            << QByteArray("\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0") << true;
        QTest::newRow("UTF-16 LE with mark") << QByteArray("\xFF\xFEH\0i\0", 6) << true;
        QTest::newRow("UTF-8 with mark, a few bad bytes")
            << utf8Mark + "caf\xE9 au lait, cr\xE8me" << true;
        // The border: two control characters out of four are still text, two out of three in the
        // next row are not.
        QTest::newRow("half undecodable is still text") << QByteArray("ab\x01\x02") << true;
        QTest::newRow("more than half undecodable") << QByteArray("a\x01\x02") << false;
        // One NUL is enough, whatever the share of good characters. The UTF-16 row without a mark
        // falls under the same rule, as its high bytes are NULs.
        QTest::newRow("one NUL") << QByteArray("text and \0 more", 16) << false;
        QTest::newRow("UTF-16 without mark") << QByteArray("H\0i\0", 4) << false;
        QTest::newRow("PNG") << QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16) << false;
        QTest::newRow("ELF") << QByteArray(
                                    "\x7F"
                                    "ELF\x02\x01\x01\0\0",
                                    9)
                             << false;
        QTest::newRow("control bytes, no NUL") << QByteArray("\x01\x02\x03\x04\x05\x06xy") << false;
        // The mark makes it UTF-8 but does not make it text: seven undecodable bytes stand against
        // two letters.
        QTest::newRow("UTF-8 mark before bytes that are no UTF-8") << utf8Mark +
                                                                          "\xC0\xC1\xF5\xFF\xFE"
                                                                          "ab\x80\x81"
                                                                   << false;
        // Long texts go through the checks in blocks of 64 characters.
        const QByteArray smiles = QByteArray("a") + QByteArray("\xF0\x9F\x98\x80").repeated(500);
        // The leading "a" shifts the pairs by one, so units 63 and 64, on either side of a block's
        // edge, are one emoji; its halves must not count as lone surrogates.
        QTest::newRow("characters of two units across blocks") << smiles << true;
        // The NUL comes after 13,000 good characters, so the check has to go on to the end.
        QTest::newRow("a NUL far into a long text")
            << QByteArray("Plain words. ").repeated(1000) + QByteArray(1, '\0') << false;
        QTest::newRow("a long text mostly of control bytes")
            << QByteArray("\x01\x02\x03 ").repeated(100) << false;
        // Two lone surrogates out of three characters: they count as undecodable.
        QTest::newRow("UTF-16 LE mark before lone surrogates") << QByteArray(
                                                                      "\xFF\xFE\x00\xDC"
                                                                      "a\x00\x01\xDC",
                                                                      8)
                                                               << false;
    }
    void aFileThatIsNoTextIsToldApart() {
        QFETCH(QByteArray, file);
        QFETCH(bool, text);
        // UTF-8 is passed in here, while readFile below goes by the process's locale; the two
        // verdicts must agree.
        const TextDocument document = TextFileCodec::decode(file, LocaleEncoding("UTF-8"));
        QCOMPARE(document.verdict, text ? TextVerdict::Text : TextVerdict::NotText);
        const QString path = folder.filePath("verdict.bin");
        QVERIFY(writeBytes(path, file));
        QCOMPARE(TextFileCodec::readFile(path).verdict, document.verdict);
    }

    // Whatever the bytes, reading and saving unchanged gives them back (line ends aside).
    void anyBytesRoundTrip_data() {
        // There is no row for the UTF-8 mark, as bytes after it that are no UTF-8 come back as
        // U+FFFD.
        QTest::addColumn<QByteArray>("mark");
        QTest::newRow("no mark") << QByteArray();
        QTest::newRow("UTF-16 LE") << QByteArray("\xFF\xFE");
        QTest::newRow("UTF-16 BE") << QByteArray("\xFE\xFF");
    }
    void anyBytesRoundTrip() {
        QFETCH(QByteArray, mark);
        // A fixed seed gives the same bytes in each run, so a failure can be repeated.
        QRandomGenerator random(20240613);
        for (int round = 0; round < 2000; ++round) {
            QByteArray body;
            // Even, from 2 to 78, so that UTF-16 files end on a whole character.
            const int size = 2 * random.bounded(1, 40);
            for (int i = 0; i < size; ++i) {
                // Kept in about one case of three, else overwritten below by a printable
                // character, 20 to 7E in hex.
                char byte = char(random.bounded(256));
                if (byte == '\r' || byte == '\n') byte = 'x';  // line ends are not kept
                // Mostly text-like bytes, so valid UTF-8 comes up as well as invalid.
                if (random.bounded(3) != 0) byte = char(random.bounded(0x20, 0x7F));
                body.append(byte);
            }
            if (mark.isEmpty()) body.prepend('x');  // no accidental mark
            const QByteArray file = mark + body;
            const TextDocument document = TextFileCodec::decode(file);
            QCOMPARE(TextFileCodec::encode(document.text, document.encoding), file);
        }
    }

    // A large document is written in pieces; a character split across two of them, or a
    // line break at the seam, must come out as if written at once.
    void aLargeDocumentIsWrittenWhole_data() {
        QTest::addColumn<TextEncoding>("encoding");
        QTest::newRow("locale") << TextEncoding::Locale;
        QTest::newRow("UTF-8") << TextEncoding::Utf8;
        QTest::newRow("UTF-16 LE") << TextEncoding::Utf16LE;
        QTest::newRow("UTF-16 BE") << TextEncoding::Utf16BE;
        QTest::newRow("Windows-1252") << TextEncoding::Windows1252;
    }
    void aLargeDocumentIsWrittenWhole() {
        QFETCH(TextEncoding, encoding);
        QString text;
        // 100,000 parts of 7 or 8 units make about 733,000 units, past both seams. The characters
        // beyond ASCII make bytes and units drift apart in UTF-8.
        for (int i = 0; i < 700000; i += 7) text += (i % 3 ? u"ab\ncd é" : u"x😀\n€ \n\n");
        for (const qsizetype seam : {262144, 524288}) {  // pieces of 256 Ki characters
            text[seam - 1] = QChar(0xD83D);              // a pair across the seam
            text[seam] = QChar(0xDE00);
            text[seam + 1] = u'\n';
        }
        const QString path = folder.filePath("large.txt");
        TextFileCodec::writeFile(path, text, encoding);
        // encode converts in one go and writeFile in pieces, so equal bytes show that the seams
        // leave no trace.
        QCOMPARE(contents(path), TextFileCodec::encode(text, encoding));
        // The emoji became '?' in Windows-1252, so that text cannot come back.
        if (encoding != TextEncoding::Windows1252)
            QCOMPARE(TextFileCodec::readFile(path).text, text);
    }

    // Pieces are 256 Ki characters; a lone surrogate on either side of a seam is written as
    // encode() writes it.
    void aLoneSurrogateAtAPieceSeamIsWrittenAsEncoded_data() {
        QTest::addColumn<TextEncoding>("encoding");
        QTest::addColumn<QByteArray>("locale");
        QTest::addColumn<QString>("atSeam");  // the code units at 262143 and 262144
        for (const auto& [name, encoding, locale] :
             {std::tuple{"UTF-8 mark", TextEncoding::Utf8, "UTF-8"},
              {"UTF-16 LE", TextEncoding::Utf16LE, "UTF-8"},
              {"UTF-16 BE", TextEncoding::Utf16BE, "UTF-8"},
              {"Windows-1252", TextEncoding::Windows1252, "UTF-8"},
              {"UTF-8 locale", TextEncoding::Locale, "UTF-8"},
              {"Latin-1 locale", TextEncoding::Locale, "ISO-8859-1"},
              {"Big5 locale", TextEncoding::Locale, "Big5"}}) {
            // Each row puts one unit on either side of the seam. High before low is not among
            // them, as that is a whole character and not a lone half.
            QTest::addRow("%s: high | x", name)
                << encoding << QByteArray(locale) << QString(kHigh) + "x";
            QTest::addRow("%s: high | high", name)
                << encoding << QByteArray(locale) << QString(kHigh) + kHigh;
            QTest::addRow("%s: x | low", name)
                << encoding << QByteArray(locale) << QString("x") + kLow;
            QTest::addRow("%s: high | line break", name)
                << encoding << QByteArray(locale) << QString(kHigh) + "\n";
        }
    }
    void aLoneSurrogateAtAPieceSeamIsWrittenAsEncoded() {
        QFETCH(TextEncoding, encoding);
        QFETCH(QByteArray, locale);
        QFETCH(QString, atSeam);
        const LocaleEncoding localeEncoding(locale);
        // Longer than one piece by 37,856 units, so exactly one seam falls inside.
        QString text(300000, u'a');
        for (int i = 100; i < text.size(); i += 101) text[i] = u'\n';
        constexpr qsizetype kSeam = 256 * 1024;
        text[kSeam - 1] = atSeam[0];
        text[kSeam] = atSeam[1];
        const QString path = folder.filePath("seam.txt");
        TextFileCodec::writeFile(path, text, encoding, localeEncoding);
        const QByteArray encoded = TextFileCodec::encode(text, encoding, localeEncoding);
        // The sizes come first, as their numbers help on failure; the content goes through
        // QVERIFY, which does not print 300,000 bytes.
        QCOMPARE(contents(path).size(), encoded.size());
        QVERIFY(contents(path) == encoded);
    }

    void aLinkStaysALinkAndPermissionsAreKept() {
        const QString target = folder.filePath("real.txt");
        const QString link = folder.filePath("link.txt");
        QVERIFY(writeBytes(target, "old"));
        const auto permissions = QFile::ReadOwner | QFile::WriteOwner;
        QVERIFY(QFile::setPermissions(target, permissions));
        QVERIFY(QFile::link(target, link));

        // Written through the link: replacing the path as given would put a plain file in the
        // link's place and leave real.txt with the old text.
        TextFileCodec::writeFile(link, u"new\ntext", TextEncoding::Utf8);
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(contents(target), QByteArray("\xEF\xBB\xBFnew\r\ntext"));
        QCOMPARE(QFileInfo(target).permissions() & kModeBits, permissions);
    }

    void aNewFileGetsTheUsualPermissions() {
        const QString usual = folder.filePath("usual.txt");
        const QString saved = folder.filePath("saved.txt");
        QVERIFY(writeBytes(usual, ""));
        // No old file gives the rights here, so they must be those an ordinary new file gets under
        // the umask, not tighter ones such as a private temporary file has.
        TextFileCodec::writeFile(saved, u"x", TextEncoding::Locale);
        QCOMPARE(QFileInfo(saved).permissions(), QFileInfo(usual).permissions());
    }

    // Errors: the message with the path and the system's reason, and nothing lost.

    void openErrors_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing file") << "missing.txt"
                                      << "No such file or directory";
        QTest::newRow("a folder chosen") << "folder"
                                         << "Is a directory";
    }
    void openErrors() {
        QFETCH(QString, name);
        QFETCH(QString, reason);
        QDir(folder.path()).mkdir("folder");
        const QString path = folder.filePath(name);
        // The reason is the system's text for the error number, in English, so the run needs
        // untranslated messages.
        QCOMPARE(messageOf<EFOpenError>([&] { TextFileCodec::readFile(path); }),
                 QString("Cannot open file \"%1\". %2").arg(path, reason));
    }

    void anUnreadableFileIsReported() {
        if (geteuid() == 0) QSKIP("root reads every file; no permission can be taken away");
        const QString path = folder.filePath("secret.txt");
        QVERIFY(writeBytes(path, "secret"));
        QVERIFY(QFile::setPermissions(path, QFile::WriteOwner));
        QCOMPARE(messageOf<EFOpenError>([&] { TextFileCodec::readFile(path); }),
                 QString("Cannot open file \"%1\". Permission denied").arg(path));
    }

    void aFileTooLargeForMemoryIsRefused() {
        // A sparse terabyte: no disk is used, and no reading is tried.
        const QString path = folder.filePath("huge.txt");
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // 2 to the 40th is the 1 TiB that the message gives as "1.00 TiB"; the cast to qint64
            // is needed because an int cannot be shifted that far.
            if (!file.resize(qint64(1) << 40)) QSKIP("this file system has no sparse files");
        }
        const QString message = messageOf<EFOpenError>([&] { TextFileCodec::readFile(path); });
        QVERIFY2(message.startsWith(QString("Cannot open file \"%1\". The file is too large for "
                                            "the free memory: it holds 1.00 TiB")
                                        .arg(path)),
                 qPrintable(message));
        QFile::remove(path);
    }

    void savingIntoAFolderIsReported() {
        const QString path = folder.filePath("chosen folder");
        QVERIFY(QDir(folder.path()).mkdir("chosen folder"));
        QCOMPARE(messageOf<EFCreateError>(
                     [&] { TextFileCodec::writeFile(path, u"x", TextEncoding::Locale); }),
                 QString("Cannot create file \"%1\". Is a directory").arg(path));
        QVERIFY(QFileInfo(path).isDir());
    }

    void aReadOnlyFileKeepsItsContent() {
        const QString path = folder.filePath("locked.txt");
        QVERIFY(writeBytes(path, "old"));
        // The immutable flag binds root too, whom permission bits do not stop; hence "Operation
        // not permitted" and not "Permission denied".
        Immutable locked(path);
        if (!locked.ok()) QSKIP("chattr +i is not available here (needs root and ext4/tmpfs)");
        QCOMPARE(messageOf<EFCreateError>(
                     [&] { TextFileCodec::writeFile(path, u"new", TextEncoding::Locale); }),
                 QString("Cannot create file \"%1\". Operation not permitted").arg(path));
        QCOMPARE(contents(path), QByteArray("old"));
    }

    // In a folder that may not be written, a new file cannot be made; an existing writable
    // file is written in place (the same inode), as no file can be put beside it.
    void aReadOnlyFolderIsReportedForANewFileOnly() {
        // A folder of its own, as the lock would get in the way of other tests in the shared one.
        // locked is declared after it and so is destroyed first, while the folder is still there.
        QTemporaryDir readOnly;
        const QString existing = readOnly.filePath("existing.txt");
        const QString fresh = readOnly.filePath("fresh.txt");
        QVERIFY(writeBytes(existing, "old"));
        const ino_t inode = inodeOf(existing);
        Immutable locked(readOnly.path());
        if (!locked.ok()) QSKIP("chattr +i is not available here (needs root and ext4/tmpfs)");
        const QString message = messageOf<EFCreateError>(
            [&] { TextFileCodec::writeFile(fresh, u"new", TextEncoding::Locale); });
        QVERIFY2(message.startsWith(QString("Cannot create file \"%1\". ").arg(fresh)),
                 qPrintable(message));

        QCOMPARE(messageOf<EFCreateError>(
                     [&] { TextFileCodec::writeFile(existing, u"new\ntext", TextEncoding::Utf8); }),
                 QString("<no error>"));
        QCOMPARE(contents(existing), QByteArray("\xEF\xBB\xBFnew\r\ntext"));
        QCOMPARE(inodeOf(existing), inode);
        TextFileCodec::writeFile(existing, u"x", TextEncoding::Locale);  // shorter: cut to length
        QCOMPARE(contents(existing), QByteArray("x"));
        QCOMPARE(entries(readOnly.path()), QStringList{"existing.txt"});
    }

    void aFileThatIsNotWritableInAReadOnlyFolderKeepsItsContent() {
        QTemporaryDir readOnly;
        const QString existing = readOnly.filePath("existing.txt");
        QVERIFY(writeBytes(existing, "old"));
        // Both locks are needed: with only the folder locked, the file would be written in place,
        // as the test above shows.
        Immutable lockedFile(existing);
        Immutable lockedFolder(readOnly.path());
        if (!lockedFile.ok() || !lockedFolder.ok())
            QSKIP("chattr +i is not available here (needs root and ext4/tmpfs)");
        QCOMPARE(messageOf<EFCreateError>(
                     [&] { TextFileCodec::writeFile(existing, u"new", TextEncoding::Locale); }),
                 QString("Cannot create file \"%1\". Operation not permitted").arg(existing));
        QCOMPARE(contents(existing), QByteArray("old"));
    }

    // A file with other hard links is written in place: a rename would leave the other names
    // on the old text. Decided so because being one file is what a link means to its user.
    void aHardLinkedFileStaysOneFile() {
        const QString path = folder.filePath("linked.txt");
        const QString other = folder.filePath("other name.txt");
        // link() refuses a name that exists, so a leftover "other name.txt" has to go first.
        QFile::remove(path);
        QFile::remove(other);
        QVERIFY(writeBytes(path, "old text"));
        QCOMPARE(::link(QFile::encodeName(path).constData(), QFile::encodeName(other).constData()),
                 0);
        TextFileCodec::writeFile(path, u"new", TextEncoding::Locale);
        QCOMPARE(contents(other), QByteArray("new"));
        QCOMPARE(inodeOf(other), inodeOf(path));
    }

    // The atomic replacement keeps the owner and group of the file it replaces.
    void theOwnerIsKept() {
        if (geteuid() != 0) QSKIP("only root can give a file to another user");
        const QString path = folder.filePath("owned.txt");
        QVERIFY(writeBytes(path, "old"));
        QCOMPARE(::chown(QFile::encodeName(path).constData(), 4242, 4343), 0);
        // Writing in place would keep the owner without any effort; the changed inode below shows
        // that a new file was given the owner.
        const ino_t inode = inodeOf(path);
        TextFileCodec::writeFile(path, u"new", TextEncoding::Locale);
        QCOMPARE(contents(path), QByteArray("new"));
        QVERIFY(inodeOf(path) != inode);  // replaced, atomically
        QCOMPARE(QFileInfo(path).ownerId(), 4242u);
        QCOMPARE(QFileInfo(path).groupId(), 4343u);
    }

    // 1.1 MB on a 2 MiB disk. Larger content does not fit, and is refused before anything
    // changes; a hard-linked file is written in place, and its copy of the old content goes to
    // the cache when it does not fit beside it.
    void aFullDiskLeavesTheOldFileWhole_data() {
        QTest::addColumn<bool>("linked");
        QTest::addColumn<int>("newLines");
        QTest::addColumn<bool>("fits");
        // At 11 bytes a line the new text is 3,300,000 bytes, more than the whole disk of
        // 2,097,152.
        QTest::newRow("replaced") << false << 300000 << false;
        QTest::newRow("hard-linked") << true << 300000 << false;
        // The new 550,000 bytes fit in the old file's place, but a copy of its 1,210,000 bytes
        // beside it would make 2,420,000, more than the disk holds; hence the cache.
        QTest::newRow("hard-linked, smaller: the copy goes to the cache") << true << 50000 << true;
    }
    void aFullDiskLeavesTheOldFileWhole() {
        QFETCH(bool, linked);
        QFETCH(int, newLines);
        QFETCH(bool, fits);
        const QString diskFolder = folder.filePath("disk");
        SmallDisk disk(diskFolder, "2m");
        if (!disk.ok()) QSKIP("mounting a tmpfs is not allowed here");
        const QString path = QDir(diskFolder).filePath("document.txt");
        const QString other = QDir(diskFolder).filePath("other name.txt");
        const QByteArray before = numberedLines("old", 110000);
        QVERIFY(writeBytes(path, before));
        if (linked) QVERIFY(makeLink(path, other));
        const qint64 freeBefore = freeBlocks(diskFolder);

        // The text has CR LF already, and each comes out as one break, so its bytes can be
        // compared with the file directly.
        const QString text = QString::fromLatin1(numberedLines("new", newLines));
        const QString message = messageOf<EWriteError>([&] {
            TextFileCodec::writeFile(path, text, TextEncoding::Locale, TextLineBreaks::CrLf);
        });
        if (fits) {
            QCOMPARE(message, QString("<no error>"));
            QCOMPARE(contents(path), text.toLatin1());
        } else {
            QCOMPARE(message,
                     QString("Cannot write file \"%1\". No space left on device").arg(path));
            QCOMPARE(contents(path), before);
            QCOMPARE(freeBlocks(diskFolder), freeBefore);  // nothing reserved is kept
        }
        if (linked) {
            QCOMPARE(inodeOf(other), inodeOf(path));
            QCOMPARE(contents(other), contents(path));
        }
        QCOMPARE(entries(diskFolder).size(), linked ? 2 : 1);
        // A copy in the cache is for the time of writing only and is gone after it.
        QCOMPARE(filesUnder(cache()), QStringList());
    }

    // In place, the old content is copied (beside the file, or in the cache when its folder may
    // not be written) before the file changes. A write that fails halfway puts it back; if even
    // that fails, the message names the copy; after a crash the copy is there.
    void aWriteThatFailsHalfwayKeepsTheOldContent_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("lockedFolder");
        QTest::newRow("a size limit") << "limit" << false;
        QTest::newRow("a size limit, the folder locked") << "limit" << true;
        QTest::newRow("a size limit below the old size: not put back") << "below" << false;
        QTest::newRow("killed") << "kill" << false;
    }
    void aWriteThatFailsHalfwayKeepsTheOldContent() {
        QFETCH(QString, fault);
        QFETCH(bool, lockedFolder);
        QTemporaryDir place;
        const QString path = place.filePath("document.txt");
        const QString other = place.filePath("other name.txt");
        const QByteArray before = numberedLines("old", 20000);
        QVERIFY(writeBytes(path, before));
        // The second name makes replaceAtomically write in place; a file with one name in an open
        // folder would be replaced, and so never be half written.
        QVERIFY(makeLink(path, other));
        // Optional, as one row alone locks the folder; declared after place, so the lock ends
        // before the folder is removed.
        std::optional<Immutable> locked;
        if (lockedFolder && !locked.emplace(place.path()).ok())
            QSKIP("chattr +i is not available here (needs root and ext4/tmpfs)");

        // The new content, 64 KiB a piece; once the first is in the file, the fault strikes.
        const QByteArray after = numberedLines("new", 60000);
        // Each call gives a new reader that begins at 0, so the content can be gone through more
        // than once. A reader keeps its position in at, which is its own; the rest is shared by
        // reference.
        const auto makePieces = [&]() -> FileAccess::Pieces {
            return [&, at = qsizetype(0)](QByteArray& piece) mutable {
                if (at >= after.size()) return false;
                // The fault waits until the first piece is in the file. While the file still
                // begins with "old", as in a pass made before the writing, nothing strikes.
                if (at > 0 && contents(path).startsWith("new")) {
                    // The old content has 220,000 bytes. "limit" first allows 221,000: the fourth
                    // piece, ending at 262,144, goes over it, and the old content still fits.
                    // "below" allows 110,000: the second piece goes over it, and so does putting
                    // back. The hard limit is set too, so it holds for the rest of the child's
                    // life.
                    rlimit limit{};
                    // Past the old size, so it can be put back; or below it, so it cannot.
                    limit.rlim_cur = limit.rlim_max = rlim_t(
                        fault == "below" ? before.size() / 2 : std::max(at, before.size()) + 1000);
                    // SIGKILL cannot be caught, so no clean-up runs, as in a crash.
                    if (fault == "kill") ::raise(SIGKILL);
                    ::setrlimit(RLIMIT_FSIZE, &limit);
                }
                piece = after.mid(at, 64 * 1024);
                at += piece.size();
                return true;
            };
        };
        const ChildOutcome outcome = inChild([&] {
            const FileAccess::Failure failure = FileAccess::replaceAtomically(path, makePieces);
            // Step and reason are joined into one text, as only text comes back through the pipe.
            return QString::number(int(failure.step)) + u'|' + failure.reason;
        });

        // Still one file under both names, whatever happened to its content.
        QCOMPARE(inodeOf(other), inodeOf(path));
        const QString copyFolder = lockedFolder ? cache() : place.path();
        // The full name of a copy is not known here, so it is found by the ".old-" in its path.
        const QStringList copies = filesUnder(copyFolder).filter(".old-");
        if (fault == "kill") {
            // Makes sure that the fault struck: a child that had finished would leave the new
            // content and no copy.
            QVERIFY(WIFSIGNALED(outcome.status) && WTERMSIG(outcome.status) == SIGKILL);
            QCOMPARE(copies.size(), 1);
            QCOMPARE(contents(copies[0]), before);
            QVERIFY(QFile::remove(copies[0]));
            return;
        }
        QVERIFY2(WIFEXITED(outcome.status) && WEXITSTATUS(outcome.status) == 0,
                 qPrintable(outcome.output));
        const QString written = QString::number(int(FileAccess::Failure::Step::Write));
        if (fault == "limit") {
            QCOMPARE(outcome.output, written + "|File too large");
            QCOMPARE(contents(path), before);
            // A copy is of no use once the old content is back, so none may stay.
            QCOMPARE(copies, QStringList());
        } else {
            QCOMPARE(copies.size(), 1);
            // When putting back fails too, the copy is the one whole version left, so the message
            // must give its path and the file must be there.
            QCOMPARE(outcome.output,
                     written + QString("|File too large. Its old content could not be "
                                       "put back: File too large. It is kept in \"%1\"")
                                   .arg(copies[0]));
            QCOMPARE(contents(copies[0]), before);
            QVERIFY(QFile::remove(copies[0]));
        }
        QCOMPARE(filesUnder(cache()), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestTextFileCodec)
#include "tst_text_file_codec.moc"
