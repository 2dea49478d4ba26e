#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <functional>

// File access shared by the phrase store and the text codec. Each function returns the system's
// reason for a failure (with the step that failed, for a replacement), or nothing when it
// succeeded; the callers put the reason into their own message. Nothing here keeps state, so
// any thread may call it.
namespace FileAccess {

/// Reads a whole file into bytes. memoryPerByte is how much memory the caller needs for each
/// byte of the file (the bytes plus their text): a file the free memory cannot hold is refused
/// with a reason instead of driving the machine out of memory.
QString readAll(const QString& path, QByteArray& bytes, int memoryPerByte);

/// The file that writing to path really changes: a link is followed to its final target, so
/// a link stays a link.
QString writeTarget(const QString& path);

/// Fills its buffer with the next piece of a content; returns false after the last.
using Pieces = std::function<bool(QByteArray&)>;

/// Why replacing a file failed.
struct Failure {
    /// None: it worked. Open: the file could not be opened, or its replacement made; nothing
    /// was changed. Write: writing the new content failed; the old content was kept.
    enum class Step { None, Open, Write };
    Step step = Step::None;
    /// The system's reason. When the old content could not be put back after a failed write,
    /// it also names the copy that holds it.
    QString reason;
    explicit operator bool() const { return step != Step::None; }
};

/// Replaces the file's content with bytes. As a rule in one step: a new file is written in the
/// same folder with the old one's permissions, owner and group and renamed over it, so a
/// failure leaves the old file whole. A file that may not be written (read-only, immutable) is
/// refused, not replaced. An existing file is instead overwritten in place, keeping its inode,
/// when its folder may not be written (no new file can be made there, but the file may be
/// written), when it has other hard links (a rename would split them from it), or when the new
/// file cannot be given its owner. In place, the new content's space is reserved first, so a
/// disk too full is refused before anything changes; then a synced copy of the old content is
/// made beside the file (in the user's cache when the folder may not be written or has no
/// room) and kept until the new content is synced. A write that fails puts the old content
/// back; if even that fails, the reason names the copy. A crash while writing in place leaves
/// the file part-written and the copy beside it.
Failure replaceAtomically(const QString& path, QByteArrayView bytes);

/// The same with the content made piece by piece, so a large document is never held twice.
/// Each call of makePieces starts the content from its beginning: a file written in place is
/// measured first, so its space is reserved before any of it changes.
Failure replaceAtomically(const QString& path, const std::function<Pieces()>& makePieces);

/// Writes all of bytes to an open file descriptor; a short write is retried.
QString writeAll(int descriptor, QByteArrayView bytes);

/// The system's text for an errno value ("Is a directory").
QString reasonFor(int errorNumber);

}  // namespace FileAccess
