// The window's voice choice: the lists filled from the voice object's catalogue, the voice
// handed over with every Speak, a voice that cannot speak refused, and the choices remembered.
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

#include "app/ParlevoApplication.h"
#include "platform/MessageBoxes.h"
#include "support/FakeVoice.h"
#include "support/FileFaults.h"
#include "ui/Unit1.h"
#include "ui/VoiceSelection.h"

namespace {

const QList<VoiceDescription> kVoices{
    {QStringLiteral("gmw/en"), QStringLiteral("English (Great Britain)"), QStringLiteral("en-gb")},
    {QStringLiteral("gmw/en-US"), QStringLiteral("English (America)"), QStringLiteral("en-us")},
    {QStringLiteral("gmw/de"), QStringLiteral("German"), QStringLiteral("de")},
    {QStringLiteral("roa/pt-BR"), QStringLiteral("Portuguese (Brazil)"), QStringLiteral("pt-br")},
    {QStringLiteral("art/qya"), QStringLiteral("Quenya"), QStringLiteral("qya")},
    {QStringLiteral("f2"), QStringLiteral("female2"), {}, true},
    {QStringLiteral("m3"), QStringLiteral("male3"), {}, true},
    {QStringLiteral("klatt"), QStringLiteral("klatt"), {}, true},
};

QStringList items(const QComboBox* combo) {
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i) texts << combo->itemText(i);
    return texts;
}

/// Shows the form and waits until its lists are filled and the first voice is taken.
void showAndList(TForm1& form) {
    QSignalSpy listed(form.Voices, &VoiceSelection::voicesListed);
    form.show();
    QVERIFY(listed.wait(5000));
    QTRY_VERIFY(form.Voices->voice() != nullptr);
}

/// The user picks an entry of a list, as with the mouse.
void pick(QComboBox* combo, const QString& text) {
    QSignalSpy settled(combo->window()->findChild<VoiceSelection*>(), &VoiceSelection::pickSettled);
    const int index = combo->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    combo->setCurrentIndex(index);
    emit combo->activated(index);
    QVERIFY(settled.wait(5000));
}

QStringList callsAfterSpeak(FakeVoice::Log& log) {
    QStringList calls = log.take();
    calls.removeIf([](const QString& call) {
        return call.endsWith(":Advise") || call.endsWith(":Unadvise") ||
               call.endsWith(":Released") || call.contains(":LoadVoice(");
    });
    return calls;
}

}  // namespace

class TestVoiceChoice : public QObject {
    Q_OBJECT
    std::shared_ptr<FakeVoice::Log> log;
    QStringList messages;
    QTemporaryDir folder;  // the shown window keeps its phrase file here
    const QString startFolder = QDir::currentPath();

private slots:
    void initTestCase() { QVERIFY(QDir::setCurrent(folder.path())); }
    void cleanupTestCase() { QDir::setCurrent(startFolder); }
    void init() {
        log = FakeVoice::install();
        log->voices = kVoices;
        messages.clear();
        setMessageBoxHook(
            [this](MessageKind, const QString&, const QString& text) { messages << text; });
        qputenv("LANGUAGE", "");
        qputenv("LC_ALL", "");
        qputenv("LC_MESSAGES", "");
        qputenv("LANG", "de_AT.UTF-8");
    }
    void cleanup() { setMessageBoxHook({}); }

    void listsShowEveryVoiceAndStartWithTheDesktopsLanguage() {
        TForm1 form;
        QVERIFY(!form.ComboBox1->isEnabled());  // nothing to choose before the list comes
        showAndList(form);
        QCOMPARE(items(form.ComboBox1),
                 (QStringList{"American English (en-us)", "British English (en-gb)", "Deutsch (de)",
                              "Português (pt-br)", "Quenya (qya)"}));
        QCOMPARE(items(form.ComboBox2), (QStringList{"Default", "Male 3", "Female 2", "Klatt"}));
        // de_AT has no voice of its own: German it is.
        QCOMPARE(form.ComboBox1->currentText(), QString("Deutsch (de)"));
        QCOMPARE(form.ComboBox2->currentText(), QString("Default"));
        QCOMPARE(form.ComboBox1->accessibleName(), QString("Language"));
        QCOMPARE(form.ComboBox2->accessibleName(), QString("Variant"));
        QVERIFY(messages.isEmpty());
    }

    void theVoiceIsHandedOverWithEverySpeak() {
        TForm1 form;
        showAndList(form);
        pick(form.ComboBox2, "Female 2");
        form.CheckBox2->setChecked(true);
        log->take();
        form.Memo1->setPlainText("Hallo");
        form.BitBtn1Click();
        form.SpeakPhrase("Ja");
        const QStringList calls = callsAfterSpeak(*log);
        // Right after Speak, with the rate and volume, on each fresh voice object.
        QCOMPARE(calls,
                 (QStringList{"2:Speak(Hallo,1)", "2:Rate=0", "2:Volume=50", "2:Voice=gmw/de+f2",
                              "2:LanguageDetection=1", "3:Speak(Ja,1)", "3:Rate=0", "3:Volume=50",
                              "3:Voice=gmw/de+f2", "3:LanguageDetection=1"}));
    }

    void aVoiceThatCannotBeLoadedIsRefusedAndTheOneBeforeStays() {
        log->unloadable.insert("art/qya", "The voice file is damaged");
        TForm1 form;
        showAndList(form);
        pick(form.ComboBox1, "Quenya (qya)");
        QCOMPARE(messages, QStringList{"The voice \"Quenya (qya)\" could not be loaded: The voice "
                                       "file is damaged."});
        QCOMPARE(form.ComboBox1->currentText(), QString("Deutsch (de)"));
        QString id;
        form.Voices->voice()->get_Id(&id);
        QCOMPARE(id, QString("gmw/de"));
    }

    void typingFindsAVoiceByAnyPartOfItsName() {
        TForm1 form;
        showAndList(form);
        QCompleter* completer = form.ComboBox1->completer();
        QCOMPARE(completer->filterMode(), Qt::MatchContains);
        completer->setCompletionPrefix("pt-");
        QCOMPARE(completer->currentCompletion(), QString("Português (pt-br)"));
    }

    void choicesAreRememberedBetweenRuns() {
        QTemporaryDir settingsFolder;
        const QString file = settingsFolder.filePath("settings.ini");
        {
            TForm1 form(nullptr, file);
            showAndList(form);
            pick(form.ComboBox1, "Português (pt-br)");
            pick(form.ComboBox2, "Male 3");
            form.CheckBox2->setChecked(true);
            form.CheckBox1->setChecked(true);
        }
        TForm1 form(nullptr, file);
        QVERIFY(form.CheckBox1->isChecked());
        QVERIFY(form.CheckBox2->isChecked());
        showAndList(form);
        QCOMPARE(form.ComboBox1->currentText(), QString("Português (pt-br)"));
        QCOMPARE(form.ComboBox2->currentText(), QString("Male 3"));
    }

    // Choices that cannot be kept are said once a run, however many are made.
    void settingsThatCannotBeSavedAreSaidOnceARun_data() {
        QTest::addColumn<bool>("immutable");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a folder in its place") << false << "Is a directory";
        QTest::newRow("an immutable folder") << true << "Operation not permitted";
    }
    void settingsThatCannotBeSavedAreSaidOnceARun() {
        QFETCH(bool, immutable);
        QFETCH(QString, reason);
        QTemporaryDir place;
        const QString file = place.filePath("settings.ini");
        std::optional<FileFaults::Immutable> locked;
        if (immutable) {
            if (!locked.emplace(place.path()).ok())
                QSKIP("chattr +i is not available here (needs root and ext4/tmpfs)");
        } else {
            QVERIFY(QDir().mkdir(file));
        }
        const QString said = QString("Your settings cannot be saved: %1 (%2)").arg(reason, file);
        for (int run = 1; run <= 2; ++run) {
            TForm1 form(nullptr, file);
            showAndList(form);
            pick(form.ComboBox1, "Português (pt-br)");
            pick(form.ComboBox2, "Male 3");
            form.CheckBox2->setChecked(true);
            form.CheckBox1->setChecked(true);
            QCoreApplication::processEvents();  // what was posted is shown now
            QCOMPARE(messages, QStringList(run, said));
        }
    }
};

int main(int argc, char** argv) {
    // The application's one handler shows what a handler raises.
    ParlevoApplication application(argc, argv);
    TestVoiceChoice test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_voice_choice.moc"
