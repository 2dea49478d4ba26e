/*
 * Turns a stream of XML events into paragraphs and anchors, handed to the two virtual methods of a
 * derived class. Text gathers in one buffer as character data and entities arrive; the start or
 * end of a block element delivers the buffer and empties it. Inside an element that is not read,
 * the walk only counts depth. Calls come in document order, so the anchor on a block follows the
 * paragraph before that block.
 */
#include "documents/XhtmlParagraphs.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

// Elements whose start and end break paragraphs.
bool isBlock(QStringView name) {
    // The names are lower case and compared exactly, so the caller lowers its name first. An
    // element not listed, such as span, lets the paragraph run on.
    static constexpr std::array<std::u16string_view, 38> blocks = {
        u"address", u"article", u"aside", u"blockquote", u"body",    u"caption", u"center", u"dd",
        u"div",     u"dl",      u"dt",    u"figcaption", u"figure",  u"footer",  u"h1",     u"h2",
        u"h3",      u"h4",      u"h5",    u"h6",         u"header",  u"hr",      u"li",     u"main",
        u"nav",     u"ol",      u"p",     u"pre",        u"section", u"table",   u"tbody",  u"td",
        u"tfoot",   u"th",      u"thead", u"tr",         u"ul",      u"legend"};
    return std::find(blocks.begin(), blocks.end(),
                     std::u16string_view(name.utf16(), size_t(name.size()))) != blocks.end();
}

// Elements whose content is not read: code, styling, the head's title and metadata.
bool isSkipped(QStringView name) {
    return name == u"script" || name == u"style" || name == u"head" || name == u"template" ||
           name == u"noscript";
}

}  // namespace

void XhtmlParagraphs::walk(QXmlStreamReader& xml) {
    QString text;
    int skipped = 0;  // depth inside a skipped element
    // An empty buffer makes no call, so a div that opens straight into a p adds no paragraph;
    // white space alone is delivered. The view points into text, which is cleared right after, so
    // paragraph() must copy what it wants to keep.
    const auto flush = [&] {
        if (!text.isEmpty()) paragraph(text);
        text.clear();
    };
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
            case QXmlStreamReader::StartElement: {
                if (skipped > 0) {
                    // Every nested start is counted so that its end is matched: a head with a
                    // title inside goes 1, 2, 1, 0, and text is read again at 0.
                    ++skipped;
                    break;
                }
                // Broken converters write HTML's upper case.
                const QString name = xml.name().toString().toLower();
                if (isSkipped(name)) {
                    skipped = 1;
                    break;
                }
                // Comes before the anchor calls below, so that a block's anchor belongs to its own
                // text and not to the paragraph before.
                if (isBlock(name)) flush();
                if (name == u"br") text += u' ';
                const QXmlStreamAttributes attributes = xml.attributes();
                if (const QStringView id = attributes.value(QStringLiteral("id")); !id.isEmpty())
                    anchor(id);
                else if (name == u"a") {
                    // The old name counts only on an a element without an id, so one element gives
                    // at most one anchor.
                    if (const QStringView old = attributes.value(QStringLiteral("name"));
                        !old.isEmpty())
                        anchor(old);
                }
                break;
            }
            case QXmlStreamReader::EndElement:
                if (skipped > 0) {
                    --skipped;
                    break;
                }
                if (isBlock(xml.name().toString().toLower())) flush();
                break;
            case QXmlStreamReader::Characters:
                if (skipped == 0) text += xml.text();
                break;
            case QXmlStreamReader::EntityReference:
                if (skipped == 0) text += htmlEntityText(xml.name());
                break;
            default:
                break;
        }
    }
    // Delivers text that no block end followed, including what was read before an XML error ended
    // the loop.
    flush();
}

// Case matters here, unlike in element names: auml and Auml are different letters. An unknown name
// adds nothing to the paragraph.
QString htmlEntityText(QStringView name) {
    // The entities of XHTML's DTD that books use; a DTD is never read.
    static constexpr std::array<std::pair<std::u16string_view, char16_t>, 40> entities = {{
        {u"nbsp", u'\u00a0'},   {u"shy", u'\u00ad'},    {u"ndash", u'\u2013'},
        {u"mdash", u'\u2014'},  {u"hellip", u'\u2026'}, {u"lsquo", u'\u2018'},
        {u"rsquo", u'\u2019'},  {u"sbquo", u'\u201a'},  {u"ldquo", u'\u201c'},
        {u"rdquo", u'\u201d'},  {u"bdquo", u'\u201e'},  {u"laquo", u'\u00ab'},
        {u"raquo", u'\u00bb'},  {u"lsaquo", u'\u2039'}, {u"rsaquo", u'\u203a'},
        {u"copy", u'\u00a9'},   {u"reg", u'\u00ae'},    {u"trade", u'\u2122'},
        {u"deg", u'\u00b0'},    {u"middot", u'\u00b7'}, {u"bull", u'\u2022'},
        {u"sect", u'\u00a7'},   {u"para", u'\u00b6'},   {u"times", u'\u00d7'},
        {u"eacute", u'\u00e9'}, {u"egrave", u'\u00e8'}, {u"agrave", u'\u00e0'},
        {u"auml", u'\u00e4'},   {u"ouml", u'\u00f6'},   {u"uuml", u'\u00fc'},
        {u"Auml", u'\u00c4'},   {u"Ouml", u'\u00d6'},   {u"Uuml", u'\u00dc'},
        {u"szlig", u'\u00df'},  {u"ccedil", u'\u00e7'}, {u"euro", u'\u20ac'},
        {u"pound", u'\u00a3'},  {u"thinsp", u'\u2009'}, {u"ensp", u'\u2002'},
        {u"emsp", u'\u2003'},
    }};
    const std::u16string_view key(name.utf16(), size_t(name.size()));
    for (const auto& [entity, character] : entities)
        if (entity == key) return QString(QChar(character));
    return {};
}
