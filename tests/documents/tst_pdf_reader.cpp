// The PDF reader on real files: the hand-made fixtures of tests/data/documents (an outline,
// encryption; see make_pdf_fixtures.py there) and books written here with Qt's PDF writer.
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTest>

#include "documents/DocumentReader.h"
#include "documents/PdfReader.h"
#include "platform/Errors.h"
#include "support/PdfBook.h"

namespace {

const QString twoChaptersText = QStringLiteral(
    "First Chapter\n\nGrüße aus Köln: the first chapter is continued here, with a word that is "
    "hyphenated at a line end.\n\nSecond Chapter\n\nŁódź and Besançon close the second chapter.");

QString fixture(const char* name) {
    return QStringLiteral(PARLEVO_TEST_DATA "/documents/") + QLatin1String(name);
}

struct Reading {
    DocumentReadResult result;
    QList<DocumentPiece> pieces;
    QString text() const {
        QString all;
        for (const DocumentPiece& piece : pieces) all += piece.text;
        return all;
    }
    QList<DocumentChapter> chapters() const {
        QList<DocumentChapter> all;
        for (const DocumentPiece& piece : pieces) all += piece.chapters;
        return all;
    }
};

Reading readPdf(const QString& path, const QString& password = {}) {
    Reading reading;
    DocumentReadRequest request;
    request.path = path;
    request.password = password;
    request.deliver = [&](DocumentPiece piece) { reading.pieces.append(std::move(piece)); };
    reading.result = DocumentReader::read(request);
    return reading;
}

QString failureOf(const QString& path) {
    try {
        readPdf(path);
    } catch (const EFOpenError& error) {
        return error.Message;
    }
    return {};
}

}  // namespace

class TestPdfReader : public QObject {
    Q_OBJECT
    QTemporaryDir folder;

private slots:
    void initTestCase() { QVERIFY(folder.isValid()); }

    // Headers and page numbers dropped, the hyphenated word whole, chapters from the outline.
    void twoChapters_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("password");
        QTest::newRow("plain") << fixture("two-chapters.pdf") << QString();
        QTest::newRow("encrypted, right password") << fixture("encrypted.pdf") << "secret";
        QTest::newRow("copy-protected") << fixture("copy-protected.pdf") << QString();
    }
    void twoChapters() {
        QFETCH(QString, path);
        QFETCH(QString, password);
        const Reading reading = readPdf(path, password);
        QCOMPARE(reading.result.outcome, DocumentReadOutcome::Read);
        QCOMPARE(reading.result.format, DocumentFormat::Pdf);
        QCOMPARE(reading.result.title, QStringLiteral("Two Chapters"));
        QCOMPARE(reading.text(), twoChaptersText);
        const QList<DocumentChapter> expected = {
            {QStringLiteral("First Chapter"), 0, 1},
            {QStringLiteral("Second Chapter"), twoChaptersText.indexOf(u"Second Chapter"), 1}};
        QCOMPARE(reading.chapters(), expected);
    }

    void password_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<DocumentReadOutcome>("outcome");
        QTest::newRow("none") << QString() << DocumentReadOutcome::PasswordNeeded;
        QTest::newRow("wrong") << "Secret" << DocumentReadOutcome::PasswordWrong;
    }
    void password() {
        QFETCH(QString, password);
        QFETCH(DocumentReadOutcome, outcome);
        const Reading reading = readPdf(fixture("encrypted.pdf"), password);
        QCOMPARE(reading.result.outcome, outcome);
        QVERIFY(reading.pieces.isEmpty());
    }

    void unreadable_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("message");
        QFile source(fixture("two-chapters.pdf"));
        QVERIFY(source.open(QIODevice::ReadOnly));
        const QByteArray whole = source.readAll();

        const QString truncated = folder.filePath(QStringLiteral("truncated.pdf"));
        QFile cut(truncated);
        QVERIFY(cut.open(QIODevice::WriteOnly));
        cut.write(whole.first(whole.size() / 2));
        cut.close();
        QTest::newRow("truncated")
            << truncated
            << QStringLiteral(
                   "Cannot open file \"%1\". The document is damaged: it is not a "
                   "complete PDF.")
                   .arg(truncated);

        const QString garbage = folder.filePath(QStringLiteral("garbage.pdf"));
        QFile bad(garbage);
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("%PDF-1.7\n1 0 obj << /Type /Nothing >> endobj\ntrailer << >>\n%%EOF\n");
        bad.close();
        QTest::newRow("no structure")
            << garbage
            << QStringLiteral(
                   "Cannot open file \"%1\". The document is damaged: its structure "
                   "cannot be read.")
                   .arg(garbage);

        // A scan: pages of pictures only.
        const QString scan = folder.filePath(QStringLiteral("scan.pdf"));
        {
            QPdfWriter writer(scan);
            QPainter painter(&writer);
            QImage picture(64, 64, QImage::Format_RGB32);
            picture.fill(Qt::darkGray);
            painter.drawImage(QRect(100, 100, 2000, 2000), picture);
            writer.newPage();
            painter.drawImage(QRect(100, 100, 2000, 2000), picture);
        }
        QTest::newRow("images only")
            << scan << QStringLiteral("\"scan.pdf\" has no text to read (it is made of images).");
    }
    void unreadable() {
        QFETCH(QString, path);
        QFETCH(QString, message);
        QCOMPARE(failureOf(path), message);
    }

    // A book over pages: paragraphs go on over page breaks, running headers and roman page
    // numbers are left out, and the text comes in pieces as the pages are read.
    void book() {
        const QString path = folder.filePath(QStringLiteral("book.pdf"));
        const QStringList paragraphs = PdfBook::write(path, 30);
        const Reading reading = readPdf(path);
        QCOMPARE(reading.result.outcome, DocumentReadOutcome::Read);
        QCOMPARE(reading.result.title, QStringLiteral("A Long Journey"));
        const QStringList got = reading.text().split(QStringLiteral("\n\n"));
        for (qsizetype i = 0; i < std::min(got.size(), paragraphs.size()); ++i)
            QCOMPARE(got[i], paragraphs[i]);
        QCOMPARE(got.size(), paragraphs.size());
        QVERIFY2(reading.pieces.size() >= 4, qPrintable(QString::number(reading.pieces.size())));
        for (const DocumentPiece& piece : reading.pieces) QVERIFY(!piece.text.isEmpty());
    }

    void cancel() {
        const QString path = folder.filePath(QStringLiteral("cancelled.pdf"));
        PdfBook::write(path, 30);
        std::stop_source stop;
        int pieces = 0;
        DocumentReadRequest request;
        request.path = path;
        request.stop = stop.get_token();
        request.deliver = [&](DocumentPiece) {
            ++pieces;
            stop.request_stop();
        };
        QCOMPARE(PdfReader::read(request).outcome, DocumentReadOutcome::Cancelled);
        QCOMPARE(pieces, 1);
    }
};

QTEST_MAIN(TestPdfReader)
#include "tst_pdf_reader.moc"
