#pragma once

#include <QByteArrayView>
#include <QString>

#include "documents/Document.h"

/// Opens the documents people have: plain text, PDF, EPUB, DOCX, ODT, HTML and Markdown, as
/// plain text with their chapters. Keeps no state, so any thread may use it; the window reads
/// off its own thread.
namespace DocumentReader {

/// The format of a file by its first bytes (at least 4 KiB of them where the file has that
/// many). The name's extension only tells apart what content alone does not: HTML,
/// Markdown and plain text, and the zip formats whose first entry is not their mimetype.
DocumentFormat formatOf(QByteArrayView head, const QString& fileName);

/// Reads a document, delivering its text in pieces (see DocumentPiece). Throws EFOpenError
/// with a message for the user when it cannot be read: "Cannot open file "<path>". <reason>"
/// for a file that cannot be opened, and the messages of DocumentErrors for a damaged,
/// copy-protected, image-only or oversized document. Nothing is delivered before such an
/// error is known where the format allows (a damaged zip is refused before its first part).
DocumentReadResult read(const DocumentReadRequest& request);

}  // namespace DocumentReader
