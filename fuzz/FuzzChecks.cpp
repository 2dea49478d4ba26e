/*
 * Turns one arbitrary byte string into a test of the reader's file formats and gives back an empty
 * string when the properties hold, or a message telling which one broke. The common pattern is a
 * round trip: parse or decode the bytes, write the result, read it again and compare. For the text
 * codec and the phrase store the first byte selects the locale and a variant, and the rest is the
 * payload; the history and pronunciation checks take the whole input. Helpers in the unnamed
 * namespace recompute the expected bytes, text or verdict in a plain way, so the real code is
 * compared with a second calculation. Files go under fixed names in the caller's folder, so checks
 * running at the same time need separate folders.
 */
#include "FuzzChecks.h"

#include <sys/stat.h>
#include <QFile>
#include <QLocale>
#include <QStringDecoder>
#include <QStringList>
#include <algorithm>
#include <array>

#include "platform/Errors.h"
#include "text/LineBreaks.h"
#include "text/PhraseStore.h"
#include "text/SpokenHistory.h"
#include "text/PronunciationFile.h"
#include "text/PronunciationMatcher.h"
#include "text/Surrogates.h"
#include "text/TextFileCodec.h"

namespace {

// For messages: the bytes CR LF show as "0d 0a", so unprintable input stays readable.
QString hex(QByteArrayView bytes) {
    return QString::fromLatin1(bytes.toByteArray().toHex(' '));
}

// Shows UTF-16 code units and not characters, so a lone surrogate stays visible in a message; "A"
// gives "0041".
QString units(QStringView text) {
    QString out;
    for (const QChar c : text) out += QString::asprintf("%04x ", c.unicode());
    return out.trimmed();
}

// The switch has no default label, so a compiler can point out an enumerator that is missing here;
// the empty return serves values outside the enum.
QString encodingName(TextEncoding encoding) {
    switch (encoding) {
        case TextEncoding::Locale:
            return QStringLiteral("Locale");
        case TextEncoding::Utf8:
            return QStringLiteral("Utf8");
        case TextEncoding::Utf16LE:
            return QStringLiteral("Utf16LE");
        case TextEncoding::Utf16BE:
            return QStringLiteral("Utf16BE");
        case TextEncoding::Windows1252:
            return QStringLiteral("Windows1252");
    }
    return {};
}

// The bytes with every CR LF, lone CR and lone LF written as CR LF: how a document saved back
// unchanged gives its bytes, in an encoding where CR and LF are single bytes.
QByteArray crLfBytes(QByteArrayView bytes) {
    QByteArray out;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\r' || c == '\n') {
            out += "\r\n";
            // The LF of a CR LF pair is stepped over, so the pair counts as one break. CR CR LF
            // gives two: the first CR stands alone, the second takes the LF with it.
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        } else {
            out += c;
        }
    }
    return out;
}

// The same for UTF-16 code units in the given byte order; an odd last byte is dropped.
QByteArray crLfUnits(QByteArrayView bytes, bool littleEndian) {
    // Halving rounds down, which is what drops an odd last byte: five bytes give two units, and
    // unit(1) reads bytes 2 and 3.
    const qsizetype count = bytes.size() / 2;
    const auto unit = [&](qsizetype i) {
        const auto first = uchar(bytes[2 * i]), second = uchar(bytes[2 * i + 1]);
        // Both orders must give the same unit: 0D 00 read as little endian and 00 0D read as big
        // endian are both 0x000D.
        return littleEndian ? char16_t(first | second << 8) : char16_t(second | first << 8);
    };
    QByteArray out;
    // Writes a unit in the byte order it was read in, so units other than line breaks come out
    // with their bytes unchanged.
    const auto put = [&](char16_t u) {
        const char low = char(u & 0xFF), high = char(u >> 8);
        out += littleEndian ? low : high;
        out += littleEndian ? high : low;
    };
    for (qsizetype i = 0; i < count; ++i) {
        const char16_t u = unit(i);
        if (u == u'\r' || u == u'\n') {
            put(u'\r');
            put(u'\n');
            // The bound is checked before unit(i + 1), which would otherwise read past the end
            // when a CR is the last unit.
            if (u == u'\r' && i + 1 < count && unit(i + 1) == u'\n') ++i;
        } else {
            put(u);
        }
    }
    return out;
}

bool isValidUtf8(QByteArrayView bytes) {
    // Stateless makes a sequence cut off at the end, such as E2 82, an error; otherwise the
    // decoder would hold it back for a next call. ConvertInitialBom keeps a leading mark as a
    // character instead of dropping it.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless |
                                                       QStringConverter::Flag::ConvertInitialBom);
    const QString text = decoder.decode(bytes);  // decode() is lazy: converting runs it
    Q_UNUSED(text);
    return !decoder.hasError();
}

// Locales where saving back gives the same bytes (see TextFileCodec.h).
bool keepsBytes(const LocaleEncoding& locale) {
    // Other names, Big5 for one, give false; for those checkFileBytes compares only the text read
    // back and not the bytes.
    const QByteArray name = locale.name();
    return name == "UTF-8" || name.startsWith("ISO-8859");
}

// The marks of UTF-8, UTF-16 little endian and UTF-16 big endian. Unmarked output can begin this
// way by chance: U+00FF U+00FE in ISO-8859-1 is FF FE.
bool startsWithMark(QByteArrayView bytes) {
    return bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE") ||
           bytes.startsWith("\xFE\xFF");
}

// A file that cannot be opened gives a marker text and not empty bytes, so it does not pass for an
// empty file in a comparison.
QByteArray fileContents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// writeFile gives encode()'s bytes. Only for short texts: a file costs far more than a check.
QString checkWriteFile(const QString& folder, QStringView text, TextEncoding encoding,
                       const LocaleEncoding& locale, const QByteArray& encoded) {
    // The length is in UTF-16 code units; a longer text skips the file and counts as passed.
    if (text.size() > 64) return {};
    const QString path = folder + QStringLiteral("/document.txt");
    // An EInOutError becomes a finding with its message; an exception of another type leaves the
    // check and reaches the caller.
    try {
        TextFileCodec::writeFile(path, text, encoding, locale);
    } catch (const EInOutError& error) {
        return QStringLiteral("writeFile failed: ") + error.Message;
    }
    // Compares what is on the disk, read back independently of the codec. The path is the same
    // each time, so writeFile also has to replace the contents of an earlier, perhaps longer,
    // document.
    const QByteArray written = fileContents(path);
    if (written != encoded)
        return QStringLiteral("writeFile wrote %1, encode() gives %2")
            .arg(hex(written), hex(encoded));
    return {};
}

// A locale name and the bytes put in front of the payload. The prefix matters only when the
// payload is taken as a file; a payload taken as text uses the locale alone. The view points at a
// string literal, so it needs no owner.
struct CodecChoice {
    const char* locale;
    QByteArrayView prefix;
};

// The input's first byte modulo the array's size is the index, so reordering or resizing this
// table changes what a stored input tests. The prefixes reach the marked encodings without the
// payload having to contain a mark.
constexpr std::array<CodecChoice, 12> kCodecChoices = {{
    {"UTF-8", ""},
    {"ISO-8859-1", ""},
    {"UTF-8", "\x80"},  // never valid UTF-8: the Windows-1252 path
    {"Big5", ""},
    {"Shift_JIS", ""},
    {"EUC-JP", ""},
    {"UTF-8", "\xEF\xBB\xBF"},
    {"UTF-8", "\xFF\xFE"},
    {"UTF-8", "\xFE\xFF"},
    {"ISO-8859-5", ""},
    {"Big5", "\xEF\xBB\xBF"},
    {"Shift_JIS", "\xFF\xFE"},
}};

// The verdict on a text counted character by character, as TextVerdict describes it.
TextVerdict plainVerdict(QStringView text) {
    // Counts code units that look like a failed decoding. The result has to agree with the verdict
    // decode() gives for the same text.
    qsizetype undecoded = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // One NUL anywhere settles it, whatever the count so far.
        if (c == 0) return TextVerdict::NotText;
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;  // one character
            continue;
        }
        // Tab to carriage return (0x09 to 0x0D) and escape (0x1B) occur in real text, so they are
        // not held against it.
        const bool control = c < 0x20 && (c < u'\t' || c > u'\r') && c != 0x1B;
        // DEL and the C1 range, the replacement character, and a surrogate that the pair test
        // above did not consume.
        if (control || (c >= 0x7F && c < 0xA0) || c == 0xFFFD || QChar::isSurrogate(c)) ++undecoded;
    }
    // More than half is needed: with 4 units, 2 undecoded give 4 > 4 and the text passes, while 3
    // give 6 > 4 and it fails. An empty text gives 0 > 0 and is Text. A surrogate pair still
    // counts as two units in the size.
    return undecoded * 2 > text.size() ? TextVerdict::NotText : TextVerdict::Text;
}

// Bytes of a file: decoded, saved back unchanged, decoded again.
QString checkFileBytes(QByteArrayView file, const LocaleEncoding& locale, const QString& folder) {
    // The file is decoded once, and the later steps judge that result: its line breaks and
    // verdict, the bytes it saves as, and the text those bytes give.
    const TextDocument document = TextFileCodec::decode(file, locale);
    const QString what = QStringLiteral("file %1 in %2 read as %3 [%4]: ")
                             .arg(hex(file), QString::fromLatin1(locale.name()),
                                  encodingName(document.encoding), units(document.text));
    // Decoding must leave LF as the only line break, because encoding writes breaks as CR LF.
    if (document.text.contains(u'\r')) return what + QStringLiteral("a CR is left in the text");
    if (document.verdict != plainVerdict(document.text))
        return what + QStringLiteral("the verdict is not the one counted character by character");

    const QByteArray saved = TextFileCodec::encode(document.text, document.encoding, locale);
    // The same text.
    const TextDocument again = TextFileCodec::decode(saved, locale);
    // The encoding is compared as well as the text: a save that lost its mark could still read
    // back as the same text by another route.
    if (again.encoding != document.encoding || again.text != document.text)
        return what + QStringLiteral("saved as %1, read back as %2 [%3]")
                          .arg(hex(saved), encodingName(again.encoding), units(again.text));

    // The same bytes (line breaks as CR LF) where the header promises them.
    QByteArray expected;
    // Stays true unless a case below finds that this input has no byte-for-byte promise; the text
    // comparison above applies either way.
    bool promised = true;
    const QByteArrayView mark = TextFileCodec::byteOrderMark(document.encoding);
    // sliced() needs the file to be at least as long as the mark, so decode() may report a marked
    // encoding only for bytes that begin with that mark.
    const QByteArrayView body = file.sliced(mark.size());
    switch (document.encoding) {
        case TextEncoding::Utf16LE:
        case TextEncoding::Utf16BE:
            // An odd last byte cannot come back. FF FE 41 00 0A is expected as FF FE 41 00,
            // because the body holds only one whole unit.
            expected =
                mark.toByteArray() + crLfUnits(body, document.encoding == TextEncoding::Utf16LE);
            break;
        case TextEncoding::Utf8:
            // Malformed sequences are replaced while decoding and their original bytes are gone,
            // so only a valid body can be compared.
            promised = isValidUtf8(body);
            expected = mark.toByteArray() + crLfBytes(body);
            break;
        case TextEncoding::Windows1252:
            // No condition here: every byte must survive this encoding, apart from the line
            // breaks.
            expected = crLfBytes(file);
            break;
        case TextEncoding::Locale:
            promised = keepsBytes(locale);
            expected = crLfBytes(file);
            break;
    }
    if (promised && saved != expected)
        return what + QStringLiteral("saved as %1, not %2").arg(hex(saved), hex(expected));

    // Passes on the bytes already compared above, so this step tests only that the file receives
    // the same ones.
    const QString written = checkWriteFile(folder, document.text, document.encoding, locale, saved);
    return written.isEmpty() ? QString() : what + written;
}

// A text (UTF-16 code units, lone surrogates and all) encoded in each encoding and read back.
QString checkText(QStringView text, const LocaleEncoding& locale, const QString& folder) {
    const bool utf8Locale = locale.name() == "UTF-8";
    QString question(text.toString());  // every lone surrogate as '?'
    // The test looks at the original text and not at the copy being changed, so each position is
    // judged by its real neighbours.
    for (qsizetype i = 0; i < question.size(); ++i)
        if (Surrogates::isLoneAt(text, i)) question[i] = u'?';

    QByteArray reported;
    // The result tells whether everything could be encoded without a replacement. Only one
    // direction is checked: a false result without lone surrogates is fine, since a locale may
    // lack some of the characters.
    const bool whole = locale.appendEncoded(reported, text);
    if (whole && Surrogates::hasLone(text))
        return QStringLiteral("text [%1] in %2: a lone surrogate not reported as replaced")
            .arg(units(text), QString::fromLatin1(locale.name()));

    // The locale matters to the Locale encoding and to how unmarked bytes are read back, so the
    // marked encodings are tried under it too.
    for (const TextEncoding encoding :
         {TextEncoding::Locale, TextEncoding::Utf8, TextEncoding::Utf16LE, TextEncoding::Utf16BE,
          TextEncoding::Windows1252}) {
        const QString what =
            QStringLiteral("text [%1] as %2 in %3: ")
                .arg(units(text), encodingName(encoding), QString::fromLatin1(locale.name()));
        const QByteArray saved = TextFileCodec::encode(text, encoding, locale);
        const TextDocument back = TextFileCodec::decode(saved, locale);
        const bool marked = !TextFileCodec::byteOrderMark(encoding).isEmpty();
        // Unmarked bytes that begin like a mark are read as marked: no promise for those.
        if (!marked && startsWithMark(saved)) continue;

        // Null means that no exact text is promised, as for Windows-1252 or a locale other than
        // UTF-8. UTF-16 must return even lone surrogates unchanged, while UTF-8 must return each
        // of them as a question mark.
        QString expected;
        if (encoding == TextEncoding::Utf16LE || encoding == TextEncoding::Utf16BE)
            expected = text.toString();
        else if (encoding == TextEncoding::Utf8 || (encoding == TextEncoding::Locale && utf8Locale))
            expected = question;
        if (!expected.isNull() && back.text != expected)
            return what + QStringLiteral("saved as %1, read back as [%2], not [%3]")
                              .arg(hex(saved), units(back.text), units(expected));
        if (Surrogates::hasLone(back.text) && !expected.isNull() && expected != back.text)
            return what + QStringLiteral("a lone surrogate came back");
        // Whatever was replaced, the text read back saves and reads back as itself.
        const QByteArray savedAgain = TextFileCodec::encode(back.text, back.encoding, locale);
        // The second save used the encoding decode() found, which may differ from the loop's. From
        // there on the text must be stable, even where the first save lost characters.
        const TextDocument backAgain = TextFileCodec::decode(savedAgain, locale);
        if (backAgain.text != back.text)
            return what + QStringLiteral("read back as [%1], then as [%2]")
                              .arg(units(back.text), units(backAgain.text));

        const QString written = checkWriteFile(folder, text, encoding, locale, saved);
        if (!written.isEmpty()) return what + written;
    }
    return {};
}

// The brackets keep an empty phrase visible as [] and show where each phrase ends.
QString describeLines(const QStringList& lines) {
    QStringList shown;
    for (const QString& line : lines) shown << QLatin1Char('[') + units(line) + QLatin1Char(']');
    return shown.join(QLatin1Char(' '));
}

// Detects a rewrite even when the contents are the same: replacing the file by a rename changes
// the inode, and writing in place changes the modification time, compared down to nanoseconds.
struct FileState {
    QByteArray bytes;
    ino_t inode = 0;
    timespec modified{};
    bool operator==(const FileState& other) const {
        return bytes == other.bytes && inode == other.inode &&
               modified.tv_sec == other.modified.tv_sec &&
               modified.tv_nsec == other.modified.tv_nsec;
    }
};

FileState stateOf(const QString& path) {
    FileState state;
    state.bytes = fileContents(path);
    struct stat status {};
    // If stat fails, the inode and time stay zero and the state still compares by its bytes.
    if (::stat(QFile::encodeName(path).constData(), &status) == 0) {
        state.inode = status.st_ino;
        state.modified = status.st_mtim;
    }
    return state;
}

}  // namespace

namespace FuzzChecks {

QString checkTextFileCodec(QByteArrayView input, const QString& folder) {
    // Without a first byte there is nothing to select a case with, so empty input passes.
    if (input.isEmpty()) return {};
    const auto first = uchar(input[0]);
    // The remainder selects the table entry and the quotient's parity the kind of check. 30 gives
    // entry 6 (UTF-8 with its mark) and quotient 2, so a file; 15 gives entry 3 (Big5) and
    // quotient 1, so a text.
    const CodecChoice& choice = kCodecChoices[first % kCodecChoices.size()];
    const LocaleEncoding locale(choice.locale);
    const QByteArrayView rest = input.sliced(1);
    if ((first / kCodecChoices.size()) % 2 == 0)
        return checkFileBytes(choice.prefix.toByteArray() + rest.toByteArray(), locale, folder);

    // Text: the rest as UTF-16 LE code units. A document's text holds no CR.
    QString text(rest.size() / 2, Qt::Uninitialized);
    // Fills every unit of the uninitialized string. An odd last byte is left out by the halved
    // size.
    for (qsizetype i = 0; i < text.size(); ++i)
        text[i] = QChar(char16_t(uchar(rest[2 * i]) | uchar(rest[2 * i + 1]) << 8));
    // A CR left in could never match the text read back, since decoding leaves none, and would
    // look like a codec failure.
    text.remove(u'\r');
    return checkText(text, locale, folder);
}

QString checkPhraseStore(QByteArrayView input, const QString& folder) {
    if (input.isEmpty()) return {};
    static constexpr std::array<const char*, 6> kLocales = {
        "UTF-8", "ISO-8859-1", "Big5", "Shift_JIS", "EUC-JP", "ISO-8859-5"};
    const auto first = uchar(input[0]);
    const LocaleEncoding encoding(kLocales[first % kLocales.size()]);
    // The default locale, which the messages report as the collation, is global to the process and
    // stays set after the return. Setting it on every call keeps the outcome dependent on the
    // input alone. 8 gives Big5 with US English; 4 gives EUC-JP with the C locale.
    QLocale::setDefault((first / kLocales.size()) % 2
                            ? QLocale(QLocale::English, QLocale::UnitedStates)
                            : QLocale::c());
    const QByteArrayView file = input.sliced(1);
    const QString path = folder + QStringLiteral("/Own Strings.pctalk");
    {
        // The block closes the file, and so flushes it, before the store opens the same path.
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(file.data(), file.size()) != file.size())
            return QStringLiteral("cannot write the phrase file for the test");
    }
    const QString what =
        QStringLiteral("phrase file %1 in %2, collation %3: ")
            .arg(hex(file), QString::fromLatin1(encoding.name()), QLocale().name());
    const PhraseStore store(path, encoding);
    // The store reports failures in two ways: a failed write in writeError, other input and output
    // errors as an EInOutError, caught below.
    try {
        // Must be read before refresh(), which may rewrite the file in sorted order.
        const QStringList lines = store.readLines();
        const PhraseStore::RefreshResult refreshed = store.refresh();
        if (!refreshed.writeError.isEmpty()) return what + refreshed.writeError;
        // Only the number can be compared here, because sorting moves the lines; no phrase may be
        // lost or added, duplicates included.
        if (refreshed.phrases.size() != lines.size())
            return what + QStringLiteral("%1 lines read, %2 after refresh")
                              .arg(lines.size())
                              .arg(refreshed.phrases.size());
        QStringList sorted = refreshed.phrases;
        PhraseStore::sortPhrases(sorted);
        // Sorting a sorted list again must change nothing. This also catches an ordering that is
        // not consistent with itself.
        if (sorted != refreshed.phrases)
            return what + QStringLiteral("refresh gave %1, not sorted: %2")
                              .arg(describeLines(refreshed.phrases), describeLines(sorted));
        // The list returned and the file must agree; otherwise the phrases would change at the
        // next reading.
        const QStringList reread = store.readLines();
        if (reread != refreshed.phrases)
            return what + QStringLiteral("refresh gave %1, the file reads %2")
                              .arg(describeLines(refreshed.phrases), describeLines(reread));

        // Taken after the first refresh, when the file is already sorted, so the second one has
        // nothing to change and must leave the file alone.
        const FileState before = stateOf(path);
        const PhraseStore::RefreshResult second = store.refresh();
        if (!second.writeError.isEmpty()) return what + second.writeError;
        if (second.phrases != refreshed.phrases)
            return what + QStringLiteral("a second refresh gave %1, the first %2")
                              .arg(describeLines(second.phrases), describeLines(refreshed.phrases));
        if (!(stateOf(path) == before))
            return what + QStringLiteral("a second refresh rewrote the file (%1, then %2)")
                              .arg(hex(before.bytes), hex(stateOf(path).bytes));
    } catch (const EInOutError& error) {
        return what + error.Message;
    }
    return {};
}

QString checkHistoryFile(QByteArrayView input, const QString& folder) {
    // Arbitrary bytes may well hold unusable lines, so the count returned here is not a failure;
    // only the entries that were accepted are judged.
    int skipped = 0;
    const QList<SpokenEntry> entries = HistoryFile::parse(input, &skipped);
    // The limit must hold while reading too, whatever the size of the file.
    if (entries.size() > SpokenHistory::MaxEntries)
        return QStringLiteral("%1 entries, more than the most kept").arg(entries.size());
    for (const SpokenEntry& entry : entries) {
        if (!entry.when.isValid() || entry.when.timeSpec() != Qt::UTC)
            return QStringLiteral("an entry's time is not a valid UTC time");
        if (entry.text.trimmed().isEmpty()) return QStringLiteral("an entry's text is blank");
    }
    // Times in the file have whole seconds; what the reader gives, the writer gives back.
    if (HistoryFile::parse(HistoryFile::format(entries)) != entries)
        return QStringLiteral("the entries differ once written and read back");
    const QString path = folder + QStringLiteral("/history.tsv");
    // An empty reason means success, for write() and for read() below.
    if (const QString reason = HistoryFile::write(path, entries); !reason.isEmpty())
        return QStringLiteral("the file could not be written: ") + reason;
    struct stat info {};
    // The mask takes in the set-id and sticky bits as well, so the mode must be exactly read and
    // write for the owner: 0644 fails.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || (info.st_mode & 07777) != 0600)
        return QStringLiteral("the file is not the user's only");
    QList<SpokenEntry> read;
    if (const QString reason = HistoryFile::read(path, read); !reason.isEmpty())
        return QStringLiteral("the file could not be read: ") + reason;
    if (read != entries) return QStringLiteral("the file gave back other entries");
    return {};
}

QString checkPronunciationFile(QByteArrayView input, const QString& /*folder*/) {
    const QString what = QStringLiteral("pronunciation file %1: ").arg(hex(input));
    const PronunciationFileContent content =
        PronunciationFile::parse(input, QStringLiteral("pronunciations.tsv"));
    // The parser may let through only entries that problem() finds nothing against; bad lines
    // belong in damagedLines.
    for (const PronunciationEntry& entry : content.entries)
        if (!entry.problem().isEmpty()) return what + QStringLiteral("an entry read has a problem");
    // Only the accepted entries are written back, so the second reading must be free of damage
    // even if the first was not.
    const PronunciationFileContent again =
        PronunciationFile::parse(PronunciationFile::format(content.entries), QStringLiteral("x"));
    if (!again.damagedLines.isEmpty())
        return what + QStringLiteral("written back, it reads damaged: ") + again.damagedLines[0];
    if (again.entries != content.entries)
        return what + QStringLiteral("written back, it reads as other entries");

    const PronunciationMatcher matcher(content.entries);
    // The file's own text serves as the text to be spoken, so words from its entries are there to
    // be matched.
    const QString text = QString::fromUtf8(input);
    for (const QString& language : {QStringLiteral("en"), QStringLiteral("de-at")}) {
        const SpokenText spoken = matcher.apply(text, language);
        qsizetype spokenAt = 0;
        qsizetype writtenAt = 0;
        for (const SpokenText::Span& span : spoken.spans) {
            // Spans may touch but not overlap, in both texts: after one that ends at 3, the next
            // may start at 3 but not at 2. The spoken side may be empty, but the written side must
            // cover at least one unit.
            if (span.spokenStart < spokenAt || span.spokenEnd < span.spokenStart ||
                span.spokenEnd > spoken.text.size() || span.writtenStart < writtenAt ||
                span.writtenEnd <= span.writtenStart || span.writtenEnd > text.size())
                return what + QStringLiteral("spans out of order or outside the texts");
            spokenAt = span.spokenEnd;
            writtenAt = span.writtenEnd;
        }
        // Moves on by one unit, not two, so overlapping openings are seen too: "[[[" is found at 0
        // and at 1.
        for (qsizetype at = spoken.text.indexOf(u"[["); at >= 0;
             at = spoken.text.indexOf(u"[[", at + 1)) {
            const bool inPhonemes =
                spoken.phonemes &&
                std::any_of(spoken.spans.begin(), spoken.spans.end(), [&](const auto& span) {
                    const QStringView said =
                        QStringView(spoken.text)
                            .mid(span.spokenStart, span.spokenEnd - span.spokenStart)
                            .trimmed();
                    // The opening must lie after the span's start, so the replacement needs white
                    // space in front of it. With " [[h@l]] " as span 4 to 13, "[[" is at 5 and the
                    // trimmed text has both brackets.
                    return at > span.spokenStart && at < span.spokenEnd && said.startsWith(u"[[") &&
                           said.endsWith(u"]]");
                });
            // Applies only when the result is marked as holding phonemes; without that mark, "[["
            // may stand in the text as ordinary characters.
            if (spoken.phonemes && !inPhonemes)
                return what + QStringLiteral("\"[[\" outside a phoneme replacement at %1").arg(at);
        }
    }
    return {};
}

}  // namespace FuzzChecks
