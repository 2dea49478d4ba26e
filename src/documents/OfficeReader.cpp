/*
 * Streams the XML parts of a DOCX or ODT archive into paragraphs with a chapter level, and hands
 * them to the caller in pieces. For DOCX the styles and notes are read first, because the body's
 * paragraphs need the styles for their levels, and the body then tells the order of the notes. For
 * ODT one walk over the content gathers both body and notes. In both, Pieces carries the text out
 * and watches for a stop, and the notes follow the body as plain paragraphs. A stop ends the walk
 * early and makes the outcome Cancelled.
 */
#include "documents/OfficeReader.h"

#include <QCoreApplication>
#include <QHash>
#include <QList>
#include <QXmlStreamReader>
#include <algorithm>
#include <functional>

#include "documents/DocumentErrors.h"
#include "documents/PlainTextBuilder.h"
#include "documents/ZipArchive.h"

namespace {

// Characters gathered before they go out as a piece, so a long document shows at once.
constexpr qsizetype pieceSize = 64 * 1024;
// Chapters deeper than this are shown at this level.
constexpr int deepestLevel = 9;

// Level 12 becomes 9, and 0 or less becomes 1, so this is for headings only: body text, level 0,
// must not pass through it.
int clampedLevel(int level) {
    return std::clamp(level, 1, deepestLevel);
}

/// The text of a document as pieces: paragraphs and headings go out every pieceSize
/// characters; once stop is requested, nothing more is taken.
class Pieces {
public:
    explicit Pieces(const DocumentReadRequest& readRequest) : request(readRequest) {}

    // Level 0 is body text, anything above it a heading. The size is checked after the paragraph
    // is in, so a piece ends between paragraphs and may be longer than pieceSize.
    void add(QStringView paragraph, int level) {
        if (level > 0)
            text.addHeading(paragraph, clampedLevel(level));
        else
            text.addParagraph(paragraph);
        if (text.pendingSize() >= pieceSize) deliver();
    }
    // Called by add() when enough has gathered, and once more by the readers at the end for the
    // remainder. After a stop the gathered text stays in the builder and is not sent.
    void deliver() {
        if (stopped()) return;
        DocumentPiece piece = text.take();
        if (!piece.text.isEmpty()) request.deliver(std::move(piece));
    }
    bool stopped() const { return request.stop.stop_requested(); }

private:
    // Held by reference: the request must outlive this object.
    const DocumentReadRequest& request;
    PlainTextBuilder text;
};

// The value of an attribute by its local name, whatever its namespace prefix.
QStringView attribute(const QXmlStreamAttributes& attributes, QStringView name) {
    // The first match wins. The view returned belongs to the attributes, so callers either keep
    // them in a local variable or use the value within the same expression.
    for (const QXmlStreamAttribute& attribute : attributes)
        if (attribute.name() == name) return attribute.value();
    return {};
}

// dc:title of a metadata part; a missing or unreadable one gives no title.
QString metadataTitle(ZipArchive& zip, const QString& name) {
    if (!zip.contains(name)) return {};
    ZipArchive::XmlPart part(zip, name);
    QXmlStreamReader& xml = part.reader();
    QString title;
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"title" &&
            xml.namespaceUri() == u"http://purl.org/dc/elements/1.1/") {
            // Child elements are included so that markup inside the title does not make the read
            // fail. Only the first title counts.
            title = xml.readElementText(QXmlStreamReader::IncludeChildElements).simplified();
            break;
        }
    }
    // The title is dropped when the part turns out unreadable, even if one was found before that.
    return part.finishLeniently() ? title : QString();
}

// ---- DOCX ----

bool isWord(QStringView uri) {
    // The same vocabulary has two namespaces, one for the transitional and one for the strict form
    // of the format; both are read alike.
    return uri == u"http://schemas.openxmlformats.org/wordprocessingml/2006/main" ||
           uri == u"http://purl.oclc.org/ooxml/wordprocessingml/main";
}

// What levelOf() needs of a style; -1 means that the style sets no outline level itself and may
// inherit one.
struct WordStyle {
    QString name;
    QString basedOn;
    int outlineLevel = -1;  // 0 for a first-level heading
};

// The styles by their id. read() must run before levelOf(); without a styles part the table stays
// empty, and levels then come from the style ids alone.
class WordStyles {
public:
    void read(ZipArchive& zip) {
        const QString name = QStringLiteral("word/styles.xml");
        if (!zip.contains(name)) return;
        ZipArchive::XmlPart part(zip, name);
        QXmlStreamReader& xml = part.reader();
        QString id;
        while (!xml.atEnd()) {
            const QXmlStreamReader::TokenType token = xml.readNext();
            // Forgetting the id here keeps elements between two styles, such as the defaults, from
            // being credited to the style before them.
            if (token == QXmlStreamReader::EndElement && xml.name() == u"style") id.clear();
            if (token != QXmlStreamReader::StartElement || !isWord(xml.namespaceUri())) continue;
            const QXmlStreamAttributes attributes = xml.attributes();
            const QStringView value = attribute(attributes, u"val");
            if (xml.name() == u"style") {
                id = attribute(attributes, u"styleId").toString();
                // The entry is made even if nothing follows, so levelOf() can tell a known style
                // from an unknown one. A repeated id starts afresh.
                styles.insert(id, {});
            } else if (id.isEmpty()) {
                continue;
            } else if (xml.name() == u"name") {
                styles[id].name = value.toString();
            } else if (xml.name() == u"basedOn") {
                styles[id].basedOn = value.toString();
            } else if (xml.name() == u"outlineLvl") {
                bool ok = false;
                const int level = value.toInt(&ok);
                // A value that is not a number leaves the level at -1, so the parent style is
                // still asked.
                if (ok) styles[id].outlineLevel = level;
            }
        }
        part.finish();
    }

    /// The chapter level of a paragraph style: 0 for body text.
    int levelOf(QString id) const {
        // Each round asks one style, then moves to its parent. The id comes first, then the name,
        // then the outline level: id "Custom" based on "Heading3" gives nothing in the first round
        // and 3 in the second. The name matters because ids may be translated while the name stays
        // "heading 2".
        for (int depth = 0; depth < 16 && !id.isEmpty(); ++depth) {  // 16: a loop of basedOn
            if (const int fixed = headingNumber(id)) return fixed;
            if (id.compare(u"Title", Qt::CaseInsensitive) == 0) return 1;
            const auto style = styles.constFind(id);
            if (style == styles.cend()) return 0;
            if (const int named = headingNumber(QString(style->name).remove(u' '))) return named;
            if (style->name.compare(u"Title", Qt::CaseInsensitive) == 0) return 1;
            // Outline levels count from 0, so 0 is chapter level 1 and 8 is level 9. A 9 means
            // body text, and it ends the search: the parent's level is not inherited.
            if (style->outlineLevel >= 0)
                return style->outlineLevel < 9 ? style->outlineLevel + 1 : 0;
            id = style->basedOn;
        }
        return 0;
    }

private:
    // "Heading3" (and "heading 3" without its space) is 3.
    static int headingNumber(QStringView name) {
        // The prefix has 7 characters, so the slice below is within bounds. "Heading" alone and
        // "Heading1Char" leave no plain number and give 0. Large numbers pass through; Pieces
        // limits them later.
        if (!name.startsWith(u"heading", Qt::CaseInsensitive)) return 0;
        bool ok = false;
        const int number = name.sliced(7).toInt(&ok);
        return ok && number > 0 ? number : 0;
    }

    QHash<QString, WordStyle> styles;
};

// The id is what a reference in the body carries. The text is all of the note's paragraphs joined.
struct WordNote {
    QString id;
    QString text;
};

/// The paragraphs of a WordprocessingML part: the body's, or the notes of footnotes.xml and
/// endnotes.xml, each note one paragraph.
class WordText {
public:
    explicit WordText(const WordStyles& wordStyles) : styles(wordStyles) {}

    // Receives each finished paragraph outside a note; when unset, such paragraphs are dropped.
    std::function<void(QStringView text, int level)> onParagraph;
    QStringList footnoteReferences, endnoteReferences;  // as the body refers to them
    QList<WordNote> notes;                              // of a notes part, in its order

    // Goes through the part once, keeping a stack of the open elements. It also ends on an XML
    // error or a stop, without reporting either: the caller has to check for the stop and call
    // finish() on the part.
    void walk(QXmlStreamReader& xml, const std::function<bool()>& stopped) {
        struct Paragraph {
            QString text;
            int level = 0;
        };
        // Characters go to the innermost open paragraph. It closes first, so a text box's
        // paragraphs go out before the one that holds the box.
        QList<Paragraph> open;  // a text box's paragraphs are inside another
        QStringList path;       // the WordprocessingML elements we are in; others as ""
        int skipped = 0;        // depth inside a skipped element
        bool inNote = false;
        WordNote note;
        while (!xml.atEnd() && !stopped()) {
            const QXmlStreamReader::TokenType token = xml.readNext();
            if (token == QXmlStreamReader::StartElement) {
                if (skipped > 0) {
                    // Counting nested starts finds the matching end: a skipped element with one
                    // child goes 1, 2, 1, 0. Skipped elements are not put on the path, and their
                    // ends take nothing off it.
                    ++skipped;
                    continue;
                }
                const bool word = isWord(xml.namespaceUri());
                // mc:Fallback repeats what its mc:Choice holds, for older programs.
                if (!word && xml.name() == u"Fallback") {
                    skipped = 1;
                    continue;
                }
                const QString name = word ? xml.name().toString() : QString();
                const QString parent = path.isEmpty() ? QString() : path.last();
                // Only properties directly under the paragraph count. Tracked changes keep the
                // former properties in a pPr under pPrChange, and those must not set the level.
                const bool inParagraphProperties =
                    parent == u"pPr" && path.size() >= 2 && path[path.size() - 2] == u"p";
                const QXmlStreamAttributes attributes = xml.attributes();
                if (name == u"footnote" || name == u"endnote") {
                    const QStringView type = attribute(attributes, u"type");
                    // The separator lines above the notes, not notes.
                    if (type == u"separator" || type == u"continuationSeparator" ||
                        type == u"continuationNotice") {
                        skipped = 1;
                        continue;
                    }
                    inNote = true;
                    // Starts an empty note; its paragraphs are added as they close, and it is
                    // stored at its own end element.
                    note = {attribute(attributes, u"id").toString(), {}};
                } else if (name == u"p") {
                    open.append(Paragraph());
                } else if (name == u"footnoteReference") {
                    // Noted in reading order, repeats included; notesInOrder() sorts the notes by
                    // this list.
                    footnoteReferences << attribute(attributes, u"id").toString();
                } else if (name == u"endnoteReference") {
                    endnoteReferences << attribute(attributes, u"id").toString();
                } else if (!open.isEmpty()) {
                    // The parent must be a run, because a tab element also occurs in paragraph
                    // properties, where it defines a tab stop and is no text. Breaks become
                    // spaces, so a paragraph stays on one line.
                    if (parent == u"r" &&
                        (name == u"tab" || name == u"br" || name == u"cr" || name == u"ptab"))
                        open.last().text += u' ';
                    else if (parent == u"r" && name == u"noBreakHyphen")
                        open.last().text += u'-';
                    else if (inParagraphProperties && name == u"pStyle")
                        open.last().level =
                            styles.levelOf(attribute(attributes, u"val").toString());
                    else if (inParagraphProperties && name == u"outlineLvl") {
                        bool ok = false;
                        const int level = attribute(attributes, u"val").toInt(&ok);
                        // Set on the paragraph itself, this replaces the level its style gave, as
                        // pStyle comes first in the properties. Here too 0 to 8 become 1 to 9, and
                        // 9 makes it body text.
                        if (ok) open.last().level = level >= 0 && level < 9 ? level + 1 : 0;
                    }
                }
                // Foreign elements are pushed as an empty name, so that each end below takes off
                // exactly its own start.
                path << name;
            } else if (token == QXmlStreamReader::EndElement) {
                if (skipped > 0) {
                    --skipped;
                    continue;
                }
                const QString name = path.isEmpty() ? QString() : path.takeLast();
                if (name == u"p" && !open.isEmpty()) {
                    const Paragraph paragraph = open.takeLast();
                    // Paragraphs of a note are joined with spaces and do not reach onParagraph;
                    // their levels are ignored.
                    if (inNote)
                        note.text += u' ' + paragraph.text;
                    else if (onParagraph)
                        onParagraph(paragraph.text, paragraph.level);
                } else if ((name == u"footnote" || name == u"endnote") && inNote) {
                    notes << note;
                    inNote = false;
                }
            } else if (token == QXmlStreamReader::Characters) {
                // Only text directly in a t element is taken. This leaves out field instructions,
                // deleted text and the whitespace between elements.
                if (skipped == 0 && !open.isEmpty() && !path.isEmpty() && path.last() == u"t")
                    open.last().text += xml.text();
            }
        }
    }

private:
    const WordStyles& styles;
};

// A notes part's notes, in the order the body refers to them; any it does not refer to after.
QStringList notesInOrder(const QList<WordNote>& notes, const QStringList& references) {
    QStringList texts;
    // One mark per note, so a note referred to twice is given once. With notes 1, 2, 3 and
    // references 3, 1, 3 the result is 3, 1, 2.
    QList<bool> taken(notes.size(), false);
    for (const QString& id : references) {
        for (qsizetype i = 0; i < notes.size(); ++i) {
            if (taken[i] || notes[i].id != id) continue;
            taken[i] = true;
            texts << notes[i].text;
            break;
        }
    }
    for (qsizetype i = 0; i < notes.size(); ++i)
        if (!taken[i]) texts << notes[i].text;
    return texts;
}

QList<WordNote> readWordNotes(ZipArchive& zip, const QString& name, const WordStyles& styles) {
    if (!zip.contains(name)) return {};
    ZipArchive::XmlPart part(zip, name);
    WordText notes(styles);
    // The walk itself is never stopped here, so the list is complete whenever finish() accepts the
    // part. A document without this part has no such notes.
    notes.walk(part.reader(), [] { return false; });
    part.finish();
    return notes.notes;
}

DocumentReadResult readDocx(const DocumentReadRequest& request) {
    ZipArchive zip(request.path, request.stop);
    const QString body = QStringLiteral("word/document.xml");
    if (!zip.contains(body)) throw zip.damaged(ZipArchive::missingPart(body));
    DocumentReadResult result;
    result.format = DocumentFormat::Docx;
    result.title = metadataTitle(zip, QStringLiteral("docProps/core.xml"));
    // Every part but the body first, so a damaged one is refused before any text goes out.
    WordStyles styles;
    styles.read(zip);
    const QList<WordNote> footnotes =
        readWordNotes(zip, QStringLiteral("word/footnotes.xml"), styles);
    const QList<WordNote> endnotes =
        readWordNotes(zip, QStringLiteral("word/endnotes.xml"), styles);

    Pieces pieces(request);
    WordText text(styles);
    text.onParagraph = [&](QStringView paragraph, int level) { pieces.add(paragraph, level); };
    {
        ZipArchive::XmlPart part(zip, body);
        text.walk(part.reader(), [&] { return pieces.stopped(); });
        // Checked before finish(), because a stopped walk leaves the part half read, which is no
        // sign of damage.
        if (pieces.stopped()) {
            result.outcome = DocumentReadOutcome::Cancelled;
            return result;
        }
        part.finish();
    }
    // Only now are the references known, since the walk over the body collects them. Footnotes
    // come before endnotes.
    for (const QString& note : notesInOrder(footnotes, text.footnoteReferences))
        pieces.add(note, 0);
    for (const QString& note : notesInOrder(endnotes, text.endnoteReferences)) pieces.add(note, 0);
    // Sends what is left below pieceSize. If a stop came meanwhile, the rest was withheld, so the
    // outcome has to say so.
    pieces.deliver();
    if (pieces.stopped()) result.outcome = DocumentReadOutcome::Cancelled;
    return result;
}

// ---- ODT ----

constexpr QStringView textNamespace = u"urn:oasis:names:tc:opendocument:xmlns:text:1.0";
constexpr QStringView officeNamespace = u"urn:oasis:names:tc:opendocument:xmlns:office:1.0";

// What is not the document's text: note numbers, deleted text kept for tracking changes,
// comments, declarations, and the descriptions of pictures.
bool isSkippedOdt(QStringView uri, QStringView name) {
    // The namespace is compared as well as the name, because the same local name can mean
    // something else elsewhere: a title is skipped only as part of a drawing.
    if (uri == textNamespace)
        return name == u"note-citation" || name == u"tracked-changes" ||
               name == u"sequence-decls" || name == u"variable-decls" ||
               name == u"user-field-decls";
    if (uri == officeNamespace) return name == u"annotation";
    if (uri == u"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0")
        return name == u"title" || name == u"desc";
    return false;
}

/// The paragraphs and headings of content.xml; the bodies of its notes gathered apart.
class OdtText {
public:
    // Filled by walk() in the order the notes end; the caller adds them after the body.
    QStringList notes;

    void walk(QXmlStreamReader& xml, Pieces& pieces) {
        struct Paragraph {
            QString text;
            int level = 0;
        };
        QList<Paragraph> open;  // a frame's paragraphs are inside another
        // A note stands inside the paragraph that refers to it. That paragraph stays open below
        // the note's own ones and goes on when the note ends.
        QStringList noteTexts;  // the notes we are in
        bool inBody = false;
        int skipped = 0;
        while (!xml.atEnd() && !pieces.stopped()) {
            const QXmlStreamReader::TokenType token = xml.readNext();
            if (token == QXmlStreamReader::StartElement) {
                if (skipped > 0) {
                    ++skipped;
                    continue;
                }
                const QStringView uri = xml.namespaceUri(), name = xml.name();
                // Whatever comes before the body, such as styles and font declarations, is passed
                // over.
                if (uri == officeNamespace && name == u"body") inBody = true;
                if (!inBody) continue;
                if (isSkippedOdt(uri, name)) {
                    skipped = 1;
                    continue;
                }
                if (uri != textNamespace) continue;
                if (name == u"p") {
                    open.append(Paragraph());
                } else if (name == u"h") {
                    bool ok = false;
                    const int level = attribute(xml.attributes(), u"outline-level").toInt(&ok);
                    // A heading without a readable level becomes a chapter of the first level
                    // instead of body text.
                    open.append({QString(), ok ? clampedLevel(level) : 1});
                } else if (name == u"note") {
                    noteTexts.append(QString());
                } else if ((name == u"s" || name == u"tab" || name == u"line-break") &&
                           !open.isEmpty()) {
                    // White space kept as elements; each adds one space, whatever count it
                    // carries.
                    open.last().text += u' ';
                }
            } else if (token == QXmlStreamReader::EndElement) {
                if (skipped > 0) {
                    --skipped;
                    continue;
                }
                // Only elements of the text namespace opened anything above, so other ends have
                // nothing to close.
                if (!inBody || xml.namespaceUri() != textNamespace) continue;
                const QStringView name = xml.name();
                if ((name == u"p" || name == u"h") && !open.isEmpty()) {
                    const Paragraph paragraph = open.takeLast();
                    // Inside a note the paragraph goes to the innermost note, and its heading
                    // level is dropped.
                    if (!noteTexts.isEmpty())
                        noteTexts.last() += u' ' + paragraph.text;
                    else
                        pieces.add(paragraph.text, paragraph.level);
                } else if (name == u"note" && !noteTexts.isEmpty()) {
                    notes << noteTexts.takeLast();
                }
            } else if (token == QXmlStreamReader::Characters) {
                // Unlike in DOCX, text counts at any depth in a paragraph, so spans and links need
                // no handling of their own.
                if (inBody && skipped == 0 && !open.isEmpty()) open.last().text += xml.text();
            }
        }
    }
};

// A document saved with a password has its content encrypted, as its manifest says.
void refuseEncrypted(ZipArchive& zip) {
    const QString manifest = QStringLiteral("META-INF/manifest.xml");
    if (!zip.contains(manifest)) return;
    ZipArchive::XmlPart part(zip, manifest);
    QXmlStreamReader& xml = part.reader();
    // Encryption is declared per file: encryption-data counts only inside the entry for
    // content.xml, so an encrypted picture alone does not refuse the document.
    bool contentEntry = false, encrypted = false;
    while (!xml.atEnd() && !encrypted) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::EndElement && xml.name() == u"file-entry")
            contentEntry = false;
        if (token != QXmlStreamReader::StartElement) continue;
        if (xml.name() == u"file-entry")
            contentEntry = attribute(xml.attributes(), u"full-path") == u"content.xml";
        else if (xml.name() == u"encryption-data" && contentEntry)
            encrypted = true;
    }
    // The result is not used: a manifest in which no encryption was found does not decide whether
    // the document can be read.
    if (!encrypted) part.finishLeniently();
    if (encrypted)
        throw EFOpenError(QCoreApplication::translate(
                              "ZipDocuments",
                              "Cannot open file \"%1\". It is encrypted with a password; save it "
                              "without one in its office program to read it here.")
                              .arg(zip.path()));
}

DocumentReadResult readOdt(const DocumentReadRequest& request) {
    ZipArchive zip(request.path, request.stop);
    const QString content = QStringLiteral("content.xml");
    if (!zip.contains(content)) throw zip.damaged(ZipArchive::missingPart(content));
    // Must come before the content is parsed, as encrypted bytes are not XML and the user would be
    // told of damage instead of a password.
    refuseEncrypted(zip);
    DocumentReadResult result;
    result.format = DocumentFormat::Odt;
    result.title = metadataTitle(zip, QStringLiteral("meta.xml"));

    Pieces pieces(request);
    OdtText text;
    {
        ZipArchive::XmlPart part(zip, content);
        text.walk(part.reader(), pieces);
        if (pieces.stopped()) {
            result.outcome = DocumentReadOutcome::Cancelled;
            return result;
        }
        part.finish();
    }
    for (const QString& note : std::as_const(text.notes)) pieces.add(note, 0);
    pieces.deliver();
    if (pieces.stopped()) result.outcome = DocumentReadOutcome::Cancelled;
    return result;
}

}  // namespace

namespace OfficeReader {

// Any format other than Odt is read as DOCX, so the caller must have settled the format before.
DocumentReadResult read(const DocumentReadRequest& request, DocumentFormat format) {
    return readGuarded(request.path, format, [&] {
        return format == DocumentFormat::Odt ? readOdt(request) : readDocx(request);
    });
}

}  // namespace OfficeReader
