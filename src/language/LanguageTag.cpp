/*
 * Reduces locale names to lower-case ASCII tags by cutting, folding and then checking them, and
 * cuts a tag at its first dash, with no state kept.
 */
#include "language/LanguageTag.h"

namespace LanguageTag {

QString normalised(QStringView localeName) {
    // Drop the codeset and modifier: "pt_BR.UTF-8@euro" → "pt_BR".
    qsizetype end = localeName.size();
    for (const QChar stop : {u'.', u'@'}) {
        const qsizetype at = localeName.indexOf(stop);
        if (at >= 0 && at < end) end = at;
    }
    QString tag = localeName.left(end).toString().toLower();
    tag.replace(u'_', u'-');
    if (tag.isEmpty() || tag == u"c" || tag == u"posix") return {};
    for (const QChar c : tag) {
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'-') return {};
    }
    if (tag.startsWith(u'-') || tag.endsWith(u'-') || tag.contains(u"--")) return {};
    return tag;
}

QString primaryLanguage(QStringView tag) {
    const qsizetype dash = tag.indexOf(u'-');
    return (dash < 0 ? tag : tag.left(dash)).toString();
}

}  // namespace LanguageTag
