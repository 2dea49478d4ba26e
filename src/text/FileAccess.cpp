#include "text/FileAccess.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <cerrno>
#include <limits>
#include <new>
#include <system_error>

namespace {

// Memory the process may still take: what the kernel reports as available plus free swap,
// and no more than the address-space limit. Unknown counts as unlimited.
qint64 availableMemory() {
    qint64 available = std::numeric_limits<qint64>::max();
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    if (meminfo.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qint64 memAvailable = -1;
        qint64 swapFree = 0;
        for (const QByteArray& line : meminfo.readAll().split('\n')) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            if (fields.size() < 2) continue;
            if (fields[0] == "MemAvailable:") memAvailable = fields[1].toLongLong() * 1024;
            if (fields[0] == "SwapFree:") swapFree = fields[1].toLongLong() * 1024;
        }
        if (memAvailable >= 0) available = memAvailable + swapFree;
    }
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        available = std::min<qint64>(available, qint64(limit.rlim_cur));
    return available;
}

QString tooLargeReason(qint64 fileSize, int memoryPerByte, qint64 available) {
    const QLocale locale;
    return QCoreApplication::translate(
               "TextFiles",
               "The file is too large for the free memory: it holds %1, opening it takes about "
               "%2, and %3 are free")
        .arg(locale.formattedDataSize(fileSize), locale.formattedDataSize(fileSize * memoryPerByte),
             locale.formattedDataSize(available));
}

QString notEnoughMemoryReason() {
    return QCoreApplication::translate("TextFiles", "There is not enough memory to hold the file");
}

// Overwrites the existing file target with the pieces, in place: the same inode, so its links,
// owner and permissions stay. Not atomic: a failure part-way leaves it part-written.
QString writeInPlace(const QString& target, const std::function<bool(QByteArray&)>& nextPiece) {
    const int descriptor = ::open(QFile::encodeName(target).constData(), O_WRONLY | O_CLOEXEC);
    if (descriptor < 0) return FileAccess::reasonFor(errno);
    const auto finish = [&](QString reason) {
        if (::close(descriptor) != 0 && reason.isEmpty()) reason = FileAccess::reasonFor(errno);
        return reason;
    };
    // Not truncated first: a shorter content is cut to its length at the end.
    off_t length = 0;
    try {
        QByteArray piece;
        while (nextPiece(piece)) {
            const QString reason = FileAccess::writeAll(descriptor, piece);
            if (!reason.isEmpty()) return finish(reason);
            length += piece.size();
        }
    } catch (...) {
        ::close(descriptor);
        throw;
    }
    if (::ftruncate(descriptor, length) != 0 || ::fsync(descriptor) != 0)
        return finish(FileAccess::reasonFor(errno));
    return finish({});
}

}  // namespace

namespace FileAccess {

QString reasonFor(int errorNumber) {
    return QString::fromStdString(std::generic_category().message(errorNumber));
}

QString writeAll(int descriptor, QByteArrayView bytes) {
    const char* data = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(descriptor, data, size_t(left));
        if (written < 0) {
            if (errno == EINTR) continue;
            return reasonFor(errno);
        }
        data += written;
        left -= written;
    }
    return {};
}

QString readAll(const QString& path, QByteArray& bytes, int memoryPerByte) {
    bytes.clear();
    if (QFileInfo(path).isDir()) return reasonFor(EISDIR);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return file.errorString();

    const qint64 available = availableMemory();
    const qint64 limit = available / memoryPerByte;
    const qint64 size = file.isSequential() ? 0 : file.size();
    if (size > limit) return tooLargeReason(size, memoryPerByte, available);

    try {
        // One allocation for the size the file has now, then small reads for whatever it
        // grew by or, for a pipe, all there is.
        bytes.resize(size);
        qint64 got = 0;
        while (got < size) {
            const qint64 n = file.read(bytes.data() + got, size - got);
            if (n < 0) return file.errorString();
            if (n == 0) break;
            got += n;
        }
        bytes.resize(got);
        char buffer[64 * 1024];
        for (;;) {
            const qint64 n = file.read(buffer, sizeof buffer);
            if (n < 0) return file.errorString();
            if (n == 0) break;
            if (bytes.size() + n > limit) {
                const qint64 seen = bytes.size() + n;
                bytes.clear();
                return tooLargeReason(seen, memoryPerByte, available);
            }
            bytes.append(buffer, n);
        }
    } catch (const std::bad_alloc&) {
        bytes = QByteArray();
        return notEnoughMemoryReason();
    }
    return {};
}

QString writeTarget(const QString& path) {
    QFileInfo info(path);
    if (!info.isSymLink()) return info.absoluteFilePath();
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty()) return canonical;
    // A dangling link: writing creates its target.
    QString target = info.absoluteFilePath();
    for (int depth = 0; depth < 40 && QFileInfo(target).isSymLink(); ++depth)
        target = QFileInfo(target).symLinkTarget();
    return target;
}

QString replaceAtomically(const QString& path, QByteArrayView bytes) {
    bool given = false;
    return replaceAtomically(path, [&](QByteArray& piece) {
        if (given) return false;
        piece = QByteArray::fromRawData(bytes.data(), bytes.size());
        given = true;
        return true;
    });
}

QString replaceAtomically(const QString& path, const std::function<bool(QByteArray&)>& nextPiece) {
    const QString target = writeTarget(path);
    const QFileInfo info(target);
    if (info.isDir()) return reasonFor(EISDIR);
    struct stat existing {};
    const bool exists =
        info.exists() && ::stat(QFile::encodeName(target).constData(), &existing) == 0;
    if (exists) {
        // Renaming over a file needs only the folder's permission; ask the file itself first,
        // so a read-only or immutable file is refused as writing into it would be.
        QFile probe(target);
        if (!probe.open(QIODevice::Append | QIODevice::ExistingOnly)) return probe.errorString();
        // An existing regular file is written in place, not replaced, when replacing it would
        // fail or change what it is:
        // - its folder may not be written (faccessat() also sees an immutable folder, which root
        //   may not write either): no new file can be made beside it, but it may be written.
        //   QSaveFile's direct-write fallback does this only on EACCES, never on EPERM (an
        //   immutable folder) nor for root, so the choice is made here;
        // - it has other hard links: a rename would leave them on the old content. As editors
        //   do (vim's backupcopy=auto), staying one file is put before the atomic step, which
        //   only a failure part-way (a full disk) would need.
        // Everywhere else the replacement stays atomic.
        if (S_ISREG(existing.st_mode) &&
            (::faccessat(AT_FDCWD, QFile::encodeName(info.absolutePath()).constData(), W_OK,
                         AT_EACCESS) != 0 ||
             existing.st_nlink > 1))
            return writeInPlace(target, nextPiece);
    }

    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return file.errorString();
    if (exists) {
        // The replacement keeps the old file's owner and group (a file root saves for a user
        // stays the user's). Where that is not allowed, the file is written in place instead.
        struct stat fresh {};
        if (::fstat(file.handle(), &fresh) == 0 &&
            (fresh.st_uid != existing.st_uid || fresh.st_gid != existing.st_gid) &&
            ::fchown(file.handle(), existing.st_uid, existing.st_gid) != 0 &&
            S_ISREG(existing.st_mode)) {
            file.cancelWriting();
            return writeInPlace(target, nextPiece);
        }
        file.setPermissions(info.permissions());  // after the owner: chown clears set-user-ID
    }
    // Written past Qt, which reports a full disk only as "Unknown error".
    try {
        QByteArray piece;
        while (nextPiece(piece)) {
            const QString reason = writeAll(file.handle(), piece);
            if (!reason.isEmpty()) {
                file.cancelWriting();
                return reason;
            }
        }
    } catch (...) {
        file.cancelWriting();  // the old file stays; the caller reports what went wrong
        throw;
    }
    if (!file.commit()) return file.errorString();
    return {};
}

}  // namespace FileAccess
