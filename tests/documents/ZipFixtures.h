/*
 * Builds small e-book and office documents in memory and packs them into zip files. The lowest
 * functions wrap text in each format's XML, the next ones gather those parts into lists of Entry,
 * and writeZip() turns such a list into an archive. The four ready-made documents spell the same
 * two chapters with different markup, so a reader's output for each can be compared with
 * twoChapterText(). Text and attribute values are inserted as given, so callers pass them already
 * escaped for XML.
 */
#pragma once

// Zip documents written for the tests and benchmarks with QuaZip: EPUB 3 and 2, DOCX and ODT
// holding the same two chapters, and the parts to build others.
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace ZipFixtures {

// One file of the archive. The name is its full path inside the zip, with forward slashes, and its
// place in the list is its place in the archive.
struct Entry {
    QString name;
    QByteArray bytes;
    bool stored = false;  // uncompressed, as an EPUB's or ODT's mimetype must be
};

/// Writes the entries in order; chunks, when given, streams more content after the last
/// entry's bytes (for an entry too large to hold). Returns false when writing fails.
inline bool writeZip(const QString& path, const QList<Entry>& entries,
                     const std::function<QByteArray()>& chunks = {}) {
    QuaZip zip(path);
    // Marks entry names as UTF-8, so names beyond ASCII read back the same everywhere.
    zip.setUtf8Enabled(true);
    // Puts checksum and sizes in each entry's local header rather than in a record after its data.
    // They are known only once the data is written, so the header is completed afterwards.
    zip.setDataDescriptorWritingEnabled(false);
    if (!zip.open(QuaZip::mdCreate)) return false;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const Entry& entry = entries[i];
        QuaZipFile file(&zip);
        // Method 0 with level 0 stores the bytes unchanged; other entries are deflated at the
        // fastest level. The null password leaves them unencrypted.
        if (!file.open(QIODevice::WriteOnly, QuaZipNewInfo(entry.name), nullptr, 0,
                       entry.stored ? 0 : Z_DEFLATED, entry.stored ? 0 : Z_BEST_SPEED))
            return false;
        // A short count or -1 both differ from the size, so either one ends the writing with
        // false.
        if (file.write(entry.bytes) != entry.bytes.size()) return false;
        // The first empty chunk ends the stream, so the callback must not return one midway. With
        // no entries it is never called.
        if (chunks && i == entries.size() - 1)
            for (QByteArray chunk = chunks(); !chunk.isEmpty(); chunk = chunks())
                if (file.write(chunk) != chunk.size()) return false;
        file.close();
        // Closing an entry flushes the compressor and completes its header, which can fail even
        // after every write succeeded.
        if (file.getZipError() != UNZ_OK) return false;
    }
    // The central directory is written here; without it the file is no readable zip. The error is
    // therefore checked after closing.
    zip.close();
    return zip.getZipError() == UNZ_OK;
}

// The two chapters every format holds.
inline const QString firstTitle = QStringLiteral("First Chapter");
// The wording as a reader should return it, with plain spaces and no soft hyphen. The formats
// below spell it out again in their own markup, so a change here needs the same change in each of
// them.
inline const QString firstText = QStringLiteral(
    "Grüße aus Köln: the first chapter is continued here, with a word that is hyphenated at a "
    "line end.");
inline const QString secondTitle = QStringLiteral("Second Chapter");
// Its letters from outside ASCII show whether a reader decodes the content as UTF-8.
inline const QString secondText = QStringLiteral("Łódź and Besançon close the second chapter.");
/// What each format reads as.
inline QString twoChapterText() {
    // Four blocks with a blank line between neighbours, and none before the first or after the
    // last.
    return QStringList{firstTitle, firstText, secondTitle, secondText}.join(u"\n\n");
}

// Points a reader to the package file. The path counts from the archive's root: epub3() passes
// OEBPS/content.opf, epub2() content.opf.
inline QByteArray containerXml(const QByteArray& opf) {
    return R"(<?xml version="1.0"?>
<container version="1.0" xmlns="urn:oasis:names:tc:opendocument:xmlns:container">
  <rootfiles><rootfile full-path=")" +
           opf + R"(" media-type="application/oebps-package+xml"/></rootfiles>
</container>)";
}

/// An OPF: manifest items as (id, href, media-type, properties), the spine by id.
inline QByteArray opfXml(const QByteArray& title, const QList<QList<QByteArray>>& items,
                         const QList<QByteArray>& spine, const QByteArray& version = "3.0") {
    // Each item needs at least its first three fields, as they are read without a check; the
    // fourth may be left out.
    QByteArray opf = R"(<?xml version="1.0" encoding="UTF-8"?>
<package xmlns="http://www.idpf.org/2007/opf" version=")" +
                     version + R"(" unique-identifier="id">
<metadata xmlns:dc="http://purl.org/dc/elements/1.1/"><dc:identifier id="id">x</dc:identifier>
<dc:title>)" + title +
                     "</dc:title><dc:language>en</dc:language></metadata><manifest>";
    // The properties attribute appears only for items with a fourth field: epub3()'s nav item gets
    // properties="nav", its chapters get none.
    for (const QList<QByteArray>& item : items)
        opf += "<item id=\"" + item[0] + "\" href=\"" + item[1] + "\" media-type=\"" + item[2] +
               "\"" + (item.size() > 3 ? " properties=\"" + item[3] + "\"" : QByteArray()) + "/>";
    opf += "</manifest><spine";
    // EPUB 2 names its table of contents on the spine by manifest id, so epub2() gets toc="ncx"
    // and epub3() no attribute. Pass at most one NCX item, since a repeated attribute is not
    // well-formed XML.
    for (const QList<QByteArray>& item : items)
        if (item[2] == "application/x-dtbncx+xml") opf += " toc=\"" + item[0] + "\"";
    opf += ">";
    // The reading order, which may differ from the manifest's. Each id should be one of the
    // items'; nothing here checks it.
    for (const QByteArray& id : spine) opf += "<itemref idref=\"" + id + "\"/>";
    return opf + "</spine></package>";
}

// Wraps body markup in a full page. The title and style rule hold text that is not part of the
// chapters, so a reader that lets them through fails the comparison. The doctype is needed when
// the body uses a named entity such as shy, which plain XML does not define.
inline QByteArray xhtml(const QByteArray& body, bool withDoctype = false) {
    return QByteArray(R"(<?xml version="1.0" encoding="UTF-8"?>)") +
           (withDoctype ? R"(<!DOCTYPE html PUBLIC "-//W3C//DTD XHTML 1.1//EN" )"
                          R"("http://www.w3.org/TR/xhtml11/DTD/xhtml11.dtd">)"
                        : "") +
           R"(<html xmlns="http://www.w3.org/1999/xhtml" xmlns:epub="http://www.idpf.org/2007/ops">)"
           R"(<head><title>Ignored</title><style>p { color: red }</style></head><body>)" +
           body + "</body></html>";
}

/// A navigation document: the list items of its table of contents, already written.
inline QByteArray navXhtml(const QByteArray& items) {
    // The landmarks list comes first on purpose of order: a reader that takes the first nav
    // element instead of the one typed toc would find "Landmark" rather than the chapters.
    return xhtml(
        R"(<nav epub:type="landmarks"><ol><li><a href="x.xhtml">Landmark</a></li></ol></nav>)"
        R"(<nav epub:type="toc"><h1>Contents</h1><ol>)" +
        items + "</ol></nav>");
}

// EPUB requires this entry to be the archive's first and uncompressed, so callers put it at the
// head of their list.
inline Entry epubMimetype() {
    return {QStringLiteral("mimetype"), "application/epub+zip", true};
}

/// EPUB 3: a chapter file whose name needs percent-encoding, the second chapter's heading
/// found by its id, a soft hyphen and a line break.
inline QList<Entry> epub3() {
    // The package file lies in OEBPS, so its links count from there, and text/chapter%201.xhtml
    // must be decoded to find the entry OEBPS/text/chapter 1.xhtml. The spine opens with the cover
    // image, which adds no text. The line break stands where the expected text has a space, and
    // the script must not be read. The soft hyphen sits in an ordinary literal because a raw one
    // would keep the escape as typed.
    return {
        epubMimetype(),
        {QStringLiteral("META-INF/container.xml"), containerXml("OEBPS/content.opf")},
        {QStringLiteral("OEBPS/content.opf"),
         opfXml("Two Chapters",
                {{"nav", "nav.xhtml", "application/xhtml+xml", "nav"},
                 {"c1", "text/chapter%201.xhtml", "application/xhtml+xml"},
                 {"c2", "text/chapter2.xhtml", "application/xhtml+xml"},
                 {"cover", "cover.jpg", "image/jpeg"}},
                {"cover", "c1", "c2"})},
        {QStringLiteral("OEBPS/nav.xhtml"),
         navXhtml(R"(<li><a href="text/chapter%201.xhtml">First Chapter</a></li>)"
                  R"(<li><a href="text/chapter2.xhtml#second">Second <em>Chapter</em></a></li>)")},
        {QStringLiteral("OEBPS/cover.jpg"), "\xFF\xD8 not read"},
        {QStringLiteral("OEBPS/text/chapter 1.xhtml"),
         xhtml(R"(<h1>First Chapter</h1><p>Grüße aus Köln: the first chapter is continued here,)"
               "<br/>with a word that is hyphen\u00ADated at a line end.</p>"
               "<script>var notRead = 1;</script>")},
        {QStringLiteral("OEBPS/text/chapter2.xhtml"),
         xhtml(R"(<section><h1 id="second">Second Chapter</h1>)"
               R"(<div><p>Łódź and <span>Besançon</span> close the second chapter.</p></div>)"
               "</section>")},
    };
}

/// EPUB 2: chapters from toc.ncx, content with XHTML 1.1's doctype and an entity it declares.
inline QList<Entry> epub2() {
    // The second chapter's link ends in #s, which matches an anchor's name attribute in ch2.html,
    // not an id as in epub3().
    const QByteArray ncx = R"(<?xml version="1.0" encoding="UTF-8"?>
<ncx xmlns="http://www.daisy.org/z3986/2005/ncx/" version="2005-1"><head/>
<docTitle><text>Two Chapters</text></docTitle><navMap>
<navPoint id="n1" playOrder="1"><navLabel><text>First Chapter</text></navLabel><content src="ch1.html"/></navPoint>
<navPoint id="n2" playOrder="2"><navLabel><text>Second Chapter</text></navLabel><content src="ch2.html#s"/></navPoint>
</navMap></ncx>)";
    // Here the package file lies at the root, so links and entry names are the same. Both chapters
    // carry the doctype; the first needs it for its shy entity, which must vanish to give
    // "hyphenated".
    return {
        epubMimetype(),
        {QStringLiteral("META-INF/container.xml"), containerXml("content.opf")},
        {QStringLiteral("content.opf"), opfXml("Two Chapters",
                                               {{"ncx", "toc.ncx", "application/x-dtbncx+xml"},
                                                {"c1", "ch1.html", "application/xhtml+xml"},
                                                {"c2", "ch2.html", "application/xhtml+xml"}},
                                               {"c1", "c2"}, "2.0")},
        {QStringLiteral("toc.ncx"), ncx},
        {QStringLiteral("ch1.html"),
         xhtml("<h2>First Chapter</h2><p>Grüße aus Köln: the first chapter is continued "
               "here, with a word that is hyphen&shy;ated at a line end.</p>",
               true)},
        {QStringLiteral("ch2.html"),
         xhtml(R"(<h2><a name="s"/>Second Chapter</h2><p>Łódź and Besançon close the second )"
               "chapter.</p>",
               true)},
    };
}

// The root name comes without its prefix and is used for both tags: "styles" opens and closes
// w:styles.
inline QByteArray wordXml(const QByteArray& root, const QByteArray& content) {
    return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:)" + root +
           R"( xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" )"
           R"(xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006">)" +
           content + "</w:" + root + ">";
}

// One paragraph with a single run. The preserve attribute keeps spaces at the text's ends, and an
// empty style leaves out the paragraph properties altogether.
inline QByteArray wordParagraph(const QByteArray& text, const QByteArray& style = {}) {
    return "<w:p>" +
           (style.isEmpty() ? QByteArray() : "<w:pPr><w:pStyle w:val=\"" + style + "\"/></w:pPr>") +
           "<w:r><w:t xml:space=\"preserve\">" + text + "</w:t></w:r></w:p>";
}

/// A DOCX of the given body content, styles and footnotes.
inline QList<Entry> docx(const QByteArray& body, const QByteArray& styles = {},
                         const QByteArray& footnotes = {}) {
    // The core properties give the title "Two Chapters" whatever the body holds.
    QList<Entry> entries = {
        {QStringLiteral("[Content_Types].xml"),
         R"(<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>)"},
        {QStringLiteral("docProps/core.xml"),
         R"(<?xml version="1.0"?><cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties" )"
         R"(xmlns:dc="http://purl.org/dc/elements/1.1/"><dc:title>Two Chapters</dc:title></cp:coreProperties>)"},
        {QStringLiteral("word/document.xml"), wordXml("document", "<w:body>" + body + "</w:body>")},
    };
    // An empty argument leaves the part out, so a reader also meets documents without it:
    // twoChapterDocx() has styles but no footnotes, four entries in all.
    if (!styles.isEmpty())
        entries.append({QStringLiteral("word/styles.xml"), wordXml("styles", styles)});
    if (!footnotes.isEmpty())
        entries.append({QStringLiteral("word/footnotes.xml"), wordXml("footnotes", footnotes)});
    return entries;
}

/// DOCX: the first heading by its style id, the second by a style named "heading 1", text in
/// several runs with a tab and a soft hyphen.
inline QList<Entry> twoChapterDocx() {
    // Heading1 is not defined in the styles, so only its id marks a heading; Kapitel is recognised
    // only by looking up its name there. The runs "hyphen" and "ated" must join without a space,
    // while the tab must read as the space in secondText.
    return docx(
        wordParagraph("First Chapter", "Heading1") +
            "<w:p><w:r><w:t>Grüße aus Köln: the first chapter is continued here, with "
            "a word that is hyphen</w:t></w:r><w:r><w:softHyphen/><w:t>ated at a line "
            "end.</w:t></w:r></w:p>" +
            wordParagraph("Second Chapter", "Kapitel") +
            "<w:p><w:r><w:t>Łódź and</w:t></w:r><w:r><w:tab/><w:t>Besançon close the "
            "second chapter.</w:t></w:r></w:p><w:sectPr/>",
        R"(<w:style w:type="paragraph" w:styleId="Kapitel"><w:name w:val="heading 1"/></w:style>)");
}

// The sequence declaration comes before the text and has none of its own, so a reader must pass
// over it without adding an empty block.
inline QByteArray odfContent(const QByteArray& text) {
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" )"
           R"(xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" office:version="1.3">)"
           R"(<office:automatic-styles/><office:body><office:text>)"
           R"(<text:sequence-decls><text:sequence-decl text:display="none" text:name="Figure"/></text:sequence-decls>)" +
           text + "</office:text></office:body></office:document-content>";
}

// As in an EPUB, the mimetype goes first and uncompressed. The title in meta.xml is fixed,
// whatever text is given.
inline QList<Entry> odt(const QByteArray& text) {
    return {
        {QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.text", true},
        {QStringLiteral("META-INF/manifest.xml"),
         R"(<?xml version="1.0"?><manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0">)"
         R"(<manifest:file-entry manifest:full-path="/" manifest:media-type="application/vnd.oasis.opendocument.text"/>)"
         R"(<manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/></manifest:manifest>)"},
        {QStringLiteral("meta.xml"),
         R"(<?xml version="1.0"?><office:document-meta xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" )"
         R"(xmlns:dc="http://purl.org/dc/elements/1.1/"><office:meta><dc:title>Two Chapters</dc:title></office:meta></office:document-meta>)"},
        {QStringLiteral("content.xml"), odfContent(text)},
    };
}

/// ODT: headings with outline levels, spaces as text:s, a span.
inline QList<Entry> twoChapterOdt() {
    // The space and tab elements both stand for a single space in the expected text, and the span
    // splits a heading that must read "Second Chapter". The line with the soft hyphen is an
    // ordinary literal so that its escape is translated.
    return odt(R"(<text:h text:outline-level="1">First Chapter</text:h>)"
               R"(<text:p>Grüße aus<text:s/>Köln: the first chapter is continued here, with a )"
               "word that is hyphen\u00ADated at a line end.</text:p>"
               R"(<text:h text:outline-level="1"><text:span>Second</text:span> Chapter</text:h>)"
               R"(<text:p>Łódź and<text:tab/>Besançon close the second chapter.</text:p>)");
}

}  // namespace ZipFixtures
