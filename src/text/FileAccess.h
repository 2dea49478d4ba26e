#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <functional>

// File access shared by the phrase store and the text codec. Each function returns the system's
// reason for a failure, or an empty string when it succeeded; the callers put the reason into
// their own message. Nothing here keeps state, so any thread may call it.
namespace FileAccess {

/// Reads a whole file into bytes. memoryPerByte is how much memory the caller needs for each
/// byte of the file (the bytes plus their text): a file the free memory cannot hold is refused
/// with a reason instead of driving the machine out of memory.
QString readAll(const QString& path, QByteArray& bytes, int memoryPerByte);

/// The file that writing to path really changes: a link is followed to its final target, so
/// a link stays a link.
QString writeTarget(const QString& path);

/// Replaces the file's content with bytes in one step: a new file is written in the same folder
/// with the old one's permissions, owner and group and renamed over it, so a failure leaves the
/// old file whole. A file that may not be written (read-only, immutable) is refused, not
/// replaced. An existing file is instead overwritten in place, keeping its inode, when its
/// folder may not be written (no new file can be made there, but the file may be written),
/// when it has other hard links (a rename would split them from it), or when the new file
/// cannot be given its owner; in place, a failure part-way can leave it part-written.
QString replaceAtomically(const QString& path, QByteArrayView bytes);

/// The same with the content made piece by piece: nextPiece fills its buffer with the next
/// piece and returns false after the last. A large document is then never held twice.
QString replaceAtomically(const QString& path, const std::function<bool(QByteArray&)>& nextPiece);

/// Writes all of bytes to an open file descriptor; a short write is retried.
QString writeAll(int descriptor, QByteArrayView bytes);

/// The system's text for an errno value ("Is a directory").
QString reasonFor(int errorNumber);

}  // namespace FileAccess
