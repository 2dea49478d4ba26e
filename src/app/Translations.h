#pragma once

#include <QString>
#include <QStringList>

class QCoreApplication;

/// What installTranslations put in place.
struct InstalledTranslations {
    /// The language of the program's translation ("de"); empty when the program speaks English.
    QString language;
    /// True when Qt's own texts (standard buttons, file dialogs) are translated too.
    bool qtTexts = false;
};

/// Installs the program's translation, and Qt's own for its standard texts, for the first of
/// preferredTags (language tags, most preferred first: "de-at", "pt-br") that the program is
/// translated into or that is English, the language it is written in; a regional tag takes the
/// translation of its language ("de-at" → "de"). English installs nothing. Call before any
/// window is built: windows take their texts when they are made. The translators belong to the
/// application and go with it.
InstalledTranslations installTranslations(QCoreApplication& application,
                                          const QStringList& preferredTags);
