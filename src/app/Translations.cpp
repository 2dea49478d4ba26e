#include "app/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "language/LanguageTag.h"

namespace {

// The program's translations are built into it, one per language: ":/i18n/parlevo_de.qm".
const QString kProgramDirectory = QStringLiteral(":/i18n");
const QString kProgramName = QStringLiteral("parlevo");
// Qt's own, from the Qt installation: "qtbase_de.qm".
const QString kQtName = QStringLiteral("qtbase");

// Loads name_<language>.qm from directory for the locale, and installs it. QTranslator tries the
// locale's languages and cuts each down ("de-AT", then "de") until a file is found.
QTranslator* install(QCoreApplication& application, const QLocale& locale, const QString& name,
                     const QString& directory) {
    auto* translator = new QTranslator(&application);
    if (!translator->load(locale, name, QStringLiteral("_"), directory)) {
        delete translator;
        return nullptr;
    }
    QCoreApplication::installTranslator(translator);
    return translator;
}

}  // namespace

InstalledTranslations installTranslations(QCoreApplication& application,
                                          const QStringList& preferredTags) {
    InstalledTranslations installed;
    for (const QString& tag : preferredTags) {
        // The program is written in English: an English wish before any other needs nothing.
        if (LanguageTag::primaryLanguage(tag) == u"en") return installed;
        const QLocale locale(tag);
        // An unknown tag gives the C locale, which has no translation.
        if (locale.language() == QLocale::C) continue;
        const QTranslator* program = install(application, locale, kProgramName, kProgramDirectory);
        if (!program) continue;
        installed.language = program->language();
        // Qt's texts in the same language as the program's, so one window does not mix two.
        installed.qtTexts = install(application, locale, kQtName,
                                    QLibraryInfo::path(QLibraryInfo::TranslationsPath)) != nullptr;
        return installed;
    }
    return installed;
}
