// The PDF reader's promises, checked on a real file: see FuzzChecks.h.
#include <QDir>
#include <QFile>
#include <exception>

#include "FuzzChecks.h"
#include "documents/PdfReader.h"
#include "platform/Errors.h"

namespace FuzzChecks {

// Writes the input to a file, lets PdfReader read it, and tests each chapter as its piece is
// delivered, then the joined text once the reader returns. The delivery callback cannot return a
// fault, so it leaves one in broken, where a later fault replaces an earlier one.
QString checkPdfReader(QByteArrayView input, const QString& folder) {
    const QString path = QDir(folder).filePath(QStringLiteral("input.pdf"));
    {
        // The block closes the file, so its bytes are flushed before the reader opens the same
        // path.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(input.data(), input.size()) != input.size())
            return QStringLiteral("cannot write %1").arg(path);
    }
    QString text, broken;
    qsizetype lastChapter = 0;
    DocumentReadRequest request;
    request.path = path;
    request.deliver = [&](DocumentPiece piece) {
        // Chapter positions count from the start of the whole text, not of the piece. With 4
        // characters already delivered, a piece of 3 may hold positions 4 to 7, its end included.
        const qsizetype start = text.size();
        text += piece.text;
        for (const DocumentChapter& chapter : piece.chapters) {
            // The range is tested first, which keeps the index into text below within bounds.
            if (chapter.position < start || chapter.position > text.size())
                broken = QStringLiteral("chapter \"%1\" at %2 is outside its piece [%3, %4]")
                             .arg(chapter.title)
                             .arg(chapter.position)
                             .arg(start)
                             .arg(text.size());
            else if (chapter.position < lastChapter)
                broken = QStringLiteral("chapter \"%1\" at %2 comes before the one at %3")
                             .arg(chapter.title)
                             .arg(chapter.position)
                             .arg(lastChapter);
            else if (chapter.position > 0 && text[chapter.position - 1] != u'\n')
                broken = QStringLiteral("chapter \"%1\" at %2 is not at a line's start")
                             .arg(chapter.title)
                             .arg(chapter.position);
            // Kept outside the callback, so the order holds across pieces too; two chapters at one
            // position pass.
            lastChapter = chapter.position;
        }
    };
    DocumentReadResult result;
    try {
        result = PdfReader::read(request);
    } catch (const EFOpenError& error) {
        // Refusing the input is allowed if a message says why. A chapter fault found before the
        // refusal still counts, but the text is not judged.
        if (error.Message.isEmpty()) return QStringLiteral("an error without a message");
        return broken;
    } catch (const std::exception& error) {
        return QStringLiteral("an exception escaped: %1").arg(QString::fromUtf8(error.what()));
    }
    if (!broken.isEmpty()) return broken;
    if (result.outcome == DocumentReadOutcome::PasswordNeeded && !text.isEmpty())
        return QStringLiteral("text delivered from a locked document");
    // "A\n\nB" passes and "A\n\n\nB" fails; a text with nothing in it passes.
    if (text.startsWith(u'\n') || text.endsWith(u'\n') || text.contains(QStringLiteral("\n\n\n")))
        return QStringLiteral("paragraphs are not one a line with a blank line between");
    return {};
}

}  // namespace FuzzChecks
