#pragma once

#include <QString>
#include <QStringView>
#include <QXmlStreamReader>

/// Walks an XHTML document (an EPUB's content) as paragraphs: each block element (p, div,
/// li, blockquote, h1–h6, td, …) ends the paragraph before it and its own; br is a space;
/// script, style and the head are skipped.
class XhtmlParagraphs {
public:
    virtual ~XhtmlParagraphs() = default;

    /// Reads xml to its end or its first error.
    void walk(QXmlStreamReader& xml);

protected:
    /// A paragraph's text, whitespace not yet cleaned.
    virtual void paragraph(QStringView text) = 0;
    /// An element with this id (or an old <a name>) starts; text before it in the same
    /// paragraph has been seen.
    virtual void anchor(QStringView id) = 0;
};

/// The character an HTML entity that XML does not declare (&nbsp;, &mdash;, …) stands for,
/// or an empty string for one this table does not know.
QString htmlEntityText(QStringView name);
