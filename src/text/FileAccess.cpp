#include "text/FileAccess.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QScopeGuard>
#include <QStandardPaths>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <limits>
#include <memory>
#include <new>
#include <system_error>
#include <vector>

#include "platform/Errors.h"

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

// Inside a catch block: what the error being handled says.
QString currentErrorText() {
    try {
        throw;
    } catch (const Exception& error) {
        return error.Message;
    } catch (const std::bad_alloc&) {
        return notEnoughMemoryReason();
    } catch (const std::exception& error) {
        return QString::fromLocal8Bit(error.what());
    } catch (...) {
        return QCoreApplication::translate("ErrorBoundary", "An unexpected error occurred");
    }
}

using FileAccess::Failure;
using FileAccess::Pieces;
using FileAccess::reasonFor;
using Step = FileAccess::Failure::Step;

// Copies the first size bytes of one open file to the start of another, past both files'
// offsets. The kernel copies (sharing the blocks where the file system can) where it may;
// elsewhere, and between file systems, through a buffer.
QString copyBytes(int from, int to, off_t size) {
    loff_t in = 0;
    loff_t out = 0;
    while (in < size) {
        const ssize_t copied = ::copy_file_range(from, &in, to, &out, size_t(size - in), 0);
        if (copied > 0) continue;
        if (copied == 0) return {};  // the file ended early: it shrank meanwhile
        if (errno == EINTR) continue;
        if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
            return reasonFor(errno);
        break;
    }
    // Never throws: this also puts old content back when memory has run out.
    constexpr size_t kLarge = 1 << 20;
    const std::unique_ptr<char[]> large(new (std::nothrow) char[kLarge]);
    char small[64 * 1024];
    char* const buffer = large ? large.get() : small;
    const size_t capacity = large ? kLarge : sizeof small;
    while (in < size) {
        const ssize_t got = ::pread(from, buffer, std::min<size_t>(capacity, size - in), in);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return reasonFor(errno);
        if (got == 0) return {};
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::pwrite(to, buffer + done, size_t(got - done), out);
            if (put < 0 && errno == EINTR) continue;
            if (put < 0) return reasonFor(errno);
            done += put;
            out += put;
        }
        in += got;
    }
    return {};
}

// Reserves the blocks a content of size bytes needs, without changing the file: neither its
// size nor a byte (posix_fallocate would grow it at once). Returns 0 or the error number.
int reserve(int descriptor, off_t size) {
    if (size <= 0) return 0;
    if (::fallocate(descriptor, FALLOC_FL_KEEP_SIZE, 0, size) == 0) return 0;
    if (errno != EOPNOTSUPP) return errno;
    // A file system that cannot reserve past the end without growing the file: this grows it
    // (with zeros where it must write, never over a byte), and a failure cuts it back.
    const int error = ::posix_fallocate(descriptor, 0, size);
    return error == EOPNOTSUPP ? 0 : error;  // nothing can be reserved here
}

// A copy of a file's old content, removed when it goes unless kept.
class OldCopy {
public:
    OldCopy() = default;
    OldCopy(const OldCopy&) = delete;
    OldCopy& operator=(const OldCopy&) = delete;
    ~OldCopy() {
        if (descriptor < 0) return;
        ::close(descriptor);
        if (!kept) ::unlink(QFile::encodeName(path).constData());
    }

    // Copies size bytes of the open file into a new file in folder, and syncs it, so it holds
    // the old content even if the machine stops while the file is being written.
    QString make(const QString& folder, const QString& name, int from, off_t size) {
        // Named after the file, so a copy left by a crash is found; the name kept short enough
        // for the suffixes.
        QByteArray pattern =
            QFile::encodeName(folder + u'/' + name.left(100) + QStringLiteral(".old-XXXXXX"));
        const int made = ::mkostemp(pattern.data(), O_CLOEXEC);  // 0600: the content stays private
        if (made < 0) return reasonFor(errno);
        descriptor = made;
        path = QFile::decodeName(pattern);
        QString reason = copyBytes(from, descriptor, size);
        if (reason.isEmpty() && ::fsync(descriptor) != 0) reason = reasonFor(errno);
        if (!reason.isEmpty()) discard();
        return reason;
    }
    void discard() { OldCopy().swap(*this); }
    void keep(bool keepIt = true) { kept = keepIt; }
    bool isKept() const { return kept; }
    int handle() const { return descriptor; }
    const QString& filePath() const { return path; }

private:
    void swap(OldCopy& other) noexcept {
        std::swap(descriptor, other.descriptor);
        std::swap(path, other.path);
        std::swap(kept, other.kept);
    }

    int descriptor = -1;
    QString path;
    bool kept = false;
};

// Keeps a copy of the file's first size bytes beside it, else in the user's cache: its folder
// may not be written, or have no room for a second copy when the new content still fits.
QString keepOldContent(const QString& target, bool folderWritable, int from, off_t size,
                       OldCopy& copy) {
    const QFileInfo info(target);
    QString reason;
    if (folderWritable) {
        reason = copy.make(info.absolutePath(), info.fileName(), from, size);
        if (reason.isEmpty()) return {};
    }
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (cache.isEmpty() || !QDir().mkpath(cache))
        return reason.isEmpty() ? reasonFor(ENOENT) : reason;
    const QString cacheReason = copy.make(cache, info.fileName(), from, size);
    // The folder's reason first: it is about the disk the file is on.
    return cacheReason.isEmpty() ? QString() : reason.isEmpty() ? cacheReason : reason;
}

// Writes the old content back over the new, from the copy.
QString putBack(int descriptor, int copy, off_t size) {
    QString reason = copyBytes(copy, descriptor, size);
    if (reason.isEmpty() && (::ftruncate(descriptor, size) != 0 || ::fsync(descriptor) != 0))
        reason = reasonFor(errno);
    return reason;
}

QString keptCopyReason(const QString& reason, const QString& notPutBack, const QString& copy) {
    return QCoreApplication::translate(
               "TextFiles", "%1. Its old content could not be put back: %2. It is kept in \"%3\"")
        .arg(reason, notPutBack, QDir::toNativeSeparators(copy));
}

qint64 measure(const std::function<Pieces()>& makePieces) {
    qint64 size = 0;
    const Pieces next = makePieces();
    QByteArray piece;
    while (next(piece)) size += piece.size();
    return size;
}

// Overwrites the existing file target with the content, in place: the same inode, so its
// links, owner and permissions stay. size is the content's, or -1 when it must be measured.
Failure writeInPlace(const QString& target, const std::function<Pieces()>& makePieces, qint64 size,
                     bool folderWritable) {
    // Read too: the old content is copied from it.
    const int descriptor = ::open(QFile::encodeName(target).constData(), O_RDWR | O_CLOEXEC);
    if (descriptor < 0) return {Step::Open, reasonFor(errno)};
    // Closed unchecked: success is judged by fsync, after which closing writes nothing.
    const auto closing = qScopeGuard([descriptor] { ::close(descriptor); });
    struct stat old {};
    if (::fstat(descriptor, &old) != 0) return {Step::Open, reasonFor(errno)};

    // Nothing changes until the new content's space is reserved and the old content copied.
    if (size < 0) size = measure(makePieces);
    // Gives back the blocks reserved past the end (a file system may keep them until the file
    // is cut), and the time the file was last changed, which cutting it sets.
    const auto unreserve = [&] {
        if (size <= old.st_size) return;
        ::ftruncate(descriptor, old.st_size);
        const timespec times[2] = {{0, UTIME_OMIT}, old.st_mtim};
        ::futimens(descriptor, times);
    };
    if (const int error = reserve(descriptor, off_t(size))) {
        unreserve();
        return {Step::Write, reasonFor(error)};
    }
    OldCopy copy;
    if (const QString reason =
            keepOldContent(target, folderWritable, descriptor, old.st_size, copy);
        !reason.isEmpty()) {
        unreserve();
        return {Step::Write, reason};
    }

    // Every failure from here puts the old content back; if it cannot, its copy stays. The copy
    // is marked kept before anything is tried, so even a failure in here cannot remove it.
    const auto undo = [&](const QString& reason) -> Failure {
        copy.keep();
        const QString notPutBack = putBack(descriptor, copy.handle(), old.st_size);
        if (notPutBack.isEmpty()) {
            copy.keep(false);
            return {Step::Write, reason};
        }
        return {Step::Write, keptCopyReason(reason, notPutBack, copy.filePath())};
    };
    off_t length = 0;
    try {
        const Pieces next = makePieces();
        QByteArray piece;
        while (next(piece)) {
            const QString reason = FileAccess::writeAll(descriptor, piece);
            if (!reason.isEmpty()) return undo(reason);
            length += piece.size();
        }
    } catch (...) {
        // Put back, the error goes on to the caller, which says what failed; else the copy
        // must be named.
        const Failure failure = undo(currentErrorText());
        if (!copy.isKept()) throw;
        return failure;
    }
    // A shorter content is cut to its length here; the blocks reserved past it are freed.
    if (::ftruncate(descriptor, length) != 0 || ::fsync(descriptor) != 0)
        return undo(reasonFor(errno));
    return {};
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

namespace {

Failure replace(const QString& path, const std::function<Pieces()>& makePieces, qint64 size) {
    const QString target = writeTarget(path);
    const QFileInfo info(target);
    if (info.isDir()) return {Step::Open, reasonFor(EISDIR)};
    struct stat existing {};
    const bool exists =
        info.exists() && ::stat(QFile::encodeName(target).constData(), &existing) == 0;
    if (exists) {
        // Renaming over a file needs only the folder's permission; ask the file itself first,
        // so a read-only or immutable file is refused as writing into it would be.
        QFile probe(target);
        if (!probe.open(QIODevice::Append | QIODevice::ExistingOnly))
            return {Step::Open, probe.errorString()};
        // An existing regular file is written in place, not replaced, when replacing it would
        // fail or change what it is:
        // - its folder may not be written (faccessat() also sees an immutable folder, which root
        //   may not write either): no new file can be made beside it, but it may be written.
        //   QSaveFile's direct-write fallback does this only on EACCES, never on EPERM (an
        //   immutable folder) nor for root, so the choice is made here;
        // - it has other hard links: a rename would leave them on the old content. As editors
        //   do (vim's backupcopy=auto), staying one file is put before the atomic step; a copy
        //   of the old content stands in for it while the file is written.
        // Everywhere else the replacement stays atomic.
        const bool folderWritable =
            ::faccessat(AT_FDCWD, QFile::encodeName(info.absolutePath()).constData(), W_OK,
                        AT_EACCESS) == 0;
        if (S_ISREG(existing.st_mode) && (!folderWritable || existing.st_nlink > 1))
            return writeInPlace(target, makePieces, size, folderWritable);
    }

    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return {Step::Open, file.errorString()};
    if (exists) {
        // The replacement keeps the old file's owner and group (a file root saves for a user
        // stays the user's). Where that is not allowed, the file is written in place instead.
        struct stat fresh {};
        if (::fstat(file.handle(), &fresh) == 0 &&
            (fresh.st_uid != existing.st_uid || fresh.st_gid != existing.st_gid) &&
            ::fchown(file.handle(), existing.st_uid, existing.st_gid) != 0 &&
            S_ISREG(existing.st_mode)) {
            file.cancelWriting();
            return writeInPlace(target, makePieces, size, true);
        }
        file.setPermissions(info.permissions());  // after the owner: chown clears set-user-ID
    }
    // Written past Qt, which reports a full disk only as "Unknown error".
    try {
        const Pieces next = makePieces();
        QByteArray piece;
        while (next(piece)) {
            const QString reason = writeAll(file.handle(), piece);
            if (!reason.isEmpty()) {
                file.cancelWriting();
                return {Step::Write, reason};
            }
        }
    } catch (...) {
        file.cancelWriting();  // the old file stays; the caller reports what went wrong
        throw;
    }
    if (!file.commit()) return {Step::Write, file.errorString()};
    return {};
}

}  // namespace

Failure replaceAtomically(const QString& path, QByteArrayView bytes) {
    return replace(
        path,
        [bytes] {
            return [bytes, given = false](QByteArray& piece) mutable {
                if (given) return false;
                piece = QByteArray::fromRawData(bytes.data(), bytes.size());
                given = true;
                return true;
            };
        },
        bytes.size());
}

Failure replaceAtomically(const QString& path, const std::function<Pieces()>& makePieces) {
    return replace(path, makePieces, -1);
}

}  // namespace FileAccess
