#pragma once

#include "documents/Document.h"

/// EPUB 2 and 3: the spine's documents in order, chapters from nav.xhtml or toc.ncx.
namespace EpubReader {
DocumentReadResult read(const DocumentReadRequest& request);
}
