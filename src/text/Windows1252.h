#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Windows-1252, the encoding most older Western text files were made in. Every byte decodes to a
// character (the five bytes the code page leaves open become the control characters of the same
// value, as Windows itself does), so decoding never loses a byte and encoding gives it back.
namespace Windows1252 {

/// Decodes every byte; never fails.
QString decode(QByteArrayView bytes);

/// Appends text in Windows-1252 to out; a character the code page cannot hold becomes '?'.
/// With crLfLineBreaks, each '\n' is written as CR LF.
void appendEncoded(QByteArray& out, QStringView text, bool crLfLineBreaks = false);

}  // namespace Windows1252
