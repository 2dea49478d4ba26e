// The pitch slider and the voice preview of the main window, through the real voice object and
// espeak-ng into memory sinks: a sample is heard once the lists rest on an entry, never while
// the text is read, and gives way to Speak; the pitch reaches the voice and both are remembered.
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <mutex>

#include "engine/MemoryAudioSink.h"
#include "engine/SpeechRuntime.h"
#include "speech/ClassRegistry.h"
#include "speech/SpeechLib_TLB.h"
#include "support/TestSpeechRuntime.h"
#include "ui/Unit1.h"
#include "ui/VoicePreview.h"
#include "ui/VoiceSelection.h"

namespace {

const QString longText = QStringLiteral(
    "This is a long sentence that keeps the voice busy for several seconds, so that the "
    "lists can be used while it is still speaking.");

}  // namespace

class TestVoicePreview : public QObject {
    Q_OBJECT
    QTemporaryDir folder;  // the window keeps its phrase file and settings here
    const QString startFolder = QDir::currentPath();
    // Every voice object's sink, in the order they were made.
    std::mutex sinksMutex;
    std::vector<std::shared_ptr<MemoryAudioSink>> sinks;

    std::shared_ptr<MemoryAudioSink> lastSink() {
        std::lock_guard lock(sinksMutex);
        return sinks.empty() ? nullptr : sinks.back();
    }

    /// Shows the window with its voices listed and the lists filled, previews resting 10 ms.
    static void showAndUse(TForm1& form) {
        QSignalSpy listed(form.Voices, &VoiceSelection::voicesListed);
        form.show();
        QVERIFY(listed.wait(10000));
        QSignalSpy filled(form.Voices, &VoiceSelection::listsFilled);
        QTest::mouseClick(form.ComboBox1->lineEdit(), Qt::LeftButton);
        QVERIFY(filled.count() == 1 || filled.wait(5000));
        form.Preview->setRestInterval(10);
    }

private slots:
    void initTestCase() {
        QVERIFY(QDir::setCurrent(folder.path()));
        registerEspeakVoiceClass(testSpeechRuntime(), [this] {
            auto sink = std::make_shared<MemoryAudioSink>(MemoryAudioSink::Pacing::RealTime);
            std::lock_guard lock(sinksMutex);
            sinks.push_back(sink);
            return sink;
        });
    }
    void cleanupTestCase() {
        ClassRegistry::instance().unregisterClass(CLASS_SpVoice);
        QDir::setCurrent(startFolder);
    }

    void restingOnAnEntryPlaysItsSample() {
        TForm1 form;
        showAndUse(form);
        QSignalSpy played(form.Preview, &VoicePreview::samplePlayed);

        // A language picked from the box (as typing or the arrow keys do): its name and sentence.
        const int german = form.ComboBox1->findData(QStringLiteral("gmw/de"));
        QVERIFY(german >= 0);
        form.ComboBox1->setCurrentIndex(german);
        QVERIFY(played.wait(5000));
        QCOMPARE(played.last().at(0).toString().section(u'+', 0, 0), QStringLiteral("gmw/de"));
        QCOMPARE(played.last().at(1).toString(),
                 QStringLiteral("Deutsch. Hallo, so klingt meine Stimme."));
        const std::shared_ptr<MemoryAudioSink> heard = lastSink();
        QVERIFY(heard);
        QTRY_VERIFY_WITH_TIMEOUT(heard->sampleCount() > 22050 / 10, 5000);

        // A variant highlighted in the open list, with the language shown: the earlier sample
        // gives way.
        form.ComboBox2->showPopup();
        QAbstractItemView* list = form.ComboBox2->view();
        const int female = form.ComboBox2->findData(QStringLiteral("f2"));
        QVERIFY(female >= 0);
        list->setCurrentIndex(list->model()->index(female, 0));
        QVERIFY(played.wait(5000));
        QCOMPARE(played.last().at(0).toString(), QStringLiteral("gmw/de+f2"));
        QVERIFY(lastSink() != heard);
        form.ComboBox2->hidePopup();

        // Speak ends a sample at once.
        QVERIFY(form.Preview->voice()->IsConnected());
        form.Memo1->setPlainText(QStringLiteral("Now."));
        form.BitBtn1Click();
        QVERIFY(!form.Preview->voice()->IsConnected());
    }

    void noSampleWhileTheTextIsReadOrWhenTurnedOff() {
        TForm1 form;
        showAndUse(form);
        QSignalSpy played(form.Preview, &VoicePreview::samplePlayed);
        QSignalSpy held(form.Preview, &VoicePreview::sampleHeld);
        form.Memo1->setPlainText(longText);
        form.BitBtn1Click();
        QCoreApplication::processEvents();
        QVERIFY(lastSink()->waitForSamples(1000, 5000));
        const int french = form.ComboBox1->findData(QStringLiteral("roa/fr"));
        form.ComboBox1->setCurrentIndex(french);
        QVERIFY(held.wait(5000));
        // Nor while it is paused.
        form.BitBtn2Click();
        form.ComboBox1->setCurrentIndex(french + 1);
        QVERIFY(held.wait(5000));
        QCOMPARE(played.count(), 0);

        // Once the reading ends, samples come again, unless turned off.
        form.BitBtn3Click();
        QTRY_COMPARE_WITH_TIMEOUT(form.SpVoice1->Status().RunningState, SRSEDone, 5000);
        form.CheckBox5->setChecked(false);
        form.ComboBox1->setCurrentIndex(french);
        QVERIFY(held.wait(5000));
        form.CheckBox5->setChecked(true);
        form.ComboBox1->setCurrentIndex(french + 1);
        QVERIFY(played.wait(5000));
    }

    void pitchReachesTheVoiceAndBothAreRemembered() {
        const QString settingsFile = folder.filePath(QStringLiteral("settings.ini"));
        {
            TForm1 form(nullptr, settingsFile);
            QCOMPARE(form.TrackBar3->value(), 50);
            QVERIFY(form.CheckBox5->isChecked());
            QCOMPARE(form.TrackBar3->accessibleName(), QStringLiteral("Pitch"));
            form.Memo1->setPlainText(longText);
            form.BitBtn1Click();
            QCOMPARE(form.SpVoice1->Pitch(), 50);
            // Moved by the keyboard while speaking: the voice takes it at once.
            form.TrackBar3->setFocus();
            QTest::keyClick(form.TrackBar3, Qt::Key_PageUp);
            QCOMPARE(form.Label22->text(), QString::number(form.TrackBar3->value()));
            QCOMPARE(form.SpVoice1->Pitch(), form.TrackBar3->value());
            QVERIFY(form.TrackBar3->value() != 50);
            form.CheckBox5->setChecked(false);
        }
        TForm1 again(nullptr, settingsFile);
        QVERIFY(again.TrackBar3->value() != 50);
        QCOMPARE(again.Label22->text(), QString::number(again.TrackBar3->value()));
        QVERIFY(!again.CheckBox5->isChecked());
    }
};

QTEST_MAIN(TestVoicePreview)
#include "tst_voice_preview.moc"
