#include "ui/TextSaveQueue.h"

#include <QMetaObject>
#include <QStringEncoder>
#include <algorithm>
#include <new>

#include "platform/Errors.h"
#include "text/FileAccess.h"
#include "text/LocaleEncoding.h"
#include "text/Windows1252.h"

namespace {

// Characters encoded at a time: small enough to stay in the processor's cache.
constexpr qsizetype kPieceLength = 256 * 1024;

// Where the piece from start ends: never between the two halves of a character.
qsizetype pieceEnd(QStringView text, qsizetype start) {
    qsizetype end = std::min(start + kPieceLength, text.size());
    if (end < text.size() && text[end - 1].isHighSurrogate() && text[end].isLowSurrogate()) --end;
    return end;
}

// Appends a piece in the encoding, without the mark, its line breaks as they stand. The
// characters the encodings cannot hold become '?' as in TextFileCodec, whose writing this is.
void appendAsItStands(QByteArray& out, QStringView text, TextEncoding encoding,
                      const LocaleEncoding& locale) {
    const auto appendUnicode = [&](QStringConverter::Encoding unicode) {
        QStringEncoder encoder(unicode);
        const qsizetype start = out.size();
        out.resize(start + encoder.requiredSpace(text.size()));
        out.truncate(encoder.appendToBuffer(out.data() + start, text) - out.constData());
    };
    switch (encoding) {
        case TextEncoding::Utf8:
            return appendUnicode(QStringConverter::Utf8);
        case TextEncoding::Utf16LE:
            return appendUnicode(QStringConverter::Utf16LE);
        case TextEncoding::Utf16BE:
            return appendUnicode(QStringConverter::Utf16BE);
        case TextEncoding::Windows1252:
            return Windows1252::appendEncoded(out, text);
        case TextEncoding::Locale:
            locale.appendEncoded(out, text);
            return;
    }
}

// The text is the window's CR LF form, so speaking and saving share one copy of a large
// document, and its line breaks are already those of the file: each piece is encoded straight
// from it, in one pass, with no copy.
void writeCrLfText(const QString& path, QStringView text, TextEncoding encoding) {
    const auto fail = [&](const QString& reason) {
        return EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(path, reason));
    };
    const LocaleEncoding locale = LocaleEncoding::current();
    try {
        qsizetype start = -1;
        const QString reason = FileAccess::replaceAtomically(path, [&](QByteArray& piece) {
            piece.clear();  // keeps its memory for the next piece
            if (start < 0) {
                // The first piece carries the mark, even for an empty text.
                piece.append(TextFileCodec::byteOrderMark(encoding));
                start = 0;
            } else if (start >= text.size()) {
                return false;
            }
            const qsizetype end = pieceEnd(text, start);
            appendAsItStands(piece, text.sliced(start, end - start), encoding, locale);
            start = end;
            return true;
        });
        if (!reason.isEmpty()) throw fail(reason);
    } catch (const std::bad_alloc&) {
        throw fail(QStringLiteral("There is not enough memory to encode the text"));
    }
}

}  // namespace

TextSaveQueue::TextSaveQueue(QObject* parent) : QObject(parent) {
    worker.setMaxThreadCount(1);  // one save at a time, in order
}

TextSaveQueue::~TextSaveQueue() {
    worker.waitForDone();
}

void TextSaveQueue::save(const QString& path, const QString& textWithCrLf, TextEncoding encoding) {
    ++waiting;
    // The destructor waits for the worker, so this outlives every save.
    worker.start([this, path, textWithCrLf, encoding] {
        std::exception_ptr error;
        try {
            writeCrLfText(path, textWithCrLf, encoding);
        } catch (...) {
            error = std::current_exception();
        }
        QMetaObject::invokeMethod(
            this,
            [this, error] {
                --waiting;
                emit finished(error);
            },
            Qt::QueuedConnection);
    });
}
