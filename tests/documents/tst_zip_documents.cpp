// EPUB, DOCX and ODT beyond the plain two chapters: documents refused with their reason
// (damaged, copy-protected, encrypted, unpacking too large) before any text goes out; notes at
// the end and list items as paragraphs; an EPUB's nested and fragment chapters; stopping.
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include "ZipFixtures.h"
#include "documents/DocumentReader.h"
#include "documents/ZipArchive.h"

using namespace ZipFixtures;

Q_DECLARE_METATYPE(QList<ZipFixtures::Entry>)

namespace {

struct Read {
    DocumentReadResult result;
    QString text;
    QList<DocumentChapter> chapters;
    int pieces = 0;
    QString error;
};

Read readDocument(const QString& path, std::stop_source* stopAfterFirst = nullptr) {
    Read read;
    DocumentReadRequest request;
    request.path = path;
    if (stopAfterFirst) request.stop = stopAfterFirst->get_token();
    request.deliver = [&](DocumentPiece piece) {
        ++read.pieces;
        read.text += piece.text;
        read.chapters += piece.chapters;
        if (stopAfterFirst) stopAfterFirst->request_stop();
    };
    try {
        read.result = DocumentReader::read(request);
    } catch (const EFOpenError& error) {
        read.error = error.Message;
    }
    return read;
}

// An EPUB whose content is encrypted as encryption.xml says, with the given algorithm.
QList<Entry> encryptedEpub(const QByteArray& algorithm, const QByteArray& uri) {
    QList<Entry> entries = epub3();
    entries.insert(1, {QStringLiteral("META-INF/encryption.xml"),
                       R"(<encryption xmlns="urn:oasis:names:tc:opendocument:xmlns:container" )"
                       R"(xmlns:enc="http://www.w3.org/2001/04/xmlenc#"><enc:EncryptedData>)"
                       R"(<enc:EncryptionMethod Algorithm=")" +
                           algorithm + R"("/><enc:CipherData><enc:CipherReference URI=")" + uri +
                           R"("/></enc:CipherData></enc:EncryptedData></encryption>)"});
    return entries;
}

QList<Entry> without(QList<Entry> entries, const QString& name) {
    entries.removeIf([&](const Entry& entry) { return entry.name == name; });
    return entries;
}

QList<Entry> replaced(QList<Entry> entries, const QString& name, const QByteArray& bytes) {
    for (Entry& entry : entries)
        if (entry.name == name) entry.bytes = bytes;
    return entries;
}

}  // namespace

class TestZipDocuments : public QObject {
    Q_OBJECT
    QTemporaryDir folder;

    QString write(const QList<Entry>& entries, const QString& name,
                  const std::function<QByteArray()>& chunks = {}) {
        const QString path = folder.filePath(name);
        QFile::remove(path);
        if (!writeZip(path, entries, chunks)) qFatal("cannot write %s", qPrintable(path));
        return path;
    }

private slots:
    void initTestCase() { QVERIFY(folder.isValid()); }
    void cleanup() { setUnpackedBudgetForTesting(0); }

    // Each is refused with its reason, and no text went out before.
    void refused_data() {
        QTest::addColumn<QList<Entry>>("entries");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("truncated");   // to two thirds of its size
        QTest::addColumn<QString>("message");  // %1 the path, %2 the file's name; "…" Qt's own
        const QString damaged =
            QStringLiteral("Cannot open file \"%1\". The document is damaged: ");
        const QString incomplete = damaged + QStringLiteral("it is not a complete zip archive");
        QTest::newRow("truncated EPUB") << epub3() << "a.epub" << true << incomplete;
        QTest::newRow("truncated DOCX") << twoChapterDocx() << "a.docx" << true << incomplete;
        QTest::newRow("truncated ODT") << twoChapterOdt() << "a.odt" << true << incomplete;
        QTest::newRow("EPUB without container")
            << without(epub3(), QStringLiteral("META-INF/container.xml")) << "a.epub" << false
            << damaged + QStringLiteral("its table of contents is missing");
        QTest::newRow("EPUB chapter missing")
            << without(epub3(), QStringLiteral("OEBPS/text/chapter2.xhtml")) << "a.epub" << false
            << damaged + QStringLiteral("its part \"OEBPS/text/chapter2.xhtml\" is missing");
        QTest::newRow("EPUB chapter not XML")
            << replaced(epub3(), QStringLiteral("OEBPS/text/chapter 1.xhtml"), "<html><p>x</html>")
            << "a.epub" << false
            << damaged + QStringLiteral(
                             "its part \"OEBPS/text/chapter 1.xhtml\" is not valid XML "
                             "(line 1: …");
        QTest::newRow("DOCX without body")
            << without(twoChapterDocx(), QStringLiteral("word/document.xml")) << "a.docx" << false
            << damaged + QStringLiteral("its part \"word/document.xml\" is missing");
        QTest::newRow("DOCX footnotes not XML")
            << docx(wordParagraph("Body"), {}, "<w:footnote>") << "a.docx" << false
            << damaged + QStringLiteral(
                             "its part \"word/footnotes.xml\" is not valid XML "
                             "(line 1: …");

        const QString protectedMessage =
            QStringLiteral("\"%2\" is protected against copying and cannot be read.");
        QTest::newRow("EPUB with encrypted chapters")
            << encryptedEpub("http://www.w3.org/2001/04/xmlenc#aes128-cbc",
                             "OEBPS/text/chapter%201.xhtml")
            << "a.epub" << false << protectedMessage;
        QList<Entry> rights = epub3();
        rights.append({QStringLiteral("META-INF/rights.xml"), "<rights/>"});
        QTest::newRow("EPUB with rights") << rights << "a.epub" << false << protectedMessage;
        QList<Entry> encryptedOdt = twoChapterOdt();
        encryptedOdt[1].bytes.replace(
            R"(manifest:media-type="text/xml"/>)",
            R"(manifest:media-type="text/xml"><manifest:encryption-data/></manifest:file-entry>)");
        QTest::newRow("ODT with a password")
            << encryptedOdt << "a.odt" << false
            << QStringLiteral(
                   "Cannot open file \"%1\". It is encrypted with a password; save it "
                   "without one in its office program to read it here.");
    }
    void refused() {
        QFETCH(QList<Entry>, entries);
        QFETCH(QString, name);
        QFETCH(bool, truncated);
        QFETCH(QString, message);
        const QString path = write(entries, name);
        if (truncated) QVERIFY(QFile::resize(path, QFileInfo(path).size() * 2 / 3));
        const auto filled = [&](QString text) {
            return text.replace(QStringLiteral("%1"), path).replace(QStringLiteral("%2"), name);
        };
        const Read read = readDocument(path);
        if (message.endsWith(u'…'))
            QVERIFY2(read.error.startsWith(filled(message.chopped(1))), qPrintable(read.error));
        else
            QCOMPARE(read.error, filled(message));
        QCOMPARE(read.pieces, 0);
    }

    // Only what is unpacked counts, as it is read: a small zip that unpacks past the limit is
    // refused without holding what it unpacks to.
    void unpackedTooLarge_data() {
        QTest::addColumn<QList<Entry>>("entries");
        QTest::addColumn<QString>("name");
        QList<Entry> docxBomb = twoChapterDocx();
        std::rotate(docxBomb.begin() + 2, docxBomb.begin() + 3, docxBomb.end());
        docxBomb.last().bytes = wordXml("document", "<w:body>").chopped(13);
        QTest::newRow("DOCX body") << docxBomb << "bomb.docx";
        QList<Entry> epubBomb = epub3();
        epubBomb.move(2, epubBomb.size() - 1);  // the package document
        epubBomb.last().bytes.chop(QByteArrayView("</package>").size());
        QTest::newRow("EPUB package") << epubBomb << "bomb.epub";
    }
    void unpackedTooLarge() {
        QFETCH(QList<Entry>, entries);
        QFETCH(QString, name);
        constexpr qsizetype budget = 1 << 20;
        setUnpackedBudgetForTesting(budget);
        int chunks = 0;
        const QString path = write(entries, name, [&] {
            return ++chunks <= 64 ? QByteArray(64 * 1024, ' ') : QByteArray();
        });
        QVERIFY(QFileInfo(path).size() < budget / 16);
        const Read read = readDocument(path);
        QCOMPARE(read.error, DocumentErrors::tooLargeUnpacked(path).Message);
        QCOMPARE(read.pieces, 0);
    }

    // Notes go after the body, one paragraph each, in the order the body refers to them; list
    // items stay paragraphs; a note's number, the separators, a comment and a shape's fallback
    // copy are not read.
    void notesAndLists_data() {
        QTest::addColumn<QList<Entry>>("entries");
        QTest::addColumn<QString>("name");
        const QByteArray item = R"(<w:pPr><w:numPr><w:ilvl w:val="0"/><w:numId w:val="1"/>)"
                                R"(</w:numPr></w:pPr>)";
        QTest::newRow("DOCX")
            << docx(
                   wordParagraph("Shopping", "Sub") +
                       R"(<w:p><w:r><w:t>Buy these:</w:t></w:r><w:r><w:footnoteReference w:id="1"/></w:r></w:p>)"
                       "<w:p>" +
                       item + "<w:r><w:t>Apples</w:t></w:r></w:p><w:p>" + item +
                       "<w:r><w:t>Pears</w:t></w:r></w:p>"
                       R"(<w:p><w:r><w:t>Done.</w:t><w:footnoteReference w:id="2"/></w:r></w:p>)"
                       R"(<w:p><w:r><mc:AlternateContent><mc:Choice Requires="wps"><w:txbxContent>)" +
                       wordParagraph("Shape text") +
                       "</w:txbxContent></mc:Choice><mc:Fallback><w:txbxContent>" +
                       wordParagraph("Shape text") +
                       "</w:txbxContent></mc:Fallback></mc:AlternateContent></w:r></w:p>",
                   R"(<w:style w:type="paragraph" w:styleId="Base"><w:name w:val="Base"/><w:pPr>)"
                   R"(<w:outlineLvl w:val="1"/></w:pPr></w:style><w:style w:type="paragraph" )"
                   R"(w:styleId="Sub"><w:name w:val="Sub"/><w:basedOn w:val="Base"/></w:style>)",
                   R"(<w:footnote w:type="separator" w:id="-1"><w:p><w:r><w:separator/><w:t>-</w:t></w:r></w:p></w:footnote>)"
                   R"(<w:footnote w:type="continuationSeparator" w:id="0"><w:p><w:r><w:t>-</w:t></w:r></w:p></w:footnote>)"
                   R"(<w:footnote w:id="2">)" +
                       wordParagraph("Second note.") + R"(</w:footnote><w:footnote w:id="1">)" +
                       wordParagraph("First note,") + wordParagraph("in two paragraphs.") +
                       "</w:footnote>")
            << "notes.docx";
        QTest::newRow("ODT")
            << odt(R"(<text:h text:outline-level="2">Shopping</text:h><text:p>Buy these:<text:note )"
                   R"(text:note-class="footnote"><text:note-citation>1</text:note-citation><text:note-body>)"
                   R"(<text:p>First note,</text:p><text:p>in two paragraphs.</text:p></text:note-body>)"
                   R"(</text:note></text:p><text:list><text:list-item><text:p>Apples</text:p></text:list-item>)"
                   R"(<text:list-item><text:p>Pears</text:p></text:list-item></text:list><text:p>Done.)"
                   R"(<office:annotation><text:p>A comment</text:p></office:annotation><text:note )"
                   R"(text:note-class="footnote"><text:note-citation>2</text:note-citation><text:note-body>)"
                   R"(<text:p>Second note.</text:p></text:note-body></text:note></text:p><text:p><draw:frame )"
                   R"(xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"><draw:text-box>)"
                   R"(<text:p>Shape text</text:p></draw:text-box></draw:frame></text:p>)")
            << "notes.odt";
    }
    void notesAndLists() {
        QFETCH(QList<Entry>, entries);
        QFETCH(QString, name);
        const Read read = readDocument(write(entries, name));
        QCOMPARE(read.error, QString());
        QCOMPARE(read.text, QStringLiteral("Shopping\n\nBuy these:\n\nApples\n\nPears\n\nDone.\n\n"
                                           "Shape text\n\nFirst note, in two paragraphs.\n\n"
                                           "Second note."));
        QCOMPARE(read.chapters, (QList<DocumentChapter>{{QStringLiteral("Shopping"), 0, 2}}));
    }

    // Nested entries are deeper levels; an entry starts at the paragraph of the element its
    // fragment names, at its document's start when there is no such element, and at the next
    // text when its document has none. Entries of no document are left out.
    void epubChapters() {
        QList<Entry> entries = {
            epubMimetype(),
            {QStringLiteral("META-INF/container.xml"), containerXml("book.opf")},
            {QStringLiteral("book.opf"),
             opfXml("Book",
                    {{"nav", "nav.xhtml", "application/xhtml+xml", "nav"},
                     {"title", "title.xhtml", "application/xhtml+xml"},
                     {"body", "body.xhtml", "application/xhtml+xml"}},
                    {"title", "body"})},
            {QStringLiteral("nav.xhtml"),
             navXhtml(R"(<li><a href="title.xhtml">Title Page</a></li>)"
                      R"(<li><span>Part One</span><ol>)"
                      R"(<li><a href="body.xhtml#one">One</a><ol><li><a href="body.xhtml#one-a">)"
                      R"(One A</a></li></ol></li>)"
                      R"(<li><a href="body.xhtml#two">Two</a></li>)"
                      R"(<li><a href="body.xhtml#nowhere">Lost</a></li>)"
                      R"(<li><a href="elsewhere.xhtml">Gone</a></li></ol></li>)")},
            {QStringLiteral("title.xhtml"), xhtml(R"(<div><img src="cover.png" alt=""/></div>)")},
            {QStringLiteral("body.xhtml"),
             xhtml(R"(<h1 id="one">One</h1><p>Text of one.</p><p>More <span id="one-a"/>text.</p>)"
                   R"(<h1 id="two">Two</h1><p>Text of two.</p>)")},
        };
        const Read read = readDocument(write(entries, QStringLiteral("chapters.epub")));
        QCOMPARE(read.error, QString());
        QCOMPARE(read.result.title, QStringLiteral("Book"));
        QCOMPARE(read.text,
                 QStringLiteral("One\n\nText of one.\n\nMore text.\n\nTwo\n\nText of two."));
        const qsizetype more = read.text.indexOf(u"More"), two = read.text.indexOf(u"Two");
        const QList<DocumentChapter> expected = {
            {QStringLiteral("Title Page"), 0, 1}, {QStringLiteral("One"), 0, 2},
            {QStringLiteral("Lost"), 0, 2},       {QStringLiteral("One A"), more, 3},
            {QStringLiteral("Two"), two, 2},
        };
        QCOMPARE(read.chapters, expected);
    }

    // HTML's named entities read as their characters, also where the document's doctype is
    // HTML's own or missing, which leaves XML without their names.
    void epubHtmlEntities() {
        const QByteArray plain = xhtml("<p>a&nbsp;b&mdash;c&unknown;d</p>");
        QList<Entry> entries = epub3();
        entries = replaced(entries, QStringLiteral("OEBPS/text/chapter 1.xhtml"),
                           QByteArray(plain).replace("?>", "?><!DOCTYPE html>"));
        entries = replaced(entries, QStringLiteral("OEBPS/text/chapter2.xhtml"),
                           xhtml(R"(<p id="second">e&hellip;</p>)"));
        const Read read = readDocument(write(entries, QStringLiteral("entities.epub")));
        QCOMPARE(read.error, QString());
        QCOMPARE(read.text, QStringLiteral("a\u00a0b\u2014cd\n\ne\u2026"));
        QCOMPARE(read.chapters,
                 (QList<DocumentChapter>{{ZipFixtures::firstTitle, 0, 1},
                                         {ZipFixtures::secondTitle, read.text.indexOf(u'e'), 1}}));
    }

    // A stop asked for while the first document is delivered ends the reading there.
    void stopBetweenDocuments() {
        std::stop_source stop;
        const Read read = readDocument(write(epub3(), QStringLiteral("stop.epub")), &stop);
        QCOMPARE(read.error, QString());
        QCOMPARE(read.result.outcome, DocumentReadOutcome::Cancelled);
        QCOMPARE(read.pieces, 1);
        QCOMPARE(read.text, QString(ZipFixtures::firstTitle + QStringLiteral("\n\n") +
                                    ZipFixtures::firstText));
    }
};

QTEST_GUILESS_MAIN(TestZipDocuments)
#include "tst_zip_documents.moc"
