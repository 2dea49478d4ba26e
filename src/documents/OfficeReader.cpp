#include "documents/OfficeReader.h"

#include "documents/DocumentErrors.h"

namespace OfficeReader {

DocumentReadResult read(const DocumentReadRequest& request, DocumentFormat format) {
    (void)format;
    throw DocumentErrors::damaged(request.path, QStringLiteral("not read yet"));
}

}  // namespace OfficeReader
