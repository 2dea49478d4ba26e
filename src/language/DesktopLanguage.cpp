#include "language/DesktopLanguage.h"

#include "language/LanguageTag.h"

namespace DesktopLanguage {

namespace {

// The locale gettext looks up messages in, as setlocale(LC_MESSAGES, "") takes it from the
// environment.
QString messagesLocale(const QProcessEnvironment& environment) {
    for (const auto* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString value = environment.value(QLatin1String(name));
        if (!value.isEmpty()) return value;
    }
    return {};
}

// The C locale by either of its names. An unset locale is the C locale too.
bool isCLocale(const QString& locale) {
    return locale.isEmpty() || locale == u"C" || locale == u"POSIX";
}

}  // namespace

QStringList preferredTags(const QProcessEnvironment& environment) {
    QStringList tags;
    const auto add = [&tags](const QString& tag) {
        if (!tag.isEmpty() && !tags.contains(tag)) tags.append(tag);
    };
    const QString locale = messagesLocale(environment);
    // The gettext manual: "The variable LANGUAGE is ignored if the locale is set to 'C'" (a
    // program's output in the C locale is fixed by POSIX). glibc compares the whole name, so
    // "C.UTF-8" is not "C" and LANGUAGE is honoured there; we read it the same way, so the voice
    // speaks the language the desktop's programs show.
    if (!isCLocale(locale)) {
        const QStringList entries =
            environment.value(QStringLiteral("LANGUAGE")).split(u':', Qt::SkipEmptyParts);
        for (const QString& entry : entries) {
            // gettext stops at a C entry and shows the untranslated, English, messages.
            if (isCLocale(entry)) {
                add(QStringLiteral("en"));
                return tags;
            }
            add(LanguageTag::normalised(entry));
        }
    }
    // gettext itself would fall back to English here; the locale is a further, weaker, wish.
    add(LanguageTag::normalised(locale));
    if (tags.isEmpty()) tags.append(QStringLiteral("en"));
    return tags;
}

namespace {

qsizetype partCount(const QString& tag) {
    return tag.count(u'-') + 1;
}

QString find(const QStringList& voices, const QString& tag) {
    for (const QString& voice : voices) {
        if (voice.compare(tag, Qt::CaseInsensitive) == 0) return voice;
    }
    return {};
}

// The voice espeak-ng itself speaks for a language it lists only by region: its English voice
// file ("en") is listed as British English, "en-gb"; French is "fr-fr", French of France.
QString mainRegionalVoice(const QString& language) {
    return language == u"en" ? QStringLiteral("en-gb") : language + u'-' + language;
}

// The best voice for one tag, or empty when no voice speaks its language.
QString voiceFor(const QString& preferred, const QStringList& voices) {
    QString tag = preferred.toLower();
    while (true) {
        if (QString voice = find(voices, tag); !voice.isEmpty()) return voice;
        const qsizetype dash = tag.lastIndexOf(u'-');
        if (dash < 0) break;
        tag.truncate(dash);
    }
    // Only other regions of the language are left ("en" wanted; "en-gb" and "en-us" at hand).
    // espeak-ng's main one first, as it is what espeak-ng speaks for the bare language; else the
    // shortest tag, a region before a dialect of it ("en-us" before "en-gb-scotland"), and of
    // equal ones the first listed.
    if (QString voice = find(voices, mainRegionalVoice(tag)); !voice.isEmpty()) return voice;
    QString best;
    for (const QString& voice : voices) {
        if (LanguageTag::primaryLanguage(voice.toLower()) != tag) continue;
        if (best.isEmpty() || partCount(voice) < partCount(best)) best = voice;
    }
    return best;
}

}  // namespace

QString bestVoice(const QStringList& preferredTags, const QStringList& availableVoiceTags) {
    if (availableVoiceTags.isEmpty()) return {};
    for (const QString& tag : preferredTags) {
        if (QString voice = voiceFor(tag, availableVoiceTags); !voice.isEmpty()) return voice;
    }
    if (QString voice = voiceFor(QStringLiteral("en"), availableVoiceTags); !voice.isEmpty())
        return voice;
    return availableVoiceTags.first();
}

}  // namespace DesktopLanguage
