/*
 * Turns the HTML pages of one locale into plain paragraphs and counts words as WordText splits
 * them. requiredParagraphs calls paragraphs, which passes each matched block through entitiesRead.
 * Nothing is cached, so each call reads the folder again, and a page that cannot be opened ends
 * the process.
 */
#pragma once

// The Debian Administrator's Handbook (package debian-handbook, free licences: GPL-2+ or
// CC-BY-SA-3.0) as the prediction benchmarks read it: its paragraphs in file order.
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include "prediction/WordText.h"

namespace Handbook {

inline const QString kBook = QStringLiteral("/usr/share/doc/debian-handbook/html/");

inline int countWords(const QString& text) {
    int words = 0;
    WordText::forEachToken(text, [&](const WordText::Token& token) {
        if (token.kind == WordText::Token::Kind::Word) ++words;
    });
    return words;
}

// The entities the book's HTML uses, read.
inline QString entitiesRead(const QString& text) {
    static const QRegularExpression entity(QStringLiteral("&(#x[0-9a-fA-F]+|#[0-9]+|[a-z]+);"));
    QString result;
    qsizetype at = 0;
    for (auto it = entity.globalMatch(text); it.hasNext();) {
        const auto match = it.next();
        result += QStringView(text).sliced(at, match.capturedStart() - at);
        const QString name = match.captured(1);
        char32_t c = 0;
        if (name.startsWith(QStringLiteral("#x")))
            c = name.mid(2).toUInt(nullptr, 16);
        else if (name.startsWith(u'#'))
            c = name.mid(1).toUInt();
        else if (name == u"amp")
            c = '&';
        else if (name == u"lt")
            c = '<';
        else if (name == u"gt")
            c = '>';
        else if (name == u"quot")
            c = '"';
        else if (name == u"apos")
            c = '\'';
        else if (name == u"nbsp")
            c = ' ';
        // c is still 0 for a name not listed above or a number that does not parse, and the entity
        // then stays as written. "&#x41;" gives "A". Output is not scanned again, so "&amp;lt;"
        // becomes "&lt;", not "<".
        result += c ? QString::fromUcs4(&c, 1) : match.captured(0);
        at = match.capturedEnd();
    }
    result += QStringView(text).sliced(at);
    return result;
}

// The book's paragraphs, tags taken off and entities read, in file order.
inline QStringList paragraphs(const QString& locale) {
    const QDir dir(kBook + locale);
    // The lazy group ends at the first closing div, and the option lets a paragraph run over
    // several lines.
    static const QRegularExpression para(QStringLiteral("<div class=\"para\">(.*?)</div>"),
                                         QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression tag(QStringLiteral("<[^>]+>"));
    static const QRegularExpression space(QStringLiteral("\\s+"));
    QStringList result;
    // Sorting by name keeps the order fixed, which the split into training and held-out text
    // relies on. A missing folder gives no names, hence an empty result.
    for (const QString& name : dir.entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly)) qFatal("Cannot read %s", qPrintable(file.fileName()));
        const QString html = QString::fromUtf8(file.readAll());
        for (auto it = para.globalMatch(html); it.hasNext();) {
            QString text = it.next().captured(1);
            // Tags must go before entities are read, or a literal "&lt;b&gt;" would be removed as
            // a tag. The space keeps "one<br/>two" from joining into one word.
            text.replace(tag, QStringLiteral(" "));
            text = entitiesRead(text);
            text = text.replace(space, QStringLiteral(" ")).trimmed();
            if (!text.isEmpty()) result << text;
        }
    }
    return result;
}

// The book's paragraphs for a benchmark that cannot run without them.
inline QStringList requiredParagraphs(const QString& locale) {
    const QStringList book = paragraphs(locale);
    // With an empty list, prediction_bench's loop that fills its history would never end.
    if (book.isEmpty()) qFatal("No book in %s: install debian-handbook", qPrintable(kBook));
    return book;
}

}  // namespace Handbook
