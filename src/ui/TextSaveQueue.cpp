#include "ui/TextSaveQueue.h"

#include <QMetaObject>
#include <algorithm>
#include <new>

#include "platform/Errors.h"
#include "text/FileAccess.h"
#include "text/LineBreaks.h"

namespace {

// Characters encoded at a time: small enough to stay in the processor's cache.
constexpr qsizetype kPieceLength = 256 * 1024;

// Where the piece from start ends: never between CR and LF, nor between the halves of a
// character.
qsizetype pieceEnd(QStringView text, qsizetype start) {
    qsizetype end = std::min(start + kPieceLength, text.size());
    while (end < text.size() && (text[end - 1] == u'\r' || text[end - 1].isHighSurrogate())) ++end;
    return end;
}

// The text is the window's CR LF form, so speaking and saving share one copy of a large
// document. Each piece goes back to '\n' lines and through the codec, which writes them as
// CR LF again: the bytes are the codec's own, and only a piece is ever held twice.
void writeCrLfText(const QString& path, QStringView text, TextEncoding encoding) {
    const auto fail = [&](const QString& reason) {
        return EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(path, reason));
    };
    const qsizetype markLength = TextFileCodec::byteOrderMark(encoding).size();
    try {
        qsizetype start = 0;
        bool first = true;
        QString lines;
        const QString reason = FileAccess::replaceAtomically(path, [&](QByteArray& piece) {
            if (!first && start >= text.size()) return false;
            const qsizetype end = pieceEnd(text, start);
            lines = text.sliced(start, end - start).toString();
            LineBreaks::normaliseToLf(lines);
            piece = TextFileCodec::encode(lines, encoding);
            // The first piece carries the mark, even for an empty text.
            if (!first) piece.remove(0, markLength);
            first = false;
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
