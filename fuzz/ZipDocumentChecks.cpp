// The zip documents' promises for the fuzz harnesses epub_reader and office_reader and the
// corpus replay test.
#include <QFile>
#include <exception>

#include "FuzzChecks.h"
#include "documents/EpubReader.h"
#include "documents/OfficeReader.h"
#include "platform/Errors.h"

namespace {

// Runs one zip document reader on the input, saved as a file, and returns the first broken promise
// with the format's name in front. Pieces are checked as they arrive, and their joined text after
// the reader has returned or refused the file with an EFOpenError.
QString checkZipDocument(QByteArrayView input, const QString& folder, DocumentFormat format) {
    const QString path = folder + QStringLiteral("/document");
    {
        // WriteOnly alone empties an existing file, so nothing of a longer earlier input is left
        // behind. The block closes the file before the reader opens it.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(input.data(), input.size()) != input.size())
            return QStringLiteral("cannot write the document for the test");
    }
    const QString what = format == DocumentFormat::Epub   ? QStringLiteral("EPUB: ")
                         : format == DocumentFormat::Docx ? QStringLiteral("DOCX: ")
                                                          : QStringLiteral("ODT: ");
    QString text, broken;
    qsizetype lastChapter = 0;
    DocumentReadRequest request;
    request.path = path;
    request.deliver = [&](DocumentPiece piece) {
        // An empty piece is itself a fault here. The test of broken keeps an earlier fault from
        // being overwritten.
        if (piece.text.isEmpty() && broken.isEmpty()) broken = QStringLiteral("an empty piece");
        for (const DocumentChapter& chapter : std::as_const(piece.chapters)) {
            // The piece is not yet part of text, so the size of text is where the piece starts:
            // after 10 characters, position 12 is index 2 of the piece. At index 0 the character
            // before the chapter is the last one of text, which is why the line-start test below
            // looks in two places.
            const qsizetype inPiece = chapter.position - text.size();
            if (!broken.isEmpty()) break;
            // The piece's end is excluded: with 5 characters, index 4 passes and 5 fails.
            if (inPiece < 0 || inPiece >= piece.text.size())
                broken = QStringLiteral("chapter \"%1\" at %2 is outside its piece [%3, %4)")
                             .arg(chapter.title)
                             .arg(chapter.position)
                             .arg(text.size())
                             .arg(text.size() + piece.text.size());
            else if (chapter.position < lastChapter)
                broken = QStringLiteral("chapter \"%1\" at %2 comes after one at %3")
                             .arg(chapter.title)
                             .arg(chapter.position)
                             .arg(lastChapter);
            else if (chapter.position > 0 &&
                     (inPiece == 0 ? !text.endsWith(u'\n') : piece.text[inPiece - 1] != u'\n'))
                broken = QStringLiteral("chapter \"%1\" at %2 is not at a line's start")
                             .arg(chapter.title)
                             .arg(chapter.position);
            else if (chapter.title.trimmed().isEmpty() || chapter.level < 1)
                broken = QStringLiteral("a chapter without a title or level at %1")
                             .arg(chapter.position);
            lastChapter = chapter.position;
        }
        // Appended only after the loop, as the subtraction above needs the size without this
        // piece.
        text += piece.text;
    };
    try {
        if (format == DocumentFormat::Epub)
            EpubReader::read(request);
        else
            OfficeReader::read(request, format);
    } catch (const EFOpenError& error) {
        // A refusal with a message does not return: the checks below still judge what was
        // delivered before it.
        if (error.Message.isEmpty()) return what + QStringLiteral("an error without a message");
    } catch (const std::exception& error) {
        return what + QStringLiteral("an exception escaped: ") + QString::fromUtf8(error.what());
    } catch (...) {
        return what + QStringLiteral("an exception of no known type escaped");
    }
    if (!broken.isEmpty()) return what + broken;
    // Paragraphs are single lines with a blank line between two.
    if (text.startsWith(u'\n') || text.endsWith(u'\n') || text.contains(QStringLiteral("\n\n\n")))
        return what + QStringLiteral("paragraphs are not separated by one blank line");
    return {};
}

}  // namespace

namespace FuzzChecks {

QString checkEpubReader(QByteArrayView input, const QString& folder) {
    return checkZipDocument(input, folder, DocumentFormat::Epub);
}

// Both runs use the same path, so the ODT run writes the input anew. It takes place only if the
// DOCX run found nothing, and its result is then the answer.
QString checkOfficeReader(QByteArrayView input, const QString& folder) {
    const QString docx = checkZipDocument(input, folder, DocumentFormat::Docx);
    return docx.isEmpty() ? checkZipDocument(input, folder, DocumentFormat::Odt) : docx;
}

}  // namespace FuzzChecks
