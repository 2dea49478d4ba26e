#include "documents/PlainTextBuilder.h"

namespace {
// Layout marks that are not text: an object's placeholder (an image), a soft hyphen, a zero
// width space, and the byte-order mark.
bool isLayoutMark(QChar c) {
    return c == QChar::ObjectReplacementCharacter || c == QChar::SoftHyphen || c == u'\u200b' ||
           c == QChar::ByteOrderMark;
}
}  // namespace

QString PlainTextBuilder::cleaned(QStringView paragraph) {
    QString text;
    text.reserve(paragraph.size());
    bool space = false;
    for (QChar c : paragraph) {
        if (isLayoutMark(c)) continue;
        // Any white space, a line or paragraph separator too, becomes one space; a no-break
        // space stays what it is.
        if (c.isSpace() && c != QChar::Nbsp) {
            space = !text.isEmpty();
            continue;
        }
        if (space) text += u' ';
        space = false;
        text += c;
    }
    return text;
}

void PlainTextBuilder::addParagraph(QStringView paragraph) {
    const QString text = cleaned(paragraph);
    if (text.isEmpty()) return;
    if (taken + piece.text.size() > 0) piece.text += u"\n\n";
    piece.text += text;
}

void PlainTextBuilder::addHeading(QStringView heading, int level) {
    const QString text = cleaned(heading);
    if (text.isEmpty()) return;
    if (taken + piece.text.size() > 0) piece.text += u"\n\n";
    piece.chapters.append({text, taken + piece.text.size(), level});
    piece.text += text;
}

DocumentPiece PlainTextBuilder::take() {
    DocumentPiece out = std::move(piece);
    piece = {};
    taken += out.text.size();
    return out;
}
