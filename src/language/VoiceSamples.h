#pragma once

#include <QString>

namespace VoiceSamples {

/// A short sentence in the language of tag ("de", "pt-br", "en-gb-scotland"), to hear a voice
/// by; empty for a language without one. Looked up by the language alone, without region.
QString sentence(const QString& tag);

/// What a voice says to be heard before it is chosen: its language's name as the voice list
/// shows it, without the tag ("Deutsch" of "Deutsch (de)"), then the sentence, if any.
QString sampleText(const QString& tag, const QString& shownName);

}  // namespace VoiceSamples
