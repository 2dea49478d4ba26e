#pragma once

#include <QString>
#include <QStringList>

/// The user's phrase lists, called categories: each is a phrase file "<name>.pctalk" (see
/// PhraseStore) in one folder, and "Own Strings" is the first and the default. The functions
/// keep no state and know nothing of widgets: any thread may use them. File failures throw
/// EInOutError with one sentence naming the path and the system's reason.
namespace PhraseCategories {

QString defaultName();  // "Own Strings"
/// The category's file name: "Family" gives "Family.pctalk".
QString fileName(const QString& name);

/// Why name cannot be a category's name, in one sentence for the user, or empty when it can:
/// it must make a file name of its own (not empty, no '/', no control character, no leading
/// '.', not too long) and differ, also in case, from each of existing but except (a category
/// being renamed may change the case of its own name).
QString problemWith(const QString& name, const QStringList& existing, const QString& except = {});
/// Whether name makes a safe file name (the rules of problemWith without the clash).
bool isSafeName(const QString& name);

/// The categories in folder: the default first (also when its file is missing), then the
/// others as phrases are sorted. Hidden files and folders are not categories.
QStringList list(const QString& folder);
/// Makes the new category's empty file; one that exists already is not touched, but refused.
void create(const QString& folder, const QString& name);
/// Renames the category's file, never over another file.
void rename(const QString& folder, const QString& from, const QString& to);
/// Deletes the category's file.
void remove(const QString& folder, const QString& name);

}  // namespace PhraseCategories
