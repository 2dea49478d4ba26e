#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>
#include <memory>

#include "speech/SpeechInterfaces.h"

class LanguageIdentifier;

/// Picks the voice for each paragraph when the language is detected: the voice of the
/// paragraph's language, with the chosen voice's variant. The chosen voice speaks what is too
/// short or unsure to tell, what is in its own language, and what no voice speaks. Used by
/// the engine thread only.
class ParagraphVoices {
public:
    explicit ParagraphVoices(const QList<VoiceDescription>& installed);
    ~ParagraphVoices();

    /// A voice id ("<voice>[+<variant>]") for the paragraph.
    QString voiceFor(QStringView paragraph, const QString& chosenId) const;

private:
    std::unique_ptr<LanguageIdentifier> identifier;
    QHash<QString, QString> voiceByLanguage;  // primary language → voice
    QHash<QString, QString> languageOfVoice;  // voice → its language tag
};
