#pragma once

#include <QString>
#include <QStringEncoder>
#include <QStringView>

// Line breaks between a document's text, where '\n' separates lines, and its file, where
// they may be CR LF, LF or CR on reading and are CR LF on writing.
namespace LineBreaks {

/// Turns every CR LF and every lone CR into '\n', in place and in one pass.
void normaliseToLf(QString& text);

/// The length text takes once every '\n' is written as CR LF.
qsizetype lengthWithCrLf(QStringView text);

/// The text with every line separator (by default '\n') written as CR LF.
QString withCrLf(QStringView text, char16_t separator = u'\n', char16_t otherSeparator = u'\n');

/// Turns every LF byte from position from on into CR LF, in place. For bytes of an
/// ASCII-compatible encoding, where the byte 0x0A is never part of another character.
void expandLfToCrLf(QByteArray& bytes, qsizetype from = 0);

/// Encodes text with every '\n' written as CR LF into out, which must have room for
/// encoder.requiredSpace(lengthWithCrLf(text)); returns the end of what was written.
char* appendWithCrLf(QStringEncoder& encoder, char* out, QStringView text);

/// Calls appendLine for each line of text and appendBreak between two lines.
template <typename AppendLine, typename AppendBreak>
void forEachLine(QStringView text, AppendLine appendLine, AppendBreak appendBreak) {
    qsizetype start = 0;
    for (;;) {
        const qsizetype end = text.indexOf(u'\n', start);
        if (end < 0) break;
        appendLine(text.sliced(start, end - start));
        appendBreak();
        start = end + 1;
    }
    appendLine(text.sliced(start));
}

}  // namespace LineBreaks
