// Every kind of document holding the same two chapters reads as the same text with the same
// chapters, and is recognised by its content whatever its name.
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "ZipFixtures.h"
#include "documents/DocumentReader.h"

Q_DECLARE_METATYPE(DocumentFormat)

namespace {

struct Read {
    DocumentReadResult result;
    QString text;
    QList<DocumentChapter> chapters;
};

Read readDocument(const QString& path) {
    Read read;
    DocumentReadRequest request;
    request.path = path;
    request.deliver = [&](DocumentPiece piece) {
        read.text += piece.text;
        read.chapters += piece.chapters;
    };
    read.result = DocumentReader::read(request);
    return read;
}

QByteArray zipBytes(const QTemporaryDir& folder, const QList<ZipFixtures::Entry>& entries) {
    const QString path = folder.filePath(QStringLiteral("made.zip"));
    if (!ZipFixtures::writeZip(path, entries)) return {};
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

class TestDocumentFormats : public QObject {
    Q_OBJECT
    QTemporaryDir folder;

private slots:
    void twoChapters_data() {
        using namespace ZipFixtures;
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<DocumentFormat>("format");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("knownByContent");
        QVERIFY(folder.isValid());
        const QString title = QStringLiteral("Two Chapters");
        QTest::newRow("EPUB 3") << zipBytes(folder, epub3()) << "epub" << DocumentFormat::Epub
                                << title << true;
        QTest::newRow("EPUB 2") << zipBytes(folder, epub2()) << "epub" << DocumentFormat::Epub
                                << title << true;
        QTest::newRow("DOCX") << zipBytes(folder, twoChapterDocx()) << "docx"
                              << DocumentFormat::Docx << title << true;
        QTest::newRow("ODT") << zipBytes(folder, twoChapterOdt()) << "odt" << DocumentFormat::Odt
                             << title << true;
        QTest::newRow("HTML") << QByteArray(
                                     "<!DOCTYPE html><html><head><title>Two Chapters"
                                     "</title></head><body><h1>First Chapter</h1><p>") +
                                     firstText.toUtf8() + "</p><h1>Second Chapter</h1><p>" +
                                     secondText.toUtf8() + "</p></body></html>"
                              << "html" << DocumentFormat::Html << title << true;
        QFile pdf(QStringLiteral(PARLEVO_TEST_DATA "/documents/two-chapters.pdf"));
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        QTest::newRow("PDF") << pdf.readAll() << "pdf" << DocumentFormat::Pdf << title << true;
        // Markdown is known by its name only.
        QTest::newRow("Markdown") << ("# First Chapter\n\n" + firstText.toUtf8() +
                                      "\n\n# Second Chapter\n\n" + secondText.toUtf8() + "\n")
                                  << "md" << DocumentFormat::Markdown << QString() << false;
    }
    void twoChapters() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, extension);
        QFETCH(DocumentFormat, format);
        QFETCH(QString, title);
        QFETCH(bool, knownByContent);
        QVERIFY(!bytes.isEmpty());

        const QString path = folder.filePath(QStringLiteral("two chapters.") + extension);
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(bytes), bytes.size());
        }
        const Read read = readDocument(path);
        QCOMPARE(read.result.outcome, DocumentReadOutcome::Read);
        QCOMPARE(read.result.format, format);
        QCOMPARE(read.result.title, title);
        const QString expected = ZipFixtures::twoChapterText();
        QCOMPARE(read.text, expected);
        const QList<DocumentChapter> chapters = {
            {ZipFixtures::firstTitle, 0, 1},
            {ZipFixtures::secondTitle, expected.indexOf(ZipFixtures::secondTitle), 1}};
        QCOMPARE(read.chapters, chapters);

        const QByteArray head = bytes.first(std::min<qsizetype>(bytes.size(), 4096));
        QCOMPARE(DocumentReader::formatOf(head, path), format);
        const DocumentFormat byContent = knownByContent ? format : DocumentFormat::PlainText;
        QCOMPARE(DocumentReader::formatOf(head, QStringLiteral("document.txt")), byContent);
        QCOMPARE(DocumentReader::formatOf(head, QStringLiteral("document")), byContent);
    }
};

QTEST_MAIN(TestDocumentFormats)
#include "tst_document_formats.moc"
