#pragma once

#include "documents/Document.h"

/// DOCX and ODT: paragraphs, headings (as chapters) and lists; footnotes at the end.
namespace OfficeReader {
DocumentReadResult read(const DocumentReadRequest& request, DocumentFormat format);
}
