/*
 * Loads the whole file, has QTextDocument parse it as HTML or Markdown, then walks the blocks in
 * order into a PlainTextBuilder. The text goes out as one piece at the end, so a read stopped
 * during parsing delivers nothing. Only HTML sets a title.
 */
#include "documents/MarkupReader.h"

#include <QCoreApplication>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextDocument>

#include "documents/DocumentErrors.h"
#include "documents/PlainTextBuilder.h"
#include "text/FileAccess.h"

namespace MarkupReader {

DocumentReadResult read(const DocumentReadRequest& request, DocumentFormat format) {
    QByteArray bytes;
    // The bytes, their text, and the laid-out document: about ten times the file.
    if (const QString reason = FileAccess::readAll(request.path, bytes, 10); !reason.isEmpty())
        throw EFOpenError(QCoreApplication::translate("TextFiles", "Cannot open file \"%1\". %2")
                              .arg(request.path, reason));
    DocumentReadResult result;
    result.format = format;
    QTextDocument document;
    if (format == DocumentFormat::Html) {
        // The page's own <meta charset>, or its byte-order mark; UTF-8 when it names none.
        QStringDecoder decoder = QStringDecoder::decoderForHtml(bytes);
        // The decoder is invalid when the page names an encoding Qt does not support.
        if (!decoder.isValid()) decoder = QStringDecoder(QStringDecoder::Utf8);
        document.setHtml(decoder.decode(bytes));
        result.title = document.metaInformation(QTextDocument::DocumentTitle).simplified();
    } else {
        document.setMarkdown(TextFileCodec::decode(bytes).text);
    }
    bytes.clear();
    // The parsing above cannot be interrupted, so a stop is noticed here, before the blocks are
    // copied.
    if (request.stop.stop_requested()) {
        result.outcome = DocumentReadOutcome::Cancelled;
        return result;
    }

    PlainTextBuilder text;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // 0 for a block that is not a heading.
        const int heading = block.blockFormat().headingLevel();
        if (heading > 0)
            text.addHeading(block.text(), heading);
        else
            text.addParagraph(block.text());
    }
    request.deliver(text.take());
    return result;
}

}  // namespace MarkupReader
