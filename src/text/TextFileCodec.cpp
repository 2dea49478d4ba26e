#include "text/TextFileCodec.h"

#include <QCoreApplication>
#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>
#include <cstdint>
#include <new>

#include "platform/Errors.h"
#include "text/FileAccess.h"
#include "text/LineBreaks.h"
#include "text/Surrogates.h"
#include "text/Windows1252.h"

namespace {

constexpr char kUtf8Mark[] = "\xEF\xBB\xBF";
constexpr char kUtf16LEMark[] = "\xFF\xFE";
constexpr char kUtf16BEMark[] = "\xFE\xFF";

// Reading holds the file's bytes and their text (two bytes a character) at once.
constexpr int kReadMemoryPerByte = 3;

// Decodes the bytes after a mark. A second mark right after the first is text and stays.
QString decodeUnicode(QStringConverter::Encoding encoding, QByteArrayView body) {
    if (encoding == QStringConverter::Utf8) {
        // Stateless: a character cut off at the end becomes U+FFFD, as any byte that is not
        // UTF-8 does, instead of vanishing unseen.
        QStringDecoder decoder(encoding, QStringConverter::Flag::ConvertInitialBom |
                                             QStringConverter::Flag::Stateless);
        return decoder.decode(body);
    }
    QStringDecoder decoder(encoding, QStringConverter::Flag::ConvertInitialBom);
    // The stateful decoder keeps a lone surrogate as it stands, so it is saved back unchanged;
    // an odd last byte of UTF-16 is half a character and is all that is dropped.
    return decoder.decode(body);
}

// Characters encoded at a time when a document is written in pieces: small enough to stay in
// the processor's cache, large enough that the calls cost nothing.
constexpr qsizetype kPieceLength = 256 * 1024;

void appendUnicode(QByteArray& out, QStringConverter::Encoding encoding, QStringView text,
                   TextLineBreaks breaks) {
    QStringEncoder encoder(encoding);
    const bool toCrLf = breaks == TextLineBreaks::Lf;
    const auto append = [&](char* at, QStringView run) {
        return toCrLf ? LineBreaks::appendWithCrLf(encoder, at, run)
                      : encoder.appendToBuffer(at, run);
    };
    const qsizetype start = out.size();
    out.resize(start +
               encoder.requiredSpace(toCrLf ? LineBreaks::lengthWithCrLf(text) : text.size()));
    char* end = out.data() + start;
    if (encoding == QStringConverter::Utf8) {
        // UTF-8 cannot hold a lone surrogate: it becomes '?' (one byte, less than the room the
        // code unit was given). The encoder never sees one, so it holds nothing back at the end.
        Surrogates::forEachRun(
            text, [&](QStringView run) { end = append(end, run); }, [&] { *end++ = '?'; });
    } else {
        // UTF-16 holds a lone surrogate as it stands, and decoding keeps it: written unchanged.
        end = append(end, text);
    }
    out.truncate(end - out.constData());
}

// Where the piece of text from start ends: never after a high surrogate (but at the very end),
// so no piece ends in half a character, paired or lone, that an encoder could hold back. Each
// piece then encodes exactly as it does within the whole text.
qsizetype pieceEnd(QStringView text, qsizetype start) {
    qsizetype end = std::min(start + kPieceLength, text.size());
    if (end < text.size() && text[end - 1].isHighSurrogate()) --end;
    return end;
}

// Appends a piece of text, without the mark, in the encoding.
void appendEncoded(QByteArray& out, QStringView text, TextEncoding encoding,
                   const LocaleEncoding& locale, TextLineBreaks breaks = TextLineBreaks::Lf) {
    const bool toCrLf = breaks == TextLineBreaks::Lf;
    switch (encoding) {
        case TextEncoding::Utf8:
            appendUnicode(out, QStringConverter::Utf8, text, breaks);
            return;
        case TextEncoding::Utf16LE:
            appendUnicode(out, QStringConverter::Utf16LE, text, breaks);
            return;
        case TextEncoding::Utf16BE:
            appendUnicode(out, QStringConverter::Utf16BE, text, breaks);
            return;
        case TextEncoding::Windows1252:
            Windows1252::appendEncoded(out, text, toCrLf);
            return;
        case TextEncoding::Locale:
            locale.appendEncoded(out, text, toCrLf);
            return;
    }
}

EFCreateError cannotCreate(const QString& path, const QString& reason) {
    return EFCreateError(QCoreApplication::translate("TextFiles", "Cannot create file \"%1\". %2")
                             .arg(path, reason));
}

EWriteError cannotWrite(const QString& path, const QString& reason) {
    return EWriteError(
        QCoreApplication::translate("TextFiles", "Cannot write file \"%1\". %2").arg(path, reason));
}

}  // namespace

TextDocument TextFileCodec::decode(QByteArrayView bytes) {
    return decode(bytes, LocaleEncoding::current());
}

TextDocument TextFileCodec::decode(QByteArrayView bytes, const LocaleEncoding& locale) {
    TextDocument document;
    if (bytes.startsWith(QByteArrayView(kUtf8Mark))) {
        document.encoding = TextEncoding::Utf8;
        document.text = decodeUnicode(QStringConverter::Utf8, bytes.sliced(3));
    } else if (bytes.startsWith(QByteArrayView(kUtf16LEMark))) {
        document.encoding = TextEncoding::Utf16LE;
        document.text = decodeUnicode(QStringConverter::Utf16LE, bytes.sliced(2));
    } else if (bytes.startsWith(QByteArrayView(kUtf16BEMark))) {
        document.encoding = TextEncoding::Utf16BE;
        document.text = decodeUnicode(QStringConverter::Utf16BE, bytes.sliced(2));
    } else if (std::optional<QString> text = locale.decode(bytes)) {
        document.text = *std::move(text);
    } else {
        // Not valid in the locale's encoding: most likely an older Windows file. Windows-1252
        // gives every byte a character, so saving it back gives the same bytes.
        document.encoding = TextEncoding::Windows1252;
        document.text = Windows1252::decode(bytes);
    }
    LineBreaks::normaliseToLf(document.text);
    document.verdict = verdictOf(document.text);
    return document;
}

TextVerdict TextFileCodec::verdictOf(QStringView text) {
    // What no text holds: 1 for a control character but tab, the line breaks, form feed and
    // ESC (terminal colours in logs), for DEL and C1 (Windows-1252's unassigned bytes), for
    // U+FFFD, and for every surrogate; a pair (one character) is taken off again below.
    const auto undecoded = [](std::uint16_t c) {
        return std::uint16_t((c < u'\t') | ((c > u'\r') & (c < 0x20) & (c != 0x1B)) |
                             (std::uint16_t(c - 0x7F) < 0x21) | (c == 0xFFFD) |
                             ((c & 0xF800) == 0xD800));
    };
    const auto pair = [](std::uint16_t c, std::uint16_t next) {
        return std::uint16_t(((c & 0xFC00) == 0xD800) & ((next & 0xFC00) == 0xDC00));
    };
    const char16_t* const p = text.utf16();
    const qsizetype size = text.size();
    qsizetype count = 0;
    qsizetype i = 0;
    // Blocks of a fixed length, without branches, in 16-bit sums, which the compiler turns into
    // vector code: a 50 MB document takes about 20 ms, as long as reading its text from memory
    // twice. Each block looks at one character past its end.
    constexpr qsizetype kBlock = 64;
    for (; i + kBlock < size; i += kBlock) {
        std::uint16_t nul = 0, block = 0, pairs = 0;
        for (qsizetype k = i; k < i + kBlock; ++k) {
            nul |= std::uint16_t(p[k] == 0);
            block += undecoded(p[k]);
            pairs += pair(p[k], p[k + 1]);
        }
        if (nul) return TextVerdict::NotText;  // no text holds one; UTF-16 read as 8-bit does
        count += qsizetype(block) - 2 * qsizetype(pairs);
    }
    for (; i < size; ++i) {
        if (p[i] == 0) return TextVerdict::NotText;
        count += undecoded(p[i]);
        if (i + 1 < size && pair(p[i], p[i + 1])) count -= 2;
    }
    return count * 2 > size ? TextVerdict::NotText : TextVerdict::Text;
}

QByteArray TextFileCodec::encode(QStringView text, TextEncoding encoding) {
    return encode(text, encoding, LocaleEncoding::current());
}

QByteArray TextFileCodec::encode(QStringView text, TextEncoding encoding,
                                 const LocaleEncoding& locale) {
    QByteArray bytes(byteOrderMark(encoding).toByteArray());
    appendEncoded(bytes, text, encoding, locale);
    return bytes;
}

QByteArrayView TextFileCodec::byteOrderMark(TextEncoding encoding) {
    switch (encoding) {
        case TextEncoding::Utf8:
            return kUtf8Mark;
        case TextEncoding::Utf16LE:
            return kUtf16LEMark;
        case TextEncoding::Utf16BE:
            return kUtf16BEMark;
        case TextEncoding::Locale:
        case TextEncoding::Windows1252:
            break;
    }
    return {};
}

TextDocument TextFileCodec::readFile(const QString& path) {
    const auto fail = [&](const QString& reason) {
        return EFOpenError(QCoreApplication::translate("TextFiles", "Cannot open file \"%1\". %2")
                               .arg(path, reason));
    };
    try {
        QByteArray bytes;
        const QString reason = FileAccess::readAll(path, bytes, kReadMemoryPerByte);
        if (!reason.isEmpty()) throw fail(reason);
        return decode(bytes);
    } catch (const std::bad_alloc&) {
        throw fail(QCoreApplication::translate("TextFiles",
                                               "There is not enough memory to hold its text"));
    }
}

void TextFileCodec::writeFile(const QString& path, QStringView text, TextEncoding encoding,
                              TextLineBreaks breaks) {
    writeFile(path, text, encoding, LocaleEncoding::current(), breaks);
}

void TextFileCodec::writeFile(const QString& path, QStringView text, TextEncoding encoding,
                              const LocaleEncoding& locale, TextLineBreaks breaks) {
    try {
        // The first piece carries the mark, even for an empty text.
        const auto makePieces = [&]() -> FileAccess::Pieces {
            return [&, start = qsizetype(-1)](QByteArray& piece) mutable {
                piece.clear();  // keeps its memory for the next piece
                if (start < 0) {
                    piece.append(byteOrderMark(encoding));
                    start = 0;
                } else if (start >= text.size()) {
                    return false;
                }
                const qsizetype end = pieceEnd(text, start);
                appendEncoded(piece, text.sliced(start, end - start), encoding, locale, breaks);
                start = end;
                return true;
            };
        };
        const FileAccess::Failure failure = FileAccess::replaceAtomically(path, makePieces);
        if (failure.step == FileAccess::Failure::Step::Open)
            throw cannotCreate(path, failure.reason);
        if (failure) throw cannotWrite(path, failure.reason);
    } catch (const std::bad_alloc&) {
        throw cannotWrite(path, QCoreApplication::translate(
                                    "TextFiles", "There is not enough memory to encode the text"));
    }
}
