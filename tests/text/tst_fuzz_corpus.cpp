// Replays every file kept for the fuzz harnesses (tests/data/fuzz/<harness>/: the seed corpus
// and every input that ever broke a promise) through the same checks the harnesses make
// (fuzz/FuzzChecks.cpp), so a normal build keeps them fixed without Clang or libFuzzer.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "FuzzChecks.h"

// Each harness has a pair of slots: the one ending in _data makes a row per corpus file, and the
// other hands that file's bytes to the matching check. A check answers with an empty string when
// its promises held, or with text that becomes the failure message. The checks share one temporary
// folder, which lasts as long as the test object.
class TestFuzzCorpus : public QObject {
    Q_OBJECT
    QTemporaryDir folder;

    // The harness name is the folder's name under the fuzz data. An empty or missing folder is a
    // failure, since a test without rows would otherwise look as if it had replayed something.
    // Rows are named after their files and sorted, so a failure points at the input that caused
    // it.
    static void addFiles(const char* harness) {
        QTest::addColumn<QString>("path");
        const QDir dir(QStringLiteral(PARLEVO_TEST_DATA "/fuzz/") + QLatin1String(harness));
        const QStringList names = dir.entryList(QDir::Files, QDir::Name);
        QVERIFY2(!names.isEmpty(), qPrintable("no corpus in " + dir.path()));
        for (const QString& name : names) QTest::newRow(qPrintable(name)) << dir.filePath(name);
    }
    static QByteArray read(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private slots:
    // Runs once, before the first row; if it fails, Qt Test runs none of the tests.
    void initTestCase() { QVERIFY(folder.isValid()); }
    // The default locale belongs to the whole process, so the system's is put back at the end.
    void cleanupTestCase() { QLocale::setDefault(QLocale::system()); }

    // Qt Test finds the rows by name: this must be called like the test, with _data added.
    void textFileCodec_data() { addFiles("text_file_codec"); }
    void textFileCodec() {
        QFETCH(QString, path);
        const QString broken = FuzzChecks::checkTextFileCodec(read(path), folder.path());
        QVERIFY2(broken.isEmpty(), qPrintable(broken));
    }

    void phraseStore_data() { addFiles("phrase_store"); }
    void phraseStore() {
        QFETCH(QString, path);
        const QString broken = FuzzChecks::checkPhraseStore(read(path), folder.path());
        QVERIFY2(broken.isEmpty(), qPrintable(broken));
    }

    void historyFile_data() { addFiles("history_file"); }
    void historyFile() {
        QFETCH(QString, path);
        const QString broken = FuzzChecks::checkHistoryFile(read(path), folder.path());
        QVERIFY2(broken.isEmpty(), qPrintable(broken));
    }

    void pronunciationFile_data() { addFiles("pronunciation_file"); }
    void pronunciationFile() {
        QFETCH(QString, path);
        const QString broken = FuzzChecks::checkPronunciationFile(read(path), folder.path());
        QVERIFY2(broken.isEmpty(), qPrintable(broken));
    }

    void pdfReader_data() { addFiles("pdf_reader"); }
    void pdfReader() {
        QFETCH(QString, path);
        const QString broken = FuzzChecks::checkPdfReader(read(path), folder.path());
        QVERIFY2(broken.isEmpty(), qPrintable(broken));
    }

    void epubReader_data() { addFiles("epub_reader"); }
    void epubReader() {
        QFETCH(QString, path);
        const QString broken = FuzzChecks::checkEpubReader(read(path), folder.path());
        QVERIFY2(broken.isEmpty(), qPrintable(broken));
    }

    void officeReader_data() { addFiles("office_reader"); }
    void officeReader() {
        QFETCH(QString, path);
        const QString broken = FuzzChecks::checkOfficeReader(read(path), folder.path());
        QVERIFY2(broken.isEmpty(), qPrintable(broken));
    }

    void predictionModel_data() { addFiles("prediction_model"); }
    void predictionModel() {
        QFETCH(QString, path);
        const QString broken = FuzzChecks::checkPredictionModel(read(path), folder.path());
        QVERIFY2(broken.isEmpty(), qPrintable(broken));
    }
};

// Runs on QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestFuzzCorpus)
#include "tst_fuzz_corpus.moc"
