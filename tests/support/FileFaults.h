#pragma once

// Faults real files meet, made on real folders for a test and undone afterwards. Tests run as
// root, which file modes do not stop, so a refused write is made with the immutable attribute
// (refused even to root) and a full disk with a small tmpfs.
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>

namespace FileFaults {

/// The owner, group and other bits of QFile::Permissions (the "user" bits repeat the owner's).
constexpr QFile::Permissions kModeBits = QFile::Permissions::fromInt(0x7077);

inline bool run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

/// Makes a file or folder immutable while it lives: nobody may change it, root included.
class Immutable {
public:
    explicit Immutable(QString fileOrFolder) : path(std::move(fileOrFolder)) {
        made = run(QStringLiteral("chattr"), {QStringLiteral("+i"), path});
    }
    ~Immutable() {
        if (made) run(QStringLiteral("chattr"), {QStringLiteral("-i"), path});
    }
    Immutable(const Immutable&) = delete;
    Immutable& operator=(const Immutable&) = delete;
    bool ok() const { return made; }

private:
    QString path;
    bool made = false;
};

/// Mounts a tmpfs of the given size on a folder while it lives.
class SmallDisk {
public:
    SmallDisk(QString mountPoint, const QString& size) : folder(std::move(mountPoint)) {
        QDir().mkpath(folder);
        mounted = run(QStringLiteral("mount"),
                      {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                       QStringLiteral("size=") + size, QStringLiteral("tmpfs"), folder});
    }
    ~SmallDisk() {
        if (!mounted) return;
        // A test that stopped early may still stand in the folder; the disk would stay busy.
        if (QDir::currentPath().startsWith(folder)) QDir::setCurrent(folder + "/..");
        run(QStringLiteral("umount"), {folder});
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool ok() const { return mounted; }

private:
    QString folder;
    bool mounted = false;
};

inline QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

inline bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

/// The names in a folder, to see that no temporary file was left behind.
inline QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

}  // namespace FileFaults
