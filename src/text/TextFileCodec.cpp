#include "text/TextFileCodec.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <new>

#include "platform/Errors.h"
#include "text/FileAccess.h"
#include "text/LineBreaks.h"
#include "text/Windows1252.h"

namespace {

constexpr char kUtf8Mark[] = "\xEF\xBB\xBF";
constexpr char kUtf16LEMark[] = "\xFF\xFE";
constexpr char kUtf16BEMark[] = "\xFE\xFF";

// Reading holds the file's bytes and their text (two bytes a character) at once.
constexpr int kReadMemoryPerByte = 3;

// Decodes the bytes after a mark. A second mark right after the first is text and stays.
QString decodeUnicode(QStringConverter::Encoding encoding, QByteArrayView body) {
    QStringDecoder decoder(encoding, QStringConverter::Flag::ConvertInitialBom);
    // The stateful decoder keeps a lone surrogate as it stands, so it is saved back unchanged;
    // an odd last byte of UTF-16 is half a character and is all that is dropped.
    return decoder.decode(body);
}

QByteArray encodeUnicode(QStringConverter::Encoding encoding, QByteArrayView mark,
                         QStringView text) {
    QStringEncoder encoder(encoding);
    QByteArray bytes(mark.size() + encoder.requiredSpace(LineBreaks::lengthWithCrLf(text)),
                     Qt::Uninitialized);
    std::copy(mark.begin(), mark.end(), bytes.begin());
    char* end = LineBreaks::appendWithCrLf(encoder, bytes.data() + mark.size(), text);
    bytes.truncate(end - bytes.constData());
    return bytes;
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
    return document;
}

QByteArray TextFileCodec::encode(QStringView text, TextEncoding encoding) {
    return encode(text, encoding, LocaleEncoding::current());
}

QByteArray TextFileCodec::encode(QStringView text, TextEncoding encoding,
                                 const LocaleEncoding& locale) {
    const QByteArrayView mark = byteOrderMark(encoding);
    switch (encoding) {
        case TextEncoding::Utf8:
            return encodeUnicode(QStringConverter::Utf8, mark, text);
        case TextEncoding::Utf16LE:
            return encodeUnicode(QStringConverter::Utf16LE, mark, text);
        case TextEncoding::Utf16BE:
            return encodeUnicode(QStringConverter::Utf16BE, mark, text);
        case TextEncoding::Windows1252: {
            QByteArray bytes;
            Windows1252::appendEncoded(bytes, text, true);
            return bytes;
        }
        case TextEncoding::Locale:
            break;
    }
    QByteArray bytes;
    locale.appendEncoded(bytes, text, true);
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
        return EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, reason));
    };
    try {
        QByteArray bytes;
        const QString reason = FileAccess::readAll(path, bytes, kReadMemoryPerByte);
        if (!reason.isEmpty()) throw fail(reason);
        return decode(bytes);
    } catch (const std::bad_alloc&) {
        throw fail(QStringLiteral("There is not enough memory to hold its text"));
    }
}

void TextFileCodec::writeFile(const QString& path, QStringView text, TextEncoding encoding) {
    const auto fail = [&](const QString& reason) {
        return EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(path, reason));
    };
    try {
        const QString reason = FileAccess::replaceAtomically(path, encode(text, encoding));
        if (!reason.isEmpty()) throw fail(reason);
    } catch (const std::bad_alloc&) {
        throw fail(QStringLiteral("There is not enough memory to encode the text"));
    }
}
