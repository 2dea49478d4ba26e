/*
 * Maps category names to phrase files in a folder and checks, lists, creates, renames and deletes
 * them. Whether a file is already there is decided by the system call that acts on it, not by a
 * look beforehand, so nothing can slip in between. The functions that change files take names as
 * given: problemWith has to accept a new name first.
 */
#include "text/PhraseCategories.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <algorithm>
#include <cerrno>

#include "platform/Errors.h"
#include "text/FileAccess.h"
#include "text/PhraseStore.h"

namespace {

/// The context of this file's messages in the translations, as lupdate reads it too.
struct CategoryMessages {
    Q_DECLARE_TR_FUNCTIONS(PhraseCategories)
};

const QString kSuffix = QStringLiteral(".pctalk");
// The longest file name Linux file systems take, in bytes.
constexpr qsizetype kMaxFileNameBytes = 255;

// The error number comes in as an argument, so it is read before translating or formatting can
// change errno. Both values go into the sentence in one arg call, so a "%2" within the path stays
// as it is.
[[noreturn]] void fail(const char* sentence, const QString& path, int errorNumber) {
    throw EInOutError(QCoreApplication::translate("TextFiles", sentence)
                          .arg(path, FileAccess::reasonFor(errorNumber)));
}

QString pathOf(const QString& folder, const QString& name) {
    return QDir(folder).absoluteFilePath(PhraseCategories::fileName(name));
}

}  // namespace

QString PhraseCategories::defaultName() {
    return QStringLiteral("Own Strings");
}

QString PhraseCategories::fileName(const QString& name) {
    return name + kSuffix;
}

// With no existing names the clash check has nothing to compare, which leaves the rules about the
// name alone.
bool PhraseCategories::isSafeName(const QString& name) {
    return problemWith(name, {}).isEmpty();
}

QString PhraseCategories::problemWith(const QString& name, const QStringList& existing,
                                      const QString& except) {
    if (name.trimmed().isEmpty()) return CategoryMessages::tr("A category needs a name.");
    if (name.contains(u'/')) return CategoryMessages::tr("A category's name cannot hold \"/\".");
    // NUL ends a file name; line breaks and other control characters would make the list
    // of categories unreadable.
    if (std::any_of(name.cbegin(), name.cend(),
                    [](QChar c) { return c.category() == QChar::Other_Control; }))
        return CategoryMessages::tr(
            "A category's name cannot hold line breaks or control characters.");
    // list does not ask for hidden files, so a category with such a name would never show up in
    // it.
    if (name.startsWith(u'.'))
        return CategoryMessages::tr("A category's name cannot begin with \".\".");
    // Counted in UTF-8 bytes, not characters, and with the suffix: its 7 bytes leave 248 for the
    // name, so 124 two-byte letters fit and 125 do not.
    if (fileName(name).toUtf8().size() > kMaxFileNameBytes)
        return CategoryMessages::tr("The name \"%1\" is too long for a file name.").arg(name);
    const QString folded = name.toCaseFolded();
    for (const QString& other : existing) {
        // Compared exactly, unlike the clash below: "Family" can become "FAMILY" when except is
        // "Family", while a new "family" is refused.
        if (other == except) continue;
        if (other.toCaseFolded() == folded)
            return CategoryMessages::tr("There is already a category named \"%1\".").arg(other);
    }
    return {};
}

QStringList PhraseCategories::list(const QString& folder) {
    QStringList names;
    // Case-sensitive, so "x.PCTALK" (which fileName could not give back) is no category.
    const QStringList files =
        QDir(folder).entryList({QLatin1String("*") + kSuffix}, QDir::Files | QDir::CaseSensitive);
    for (const QString& file : files) {
        const QString name = file.chopped(kSuffix.size());
        // The default is skipped here and put in front after sorting, so it appears once and
        // first, whether its file exists or not.
        if (name != defaultName() && isSafeName(name)) names << name;
    }
    PhraseStore::sortPhrases(names);
    names.prepend(defaultName());
    return names;
}

void PhraseCategories::create(const QString& folder, const QString& name) {
    const QString path = pathOf(folder, name);
    // O_EXCL makes the check and the creation one step: an existing file, or even a dangling link,
    // gives EEXIST. The umask narrows the 0666.
    const int descriptor =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor < 0)
        fail(QT_TRANSLATE_NOOP("TextFiles", "Cannot create file \"%1\". %2"), path, errno);
    ::close(descriptor);
}

void PhraseCategories::rename(const QString& folder, const QString& from, const QString& to) {
    const QString fromPath = pathOf(folder, from);
    const QString toPath = pathOf(folder, to);
    const QByteArray source = QFile::encodeName(fromPath);
    const QByteArray target = QFile::encodeName(toPath);
    // Never over another file: a rename that cannot promise that (a file system without
    // RENAME_NOREPLACE) links the new name first, which fails when it exists.
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) ==
        0)
        return;
    // Only these two say that the flag or the call is not supported. Others, such as EEXIST when
    // the new name is taken, go straight to the message.
    if (errno == EINVAL || errno == ENOSYS) {
        if (::link(source.constData(), target.constData()) == 0) {
            ::unlink(source.constData());
            return;
        }
    }
    // Holds the error of link if that was tried, otherwise that of renameat2, kept before the
    // calls below can overwrite errno.
    const int reason = errno;
    throw EInOutError(
        QCoreApplication::translate("TextFiles", "Cannot rename file \"%1\" to \"%2\". %3")
            .arg(fromPath, toPath, FileAccess::reasonFor(reason)));
}

void PhraseCategories::remove(const QString& folder, const QString& name) {
    const QString path = pathOf(folder, name);
    // A file that is already gone counts as a failure too, and is reported with the system's
    // reason.
    if (::unlink(QFile::encodeName(path).constData()) != 0)
        fail(QT_TRANSLATE_NOOP("TextFiles", "Cannot delete file \"%1\". %2"), path, errno);
}
