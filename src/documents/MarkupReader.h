#pragma once

#include "documents/Document.h"

/// HTML and Markdown, laid out by QTextDocument: no markup is left, and headings become
/// chapters.
namespace MarkupReader {
DocumentReadResult read(const DocumentReadRequest& request, DocumentFormat format);
}
