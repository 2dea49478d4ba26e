#include "documents/EpubReader.h"

#include <QCoreApplication>
#include <QHash>
#include <QList>
#include <algorithm>
#include <optional>

#include "documents/DocumentErrors.h"
#include "documents/PlainTextBuilder.h"
#include "documents/XhtmlParagraphs.h"
#include "documents/ZipArchive.h"

namespace {

// The largest content document read again when HTML's entities broke it.
constexpr qint64 maxRereadBytes = qint64(32) << 20;

// Font obfuscation is no protection: the text is readable.
bool isFontObfuscation(QStringView algorithm) {
    return algorithm == u"http://www.idpf.org/2008/embedding" ||
           algorithm == u"http://ns.adobe.com/pdf/enc#RC";
}

QString tableOfContentsMissing() {
    return QCoreApplication::translate("ZipDocuments", "its table of contents is missing");
}

// A table of contents' entry, in the order it lists them.
struct TocEntry {
    QString title;
    QString part;      // its document in the archive
    QString fragment;  // the id it points to, empty for the document's start
    int level = 1;
};

struct ManifestItem {
    QString href;  // resolved
    QString mediaType;
    QString properties;
};

struct Package {
    QString title;
    QStringList spine;  // parts, in reading order
    QString navPart;    // EPUB 3's navigation document
    QString ncxPart;    // EPUB 2's
};

// XHTML 1.1's doctype in place of HTML's, or of none, so HTML's named entities are entity
// references rather than errors; false when the document has a doctype of its own.
bool withXhtmlDoctype(QByteArray& bytes) {
    static const QByteArray doctype = R"(<!DOCTYPE html PUBLIC "-//W3C//DTD XHTML 1.1//EN" )"
                                      R"("http://www.w3.org/TR/xhtml11/DTD/xhtml11.dtd">)";
    qsizetype at = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    if (bytes.sliced(at).startsWith("<?xml")) {
        const qsizetype end = bytes.indexOf("?>", at);
        if (end < 0) return false;
        at = end + 2;
    }
    const qsizetype root = bytes.indexOf("<html", at);
    if (root < 0) return false;
    const qsizetype existing = bytes.first(root).toLower().indexOf("<!doctype", at);
    if (existing < 0) {
        bytes.insert(at, doctype);
        return true;
    }
    const qsizetype end = bytes.indexOf('>', existing);
    if (end < 0 || end > root) return false;
    const QByteArray declaration = bytes.sliced(existing, end - existing).toUpper();
    if (declaration.contains("PUBLIC") || declaration.contains("SYSTEM") ||
        declaration.contains('['))
        return false;
    bytes.replace(existing, end + 1 - existing, doctype);
    return true;
}

QString fragmentOf(QStringView href) {
    const qsizetype hash = href.indexOf(u'#');
    return hash < 0 ? QString() : href.sliced(hash + 1).toString();
}

QString rootFile(ZipArchive& zip) {
    const QString container = QStringLiteral("META-INF/container.xml");
    if (!zip.contains(container)) throw zip.damaged(tableOfContentsMissing());
    ZipArchive::XmlPart part(zip, container);
    QXmlStreamReader& xml = part.reader();
    QString first, package;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"rootfile") continue;
        const QString path = xml.attributes().value(QStringLiteral("full-path")).toString();
        if (first.isEmpty()) first = path;
        if (package.isEmpty() && xml.attributes().value(QStringLiteral("media-type")) ==
                                     u"application/oebps-package+xml")
            package = path;
    }
    part.finish();
    const QString found = package.isEmpty() ? first : package;
    if (found.isEmpty() || !zip.contains(found)) throw zip.damaged(tableOfContentsMissing());
    return found;
}

Package readPackage(ZipArchive& zip, const QString& opf) {
    ZipArchive::XmlPart part(zip, opf);
    QXmlStreamReader& xml = part.reader();
    QHash<QString, ManifestItem> manifest;
    QStringList spineIds;
    QString tocId;
    Package package;
    bool inMetadata = false;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::EndElement && xml.name() == u"metadata") inMetadata = false;
        if (token != QXmlStreamReader::StartElement) continue;
        const QStringView name = xml.name();
        const QXmlStreamAttributes attributes = xml.attributes();
        if (name == u"metadata") {
            inMetadata = true;
        } else if (inMetadata && name == u"title" && package.title.isEmpty()) {
            package.title =
                xml.readElementText(QXmlStreamReader::IncludeChildElements).simplified();
        } else if (name == u"item") {
            manifest.insert(attributes.value(QStringLiteral("id")).toString(),
                            {ZipArchive::resolve(opf, attributes.value(QStringLiteral("href"))),
                             attributes.value(QStringLiteral("media-type")).toString(),
                             attributes.value(QStringLiteral("properties")).toString()});
        } else if (name == u"spine") {
            tocId = attributes.value(QStringLiteral("toc")).toString();
        } else if (name == u"itemref") {
            spineIds << attributes.value(QStringLiteral("idref")).toString();
        }
    }
    part.finish();

    for (const QString& id : spineIds) {
        const auto item = manifest.constFind(id);
        if (item == manifest.cend()) continue;  // a dangling reference holds nothing to read
        if (item->mediaType.startsWith(u"image/")) continue;
        if (!zip.contains(item->href)) throw zip.damaged(ZipArchive::missingPart(item->href));
        package.spine << zip.find(item->href);
    }
    if (package.spine.isEmpty())
        throw zip.damaged(QCoreApplication::translate("ZipDocuments", "it lists no text to read"));
    for (auto item = manifest.cbegin(); item != manifest.cend(); ++item) {
        if (item->properties.split(u' ').contains(u"nav") && zip.contains(item->href))
            package.navPart = zip.find(item->href);
        if (item->mediaType == u"application/x-dtbncx+xml" && zip.contains(item->href) &&
            (package.ncxPart.isEmpty() || item.key() == tocId))
            package.ncxPart = zip.find(item->href);
    }
    return package;
}

// Content documents encrypted with anything but font obfuscation are copy protection.
void refuseProtected(ZipArchive& zip, const Package& package) {
    const QString encryption = QStringLiteral("META-INF/encryption.xml");
    if (!zip.contains(encryption)) return;
    ZipArchive::XmlPart part(zip, encryption);
    QXmlStreamReader& xml = part.reader();
    QString algorithm;
    bool isProtected = false;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        if (xml.name() == u"EncryptedData") {
            algorithm.clear();
        } else if (xml.name() == u"EncryptionMethod") {
            algorithm = xml.attributes().value(QStringLiteral("Algorithm")).toString();
        } else if (xml.name() == u"CipherReference" && !isFontObfuscation(algorithm)) {
            const QString target =
                ZipArchive::resolve(QString(), xml.attributes().value(QStringLiteral("URI")));
            if (package.spine.contains(zip.find(target))) isProtected = true;
        }
    }
    part.finish();
    if (isProtected) throw DocumentErrors::copyProtected(zip.path());
}

// EPUB 3: the <nav epub:type="toc"> of the navigation document, its nested lists as levels.
QList<TocEntry> readNav(ZipArchive& zip, const QString& nav) {
    ZipArchive::XmlPart part(zip, nav);
    QXmlStreamReader& xml = part.reader();
    QList<TocEntry> entries;
    int navDepth = 0;       // element depth inside the table of contents' nav, 0 outside
    int listDepth = 0;      // nested <li>
    int labelDepth = 0;     // element depth inside an entry's <a> or <span>
    bool labelled = false;  // the current <li> has its label
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QStringView name = xml.name();
            if (navDepth == 0) {
                const QStringList types = xml.attributes()
                                              .value(QStringLiteral("http://www.idpf.org/2007/ops"),
                                                     QStringLiteral("type"))
                                              .toString()
                                              .split(u' ');
                if (name == u"nav" && types.contains(u"toc")) navDepth = 1;
                continue;
            }
            ++navDepth;
            if (labelDepth > 0) {
                ++labelDepth;
            } else if (name == u"li") {
                ++listDepth;
                labelled = false;
            } else if ((name == u"a" || name == u"span") && listDepth > 0 && !labelled) {
                labelled = true;
                labelDepth = 1;
                const QString href = xml.attributes().value(QStringLiteral("href")).toString();
                entries.append({QString(),
                                href.isEmpty() ? QString() : ZipArchive::resolve(nav, href),
                                fragmentOf(href), listDepth});
            }
        } else if (token == QXmlStreamReader::EndElement && navDepth > 0) {
            --navDepth;
            if (labelDepth > 0)
                --labelDepth;
            else if (xml.name() == u"li")
                --listDepth;
            if (navDepth == 0) break;  // the first table of contents only
        } else if ((token == QXmlStreamReader::Characters ||
                    token == QXmlStreamReader::EntityReference) &&
                   labelDepth > 0) {
            entries.last().title += token == QXmlStreamReader::Characters
                                        ? xml.text().toString()
                                        : htmlEntityText(xml.name());
        }
    }
    // A broken table of contents costs its chapters, not the book.
    part.finishLeniently();
    return entries;
}

// EPUB 2: the navMap of toc.ncx, nested navPoints as levels.
QList<TocEntry> readNcx(ZipArchive& zip, const QString& ncx) {
    ZipArchive::XmlPart part(zip, ncx);
    QXmlStreamReader& xml = part.reader();
    QList<TocEntry> entries;
    QList<qsizetype> open;  // the entries of the navPoints we are in
    bool inMap = false, inLabel = false;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        const QStringView name = xml.name();
        if (token == QXmlStreamReader::StartElement) {
            if (name == u"navMap") inMap = true;
            if (!inMap) continue;
            if (name == u"navPoint") {
                open.append(entries.size());
                entries.append({{}, {}, {}, int(open.size())});
            } else if (name == u"navLabel" && !open.isEmpty()) {
                inLabel = entries[open.last()].title.isEmpty();
            } else if (name == u"text" && inLabel) {
                entries[open.last()].title = xml.readElementText();
            } else if (name == u"content" && !open.isEmpty()) {
                const QString src = xml.attributes().value(QStringLiteral("src")).toString();
                if (!src.isEmpty() && entries[open.last()].part.isEmpty()) {
                    entries[open.last()].part = ZipArchive::resolve(ncx, src);
                    entries[open.last()].fragment = fragmentOf(src);
                }
            }
        } else if (token == QXmlStreamReader::EndElement && inMap) {
            if (name == u"navPoint" && !open.isEmpty()) open.removeLast();
            if (name == u"navLabel") inLabel = false;
            if (name == u"navMap") break;
        }
    }
    part.finishLeniently();
    return entries;
}

// The text of the spine's documents as pieces, with the table of contents' chapters placed
// at the paragraphs their targets start.
class SpineText : public XhtmlParagraphs {
public:
    explicit SpineText(const QList<TocEntry>& entries) {
        for (const TocEntry& entry : entries) {
            const QString title = entry.title.simplified();
            if (title.isEmpty() || entry.part.isEmpty()) continue;
            targets[entry.part].append({title, entry.fragment, entry.level});
        }
    }

    /// Reads one document of the spine into the pending piece.
    void readDocument(ZipArchive& zip, const QString& name) {
        const QList<Target> inPart = targets.take(name);
        anchors.clear();
        for (const Target& target : inPart) {
            if (target.fragment.isEmpty())
                waiting.append({target.title, 0, target.level});
            else
                anchors[target.fragment].append({target.title, 0, target.level});
        }
        partStart = -1;
        const QList<DocumentChapter> waitingBefore = waiting;
        const QHash<QString, QList<DocumentChapter>> anchorsBefore = anchors;
        std::optional<EFOpenError> invalid;
        {
            ZipArchive::XmlPart part(zip, name);
            walk(part.reader());
            if (!part.finishLeniently()) invalid = zip.invalidXml(name, part.reader());
        }
        if (invalid) {
            // HTML's named entities (&nbsp;) break XHTML that has no external doctype to
            // excuse them: read it again from the start with one.
            // Only XHTML without an external doctype, and no part larger than a book, is read
            // again: what is not XHTML (a run of zeros) is refused at its first bytes.
            QByteArray bytes = zip.read(name, 4096);
            if (!withXhtmlDoctype(bytes)) throw *invalid;
            bytes = zip.read(name, maxRereadBytes + 1);
            if (bytes.size() > maxRereadBytes || !withXhtmlDoctype(bytes)) throw *invalid;
            text = PlainTextBuilder(delivered);
            found.clear();
            waiting = waitingBefore;
            anchors = anchorsBefore;
            partStart = -1;
            QXmlStreamReader again(bytes);
            walk(again);
            if (again.hasError()) throw *invalid;
        }
        // Targets not found start where their document does.
        for (const QList<DocumentChapter>& rest : std::as_const(anchors)) {
            for (DocumentChapter chapter : rest) {
                if (partStart < 0) {
                    waiting.append(chapter);
                } else {
                    chapter.position = partStart;
                    found.append(chapter);
                }
            }
        }
        anchors.clear();
    }

    DocumentPiece take() {
        DocumentPiece piece = text.take();
        delivered += piece.text.size();
        std::stable_sort(found.begin(), found.end(),
                         [](const auto& a, const auto& b) { return a.position < b.position; });
        piece.chapters = std::move(found);
        found.clear();
        return piece;
    }

protected:
    void paragraph(QStringView paragraphText) override {
        const qsizetype before = delivered + text.pendingSize();
        text.addParagraph(paragraphText);
        if (delivered + text.pendingSize() == before) return;  // nothing but space
        const qsizetype position = before > 0 ? before + 2 : 0;
        if (partStart < 0) partStart = position;
        for (DocumentChapter& chapter : waiting) {
            chapter.position = position;
            found.append(std::move(chapter));
        }
        waiting.clear();
    }
    void anchor(QStringView id) override {
        const auto it = anchors.find(id.toString());
        if (it == anchors.end()) return;
        waiting.append(*it);
        anchors.erase(it);
    }

private:
    struct Target {
        QString title;
        QString fragment;
        int level = 1;
    };

    QHash<QString, QList<Target>> targets;           // by document
    QHash<QString, QList<DocumentChapter>> anchors;  // of the document being read, by id
    QList<DocumentChapter> waiting;                  // placed at the next paragraph
    QList<DocumentChapter> found;                    // placed, not yet delivered
    PlainTextBuilder text;
    qsizetype delivered = 0;
    qsizetype partStart = -1;  // the current document's first paragraph
};

DocumentReadResult readEpub(const DocumentReadRequest& request) {
    ZipArchive zip(request.path, request.stop);
    if (zip.contains(QStringLiteral("META-INF/rights.xml")))
        throw DocumentErrors::copyProtected(zip.path());
    const Package package = readPackage(zip, rootFile(zip));
    refuseProtected(zip, package);
    QList<TocEntry> entries;
    if (!package.navPart.isEmpty()) entries = readNav(zip, package.navPart);
    if (entries.isEmpty() && !package.ncxPart.isEmpty()) entries = readNcx(zip, package.ncxPart);
    for (TocEntry& entry : entries)
        if (!entry.part.isEmpty()) entry.part = zip.find(entry.part);

    DocumentReadResult result;
    result.format = DocumentFormat::Epub;
    result.title = package.title;
    SpineText text(entries);
    for (const QString& part : package.spine) {
        if (request.stop.stop_requested()) throw ReadingStopped();
        text.readDocument(zip, part);
        if (request.stop.stop_requested()) throw ReadingStopped();
        DocumentPiece piece = text.take();
        if (!piece.text.isEmpty()) request.deliver(std::move(piece));
    }
    return result;
}

}  // namespace

namespace EpubReader {

DocumentReadResult read(const DocumentReadRequest& request) {
    return readGuarded(request.path, DocumentFormat::Epub, [&] { return readEpub(request); });
}

}  // namespace EpubReader
