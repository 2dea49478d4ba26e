// Save Speech As from the window: the selection when there is one, the whole text otherwise,
// with the sliders' rate and volume, what was saved shown with its folder, and nothing to say
// said so.
#include <sndfile.h>

#include <QDesktopServices>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>
#include <cmath>

#include "app/ParlevoApplication.h"
#include "app/Translations.h"
#include "engine/SpeechRuntime.h"
#include "export/SpeechExport.h"
#include "platform/MessageBoxes.h"
#include "support/FileDialogCatcher.h"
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

// Stands in for the desktop's file manager.
class FolderRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened.append(url); }
};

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

    // Through the real dialog, as a person saves: every audio file is offered first, the
    // length runs with its label, and the group then says what was saved and opens its folder.
    void aSaveSaysWhatWasSavedAndOpensItsFolder() {
        TForm1 form;
        form.setSpeechExport(new SpeechExport(testSpeechRuntime().voiceMaker(), &form));
        form.show();
        form.Memo1->setPlainText(QStringLiteral("Saved and shown."));
        QStringList filters;
        QString chosenFilter;
        FileDialogCatcher catcher([&](QFileDialog& dialog) {
            filters = dialog.nameFilters();
            chosenFilter = dialog.selectedNameFilter();
            auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
            QVERIFY(name);
            name->setText(folder.filePath("talk"));  // no extension: the first filter's .wav
            QTest::keyClick(name, Qt::Key_Return);
        });
        QSignalSpy saved(&form, &TForm1::speechSaved);
        form.SaveSpeechAs1->trigger();
        QCOMPARE(catcher.caught, 1);
        const QString every = "All supported audio (*.wav *.flac *.ogg *.oga *.opus *.mp3)";
        QCOMPARE(filters.value(0), every);
        QCOMPARE(filters.size(), 6);
        QCOMPARE(chosenFilter, every);
        QVERIFY(form.ProgressBar1->isVisible());
        QCOMPARE(form.Label9->text(), QString("Length: 0:00"));
        QVERIFY(!form.Label11->isVisible());

        QVERIFY(saved.wait(30000));
        QVERIFY(messages.isEmpty());
        const double seconds = secondsIn(folder.filePath("talk.wav"));
        QVERIFY2(seconds > 0.5 && seconds < 10, qPrintable(QString::number(seconds)));
        QCOMPARE(form.Label11->text(),
                 QString("Saved \"talk.wav\" (0:%1)").arg(std::lround(seconds), 2, 10, QChar('0')));
        QVERIFY(form.Label11->isVisible());
        QVERIFY(form.BitBtn14->isVisible());
        QVERIFY(!form.Label9->isVisible());

        FolderRecorder fileManager;
        QDesktopServices::setUrlHandler("file", &fileManager, "open");
        QTest::mouseClick(form.BitBtn14, Qt::LeftButton);
        QDesktopServices::unsetUrlHandler("file");
        QCOMPARE(fileManager.opened, QList<QUrl>{QUrl::fromLocalFile(folder.path())});
    }

    // A long name is shortened in its middle, and the column keeps its width.
    void aLongNameKeepsTheColumnsWidth() {
        TForm1 form;
        form.setSpeechExport(new SpeechExport(testSpeechRuntime().voiceMaker(), &form));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const int width = form.Panel1->width();
        form.Memo1->setPlainText(QStringLiteral("Short."));
        const QString name = QString(200, u'n') + QStringLiteral("-end.wav");
        saveAs(form, name);
        QVERIFY(QFile::exists(folder.filePath(name)));
        const QString shown = form.Label11->text();
        QVERIFY2(shown.startsWith("Saved \"nnn") && shown.contains(QChar(0x2026)) &&
                     shown.contains(".wav\" (0:0"),
                 qPrintable(shown));
        QCOMPARE(form.Label11->toolTip(), folder.filePath(name));
        QCOMPARE(form.Panel1->width(), width);
    }

    // What was saved, and Open Folder, are whole in the group, in English and in German.
    void theSavedLineFitsItsGroup_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("shown");
        QTest::newRow("English") << "en"
                                 << "Saved \"a-recording.wav\" (0:0";
        QTest::newRow("German") << "de"
                                << "„a-recording.wav“ gespeichert (0:0";
    }
    void theSavedLineFitsItsGroup() {
        QFETCH(QString, language);
        QFETCH(QString, shown);
        installTranslations(*qApp, {language});
        TForm1 form;
        form.setSpeechExport(new SpeechExport(testSpeechRuntime().voiceMaker(), &form));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.Memo1->setPlainText(QStringLiteral("Short."));
        saveAs(form, "a-recording.wav");
        qDeleteAll(qApp->findChildren<QTranslator*>(Qt::FindDirectChildrenOnly));
        QVERIFY2(form.Label11->text().startsWith(shown), qPrintable(form.Label11->text()));
        QVERIFY(form.Label11->heightForWidth(form.Label11->width()) <= form.Label11->height());
        for (QWidget* control :
             {static_cast<QWidget*>(form.Label11), static_cast<QWidget*>(form.BitBtn14),
              static_cast<QWidget*>(form.BitBtn12)}) {
            const QRect inGroup(control->mapTo(form.GroupBox5, QPoint()), control->size());
            QVERIFY2(form.GroupBox5->contentsRect().contains(inGroup),
                     qPrintable(control->objectName()));
            QVERIFY2(control->width() >= control->minimumSizeHint().width(),
                     qPrintable(control->objectName()));
        }
    }

    // Said before a name is asked for, which would be chosen for nothing.
    void anEmptyTextIsSaidBeforeTheDialog_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("selectSpaces");
        QTest::newRow("blank text") << "  \n " << false;
        QTest::newRow("a blank selection") << "Words  and more" << true;
    }
    void anEmptyTextIsSaidBeforeTheDialog() {
        QFETCH(QString, text);
        QFETCH(bool, selectSpaces);
        TForm1 form;
        form.setSpeechExport(new SpeechExport(testSpeechRuntime().voiceMaker(), &form));
        messages.clear();
        form.Memo1->setPlainText(text);
        if (selectSpaces) {
            QTextCursor cursor = form.Memo1->textCursor();
            cursor.setPosition(5);
            cursor.setPosition(7, QTextCursor::KeepAnchor);
            form.Memo1->setTextCursor(cursor);
        }
        FileDialogCatcher catcher([](QFileDialog& dialog) { dialog.reject(); });
        form.SaveSpeechAs1->trigger();
        QCOMPARE(catcher.caught, 0);
        QCOMPARE(messages, QStringList{"There is no text to save as speech."});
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
