#include "documents/DocumentErrors.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {
QString nameOf(const QString& path) {
    return QFileInfo(path).fileName();
}
}  // namespace

namespace DocumentErrors {

EFOpenError damaged(const QString& path, const QString& detail) {
    return EFOpenError(QCoreApplication::translate(
                           "DocumentErrors", "Cannot open file \"%1\". The document is damaged: %2")
                           .arg(path, detail));
}

EFOpenError copyProtected(const QString& path) {
    return EFOpenError(
        QCoreApplication::translate("DocumentErrors",
                                    "\"%1\" is protected against copying and cannot be read.")
            .arg(nameOf(path)));
}

EFOpenError onlyImages(const QString& path) {
    return EFOpenError(QCoreApplication::translate(
                           "DocumentErrors", "\"%1\" has no text to read (it is made of images).")
                           .arg(nameOf(path)));
}

EFOpenError tooLargeUnpacked(const QString& path) {
    return EFOpenError(QCoreApplication::translate(
                           "DocumentErrors",
                           "\"%1\" unpacks to more than %2 MB, more than a document holds; it "
                           "was not opened.")
                           .arg(nameOf(path))
                           .arg(maxUnpackedBytes >> 20));
}

}  // namespace DocumentErrors
