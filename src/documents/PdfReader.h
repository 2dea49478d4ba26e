#pragma once

#include "documents/Document.h"

/// PDF, with poppler: text in reading order, hyphenated line ends joined, page headers,
/// footers and numbers dropped, paragraphs rejoined across lines and pages. Delivers a piece
/// every few pages, so the first is there at once.
namespace PdfReader {
DocumentReadResult read(const DocumentReadRequest& request);
}
