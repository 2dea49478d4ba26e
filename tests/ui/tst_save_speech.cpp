// Save Speech As from the window: the selection when there is one, the whole text otherwise,
// with the sliders' rate and volume, and nothing to say said so.
#include <sndfile.h>

#include <QFile>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "app/ParlevoApplication.h"
#include "engine/SpeechRuntime.h"
#include "export/SpeechExport.h"
#include "platform/MessageBoxes.h"
#include "support/TestSpeechRuntime.h"
#include "ui/IconGroupBox.h"
#include "ui/Unit1.h"

namespace {

/// Seconds of audio in a file, or -1 when it cannot be read.
double secondsIn(const QString& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!file) return -1;
    sf_close(file);
    return info.samplerate > 0 ? double(info.frames) / info.samplerate : -1;
}

}  // namespace

class TestSaveSpeech : public QObject {
    Q_OBJECT
    QTemporaryDir folder;
    const QString startFolder = QDir::currentPath();
    QStringList messages;

    /// Saves as the command does once the file is chosen, and waits for the outcome.
    void saveAs(TForm1& form, const QString& name) {
        QSignalSpy saved(&form, &TForm1::speechSaved);
        form.SaveSpeechTo(folder.filePath(name), AudioFileFormat::forFileName(name).value());
        QVERIFY(form.ProgressBar1->isVisible() || saved.size() > 0);
        QVERIFY(saved.size() > 0 || saved.wait(30000));
    }

private slots:
    void initTestCase() {
        QVERIFY(QDir::setCurrent(folder.path()));
        setMessageBoxHook(
            [this](MessageKind, const QString&, const QString& text) { messages << text; });
    }
    void cleanupTestCase() {
        setMessageBoxHook({});
        QDir::setCurrent(startFolder);
    }

    void theSelectionOrTheWholeTextIsSaved() {
        TForm1 form;
        form.setSpeechExport(new SpeechExport(testSpeechRuntime().voiceMaker(), &form));
        form.show();
        QVERIFY(form.GroupBox5->isVisible());
        QVERIFY(form.BitBtn12->isEnabled());
        form.Memo1->setPlainText(
            QStringLiteral("The whole text is rather longer than its first few words.\nIt "
                           "goes on over a second line, too."));
        saveAs(form, "whole.wav");
        QTextCursor cursor = form.Memo1->textCursor();
        cursor.setPosition(0);
        cursor.setPosition(9, QTextCursor::KeepAnchor);  // "The whole"
        form.Memo1->setTextCursor(cursor);
        saveAs(form, "selection.ogg");
        const double whole = secondsIn(folder.filePath("whole.wav"));
        const double selection = secondsIn(folder.filePath("selection.ogg"));
        QVERIFY2(whole > 3 && selection > 0.3 && selection < whole / 4,
                 qPrintable(QString("%1 s, %2 s").arg(whole).arg(selection)));
        QVERIFY(messages.isEmpty());
        QVERIFY(!form.ProgressBar1->isVisible());
        QVERIFY(form.BitBtn12->isEnabled());
    }

    void anEmptyTextWritesNothingAndSaysSo() {
        TForm1 form;
        form.setSpeechExport(new SpeechExport(testSpeechRuntime().voiceMaker(), &form));
        messages.clear();
        form.Memo1->setPlainText(QStringLiteral("  \n "));
        form.SaveSpeechTo(folder.filePath("nothing.wav"), AudioFileFormat::Wav);
        QCOMPARE(messages, QStringList{"There is no text to save as speech."});
        QVERIFY(!QFile::exists(folder.filePath("nothing.wav")));
    }
};

int main(int argc, char** argv) {
    ParlevoApplication application(argc, argv);
    TestSaveSpeech test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_save_speech.moc"
