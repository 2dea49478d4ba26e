#pragma once

#include <QString>

#include "platform/Errors.h"

/// The messages of documents that cannot be read. Each names the file as the user chose it;
/// any thread may make them (QCoreApplication::translate is thread-safe).
namespace DocumentErrors {

/// Most a zip document (EPUB, DOCX, ODT) may unpack to, all its parts together.
constexpr qint64 maxUnpackedBytes = qint64(512) << 20;

/// "Cannot open file "<path>". The document is damaged: <detail>"
EFOpenError damaged(const QString& path, const QString& detail);
/// ""<name>" is protected against copying and cannot be read."
EFOpenError copyProtected(const QString& path);
/// ""<name>" has no text to read (it is made of images)."
EFOpenError onlyImages(const QString& path);
/// ""<name>" unpacks to more than 512 MB, more than a document holds; it was not opened."
EFOpenError tooLargeUnpacked(const QString& path);

}  // namespace DocumentErrors
