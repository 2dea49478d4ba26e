#include "documents/EpubReader.h"

#include "documents/DocumentErrors.h"

namespace EpubReader {

DocumentReadResult read(const DocumentReadRequest& request) {
    throw DocumentErrors::damaged(request.path, QStringLiteral("not read yet"));
}

}  // namespace EpubReader
