#include "documents/PdfReader.h"

#include "documents/DocumentErrors.h"

namespace PdfReader {

DocumentReadResult read(const DocumentReadRequest& request) {
    throw DocumentErrors::damaged(request.path, QStringLiteral("not read yet"));
}

}  // namespace PdfReader
