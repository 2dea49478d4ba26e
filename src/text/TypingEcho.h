#pragma once

#include <QString>
#include <QStringView>

/// What is spoken back while typing: nothing, each letter, each word or each sentence.
enum class EchoMode { Off, Letters, Words, Sentences };

/// Which letter, word or sentence a key finishes. Plain text logic, so a table tests it.
namespace TypingEcho {

/// The name a mode is remembered by ("off", "letters", "words", "sentences").
QString modeName(EchoMode mode);
/// The mode of a name; Off for a name that is none.
EchoMode modeNamed(const QString& name);
bool isModeName(const QString& name);

/// What to say when typed (the key's text; "\n" for Enter) is typed after before (the text
/// before the cursor): in Letters, the letter, digit or sign typed; in Words, the word before
/// the cursor once a blank or a punctuation mark ends it; in Sentences, the sentence before
/// the cursor once . ! ? or Enter ends it. Empty when nothing is finished.
QString finished(QStringView before, QStringView typed, EchoMode mode);

}  // namespace TypingEcho
