#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include "text/LocaleEncoding.h"

/// The encoding a text document was read in, remembered for saving it back.
/// Locale is the locale's narrow encoding without a mark; Utf8, Utf16LE and Utf16BE are written
/// with their byte-order mark; Windows1252 (an unmarked file not valid in the locale's
/// encoding) without one.
enum class TextEncoding { Locale, Utf8, Utf16LE, Utf16BE, Windows1252 };

/// How the lines of a text to be written are separated: by '\n' (written as CR LF), or already
/// by CR LF (written as they stand, so a large document kept in that form needs no copy).
enum class TextLineBreaks { Lf, CrLf };

/// Whether decoded bytes read as text. NotText: they hold a NUL character, or more than half
/// of their characters are what failed to decode (U+FFFD, lone surrogates) or control
/// characters that no text uses; most likely a program, a picture or an archive. The caller
/// decides what to do with such a document: its text is there all the same.
enum class TextVerdict { Text, NotText };

struct TextDocument {
    QString text;
    TextEncoding encoding = TextEncoding::Locale;
    TextVerdict verdict = TextVerdict::Text;
};

/// Text documents as files: byte-order marks, encodings and line breaks. Knows nothing of
/// widgets and keeps no state, so any thread may use it (the window reads large files off the
/// GUI thread).
class TextFileCodec {
public:
    /// Detects the byte-order mark, decodes the rest, turns every line break (CR LF, LF, CR)
    /// into '\n'. Without a mark: the locale's encoding, or Windows-1252 when the bytes are not
    /// valid in it, so no byte is lost. UTF-16 with an odd last byte drops only that byte; a
    /// lone surrogate is kept as it stands. In UTF-8 with a mark, each byte that is not part of
    /// a valid character, a character cut off at the end too, becomes U+FFFD.
    ///
    /// What saving a document back unchanged (encode of decode) promises:
    /// - the same text: decoding the saved bytes gives the document's text again;
    /// - the same bytes, but every line break written as CR LF, for UTF-16 with a mark (an
    ///   odd last byte aside), for UTF-8 with a mark when the bytes after it are valid UTF-8,
    ///   for Windows-1252, and without a mark in a UTF-8 or single-byte locale;
    /// - not always the same bytes without a mark in a locale such as Shift_JIS, Big5 or
    ///   EUC-JP: several byte sequences stand for one character there, and saving writes the
    ///   one the converter chooses.
    /// A text of one's own saved without a mark whose first bytes look like one ("ÿþ" in
    /// Windows-1252) is read back as marked: the marks are what tells encodings apart.
    /// The document's verdict is verdictOf(its text).
    static TextDocument decode(QByteArrayView bytes);
    static TextDocument decode(QByteArrayView bytes, const LocaleEncoding& locale);
    /// Whether a decoded text reads as text (see TextVerdict).
    static TextVerdict verdictOf(QStringView text);
    /// Encodes text whose lines are separated by '\n' with CR LF breaks (none added at the
    /// end), with the mark. A character the encoding cannot hold becomes '?'; so does a lone
    /// surrogate (half a character) in every encoding but UTF-16, which holds it as it stands.
    static QByteArray encode(QStringView text, TextEncoding encoding);
    static QByteArray encode(QStringView text, TextEncoding encoding, const LocaleEncoding& locale);
    /// The mark written before text in this encoding; empty for those without one.
    static QByteArrayView byteOrderMark(TextEncoding encoding);

    /// Reads a whole file; throws EFOpenError "Cannot open file \"%1\". %2" (path, system
    /// reason), also when the file is too large for the free memory.
    static TextDocument readFile(const QString& path);
    /// Replaces a file atomically (QSaveFile, a link followed to its target, permissions, owner
    /// and group kept), encoding the text piece by piece as it goes so a large document is
    /// never held twice. A writable file in a folder that may not be written, or with other
    /// hard links, is overwritten in place instead, its old content kept safe meanwhile (see
    /// FileAccess::replaceAtomically). Throws EFCreateError "Cannot create file \"%1\". %2"
    /// when the file (or its replacement) cannot be opened or made, EWriteError "Cannot write
    /// file \"%1\". %2" when writing fails (a full disk); the old content is left whole.
    /// The bytes written are always those encode() gives for the same text.
    static void writeFile(const QString& path, QStringView text, TextEncoding encoding,
                          TextLineBreaks breaks = TextLineBreaks::Lf);
    static void writeFile(const QString& path, QStringView text, TextEncoding encoding,
                          const LocaleEncoding& locale, TextLineBreaks breaks = TextLineBreaks::Lf);
};
