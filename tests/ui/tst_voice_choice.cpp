// The window's voice choice: the lists filled from the voice object's catalogue on first use,
// a language found by its names in three languages, typed text that names no voice dropped, the
// voice handed over with every Speak, a voice that cannot speak refused, and the choices
// remembered.
#include <QAbstractItemView>
#include <QApplication>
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

// The catalogue the fake voice offers. Two entries share the tag "yue", Austria has no entry of
// its own, and the last three are variants: marked by the true at the end, without a language, and
// joined to a voice's id by "+", as in "gmw/de+f2".
const QList<VoiceDescription> kVoices{
    {QStringLiteral("gmw/en"), QStringLiteral("English_(Great_Britain)"), QStringLiteral("en-gb")},
    {QStringLiteral("gmw/en-US"), QStringLiteral("English_(America)"), QStringLiteral("en-us")},
    {QStringLiteral("gmw/de"), QStringLiteral("German"), QStringLiteral("de")},
    {QStringLiteral("roa/fr"), QStringLiteral("French"), QStringLiteral("fr")},
    {QStringLiteral("roa/pt-BR"), QStringLiteral("Portuguese_(Brazil)"), QStringLiteral("pt-br")},
    {QStringLiteral("art/qya"), QStringLiteral("Quenya"), QStringLiteral("qya")},
    {QStringLiteral("sit/yue"), QStringLiteral("Chinese_(Cantonese)"), QStringLiteral("yue")},
    {QStringLiteral("sit/yue-Latn-jyutping"),
     QStringLiteral("Chinese_(Cantonese,_latin_as_Jyutping)"), QStringLiteral("yue")},
    {QStringLiteral("f2"), QStringLiteral("female2"), {}, true},
    {QStringLiteral("m3"), QStringLiteral("male3"), {}, true},
    {QStringLiteral("klatt"), QStringLiteral("klatt"), {}, true},
};

QStringList items(const QComboBox* combo) {
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i) texts << combo->itemText(i);
    return texts;
}

/// Shows the form and waits until the voices are known and the first voice is taken.
void showAndList(TForm1& form) {
    // The spy must exist before show(), and wait() counts only a signal that comes after it
    // starts, so the list has to arrive through the event loop. A QVERIFY that fails in these
    // helpers returns from the helper, not from the test that called it.
    QSignalSpy listed(form.Voices, &VoiceSelection::voicesListed);
    form.show();
    QVERIFY(listed.wait(5000));
    QTRY_VERIFY(form.Voices->voice() != nullptr);
}

/// The user goes to the language list, by keyboard or mouse: its first use fills the lists.
void useLists(TForm1& form) {
    // A widget gets the focus only in an active window, and it is the focus that fills the lists.
    // Before that the variant list holds "Default" alone, so a count above 1 proves the filling.
    QApplication::setActiveWindow(&form);
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.ComboBox1->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(form.ComboBox1->hasFocus());
    QCOMPARE_GT(form.ComboBox2->count(), 1);
}

/// Types text key by key, letters beyond ASCII too.
void type(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        // keyClick() takes a plain char, which cannot hold the "ö" of "Französisch". Such letters
        // go as a key event that carries its text.
        if (c.unicode() < 128)
            QTest::keyClick(widget, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

/// The user picks an entry of a list, as with the mouse.
void pick(QComboBox* combo, const QString& text) {
    // Created before the pick, so that it is listening when the pick settles.
    QSignalSpy settled(combo->window()->findChild<VoiceSelection*>(), &VoiceSelection::pickSettled);
    const int index = combo->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    // setCurrentIndex() does not emit activated(), which Qt keeps for choices made by the user, so
    // it is emitted by hand. Once pickSettled arrives, the voice has been either taken or refused,
    // and callers may check the result at once.
    combo->setCurrentIndex(index);
    emit combo->activated(index);
    QVERIFY(settled.wait(5000));
}

// Keeps Speak and the settings that follow it. Releases and LoadVoice calls are dropped because
// they come from the voice choice and from object changes, not from the order under test.
QStringList callsAfterSpeak(FakeVoice::Log& log) {
    QStringList calls = log.take();
    calls.removeIf([](const QString& call) {
        return call.endsWith(":Advise") || call.endsWith(":Unadvise") ||
               call.endsWith(":Released") || call.contains(":LoadVoice(");
    });
    return calls;
}

}  // namespace

// Each test builds its own form, brings it to the state it needs with the helpers above, and then
// checks the boxes, the voice object and the messages. Log, messages and desktop language are set
// anew in init() for each table row too.
class TestVoiceChoice : public QObject {
    Q_OBJECT
    std::shared_ptr<FakeVoice::Log> log;
    QStringList messages;
    QTemporaryDir folder;  // the shown window keeps its phrase file here
    const QString startFolder = QDir::currentPath();

private slots:
    // Runs once before all tests. A relative file name then leads into the temporary folder and
    // not into the folder the test was started from.
    void initTestCase() { QVERIFY(QDir::setCurrent(folder.path())); }
    // Leaves the temporary folder before its destructor removes it.
    void cleanupTestCase() { QDir::setCurrent(startFolder); }
    void init() {
        log = FakeVoice::install();
        log->voices = kVoices;
        messages.clear();
        // The hook captures this and gathers the texts, so a test can compare what the user would
        // have been told.
        setMessageBoxHook(
            [this](MessageKind, const QString&, const QString& text) { messages << text; });
        // LANGUAGE, LC_ALL and LC_MESSAGES take precedence over LANG, so all four are set here
        // rather than left to the machine that runs the tests. This has to happen before a form is
        // built.
        qputenv("LANGUAGE", "");
        qputenv("LC_ALL", "");
        qputenv("LC_MESSAGES", "");
        qputenv("LANG", "de_AT.UTF-8");
    }
    // Runs after each test or row, failed ones included, so the hook with its captured this does
    // not outlive its use.
    void cleanup() { setMessageBoxHook({}); }

    void listsHoldTheChosenVoiceUntilFirstUsedThenEveryVoiceOnce() {
        TForm1 form;
        QVERIFY(!form.ComboBox1->isEnabled());  // nothing to choose before the list comes
        showAndList(form);
        // de_AT has no voice of its own: German it is, alone until the lists are used.
        QCOMPARE(items(form.ComboBox1), QStringList{"Deutsch (de)"});
        QCOMPARE(items(form.ComboBox2), QStringList{"Default"});
        useLists(form);
        // Voices that share a tag show under their own names, so that each can be told apart.
        QCOMPARE(items(form.ComboBox1),
                 (QStringList{"American English (en-us)", "British English (en-gb)",
                              "Chinese (Cantonese) (yue)",
                              "Chinese (Cantonese, latin as Jyutping) (yue)", "Deutsch (de)",
                              "Français (fr)", "Português (pt-br)", "Quenya (qya)"}));
        // The names are made readable ("female2" becomes "Female 2"), and the order is not the
        // catalogue's: the male variant comes before the female one.
        QCOMPARE(items(form.ComboBox2), (QStringList{"Default", "Male 3", "Female 2", "Klatt"}));
        // Filling the list moves "Deutsch (de)" from the only entry to the fifth, and the choice
        // has to move with it.
        QCOMPARE(form.ComboBox1->currentText(), QString("Deutsch (de)"));
        QCOMPARE(form.ComboBox2->currentText(), QString("Default"));
        QCOMPARE(form.ComboBox1->accessibleName(), QString("Language"));
        QCOMPARE(form.ComboBox2->accessibleName(), QString("Variant"));
        QVERIFY(messages.isEmpty());
    }

    void theVoiceIsHandedOverWithEverySpeak() {
        TForm1 form;
        form.CheckBox5->setChecked(false);  // a voice sample would take a voice object of its own
        showAndList(form);
        useLists(form);
        pick(form.ComboBox2, "Female 2");
        form.CheckBox2->setChecked(true);
        // Drops what the set-up logged. The numbering of the objects goes on, so the first Speak
        // below is on object 2, and the phrase takes object 3.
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
        // Keyed by the voice's id, with the reason that the message must repeat. It is set before
        // the form exists, so that the catalogue still lists the voice and only loading it fails.
        log->unloadable.insert("art/qya", "The voice file is damaged");
        TForm1 form;
        showAndList(form);
        useLists(form);
        pick(form.ComboBox1, "Quenya (qya)");
        QCOMPARE(messages, QStringList{"The voice \"Quenya (qya)\" could not be loaded: The voice "
                                       "file is damaged."});
        // Both the box and the voice object must return to German; checking the box alone would
        // miss a voice that was left half changed.
        QCOMPARE(form.ComboBox1->currentText(), QString("Deutsch (de)"));
        QString id;
        form.Voices->voice()->get_Id(&id);
        QCOMPARE(id, QString("gmw/de"));
    }

    void typingFindsALanguageByItsNamesInThreeLanguages_data() {
        QTest::addColumn<QByteArray>("desktop");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("found");
        const QByteArray german = "de_DE.UTF-8", english = "en_US.UTF-8";
        QTest::newRow("part of the name shown") << german << "deu"
                                                << "Deutsch (de)";
        // The bracket belongs to the shown text "Português (pt-br)", so this finds an entry by its
        // middle, not by its beginning.
        QTest::newRow("the tag") << german << "(pt"
                                 << "Português (pt-br)";
        QTest::newRow("English name") << german << "french"
                                      << "Français (fr)";
        // Case does not count, and the English name is found although the entry shows "Deutsch".
        QTest::newRow("English name, English desktop") << english << "GERMAN"
                                                       << "Deutsch (de)";
        QTest::newRow("German name") << german << "Französisch"
                                     << "Français (fr)";
        // "franz" is not in "Français" or "French", so only the German name can match.
        QTest::newRow("part of the German name") << german << "franz"
                                                 << "Français (fr)";
        // Two voices share this language; the expected entry is the first of them in the list.
        QTest::newRow("German name of a language QLocale lacks") << german << "kantonesisch"
                                                                 << "Chinese (Cantonese) (yue)";
        // An empty "found" means that no completion is offered.
        QTest::newRow("German names only on a German desktop") << english << "franz"
                                                               << "";
    }
    void typingFindsALanguageByItsNamesInThreeLanguages() {
        QFETCH(QByteArray, desktop);
        QFETCH(QString, typed);
        QFETCH(QString, found);
        // Overrides the value from init() and must come before the form is built; init() sets it
        // back for the next row.
        qputenv("LANG", desktop);
        TForm1 form;
        showAndList(form);
        useLists(form);
        // The Tab focus from useLists() selects the old text, so the first key replaces "Deutsch
        // (de)" and the box holds the typed text alone.
        type(form.ComboBox1->lineEdit(), typed);
        QCompleter* completer = form.ComboBox1->completer();
        QCOMPARE(completer->completionPrefix(), typed);
        QCOMPARE(completer->currentCompletion(), found);
        // What is typed stays in the box while the list of finds is open.
        QCOMPARE(form.ComboBox1->lineEdit()->text(), typed);
        // A search without a find must not open an empty list.
        QCOMPARE(completer->popup()->isVisible(), !found.isEmpty());
    }

    // Leaving the box is stricter than searching: "fran" would find French while typing, yet it is
    // no full name or tag, so the box returns to the voice in use. A full name counts in any of
    // the languages and in lower case.
    void leavingTheBoxKeepsOnlyTextThatNamesAVoice_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("voice");
        QTest::newRow("names no voice") << "xyzzy"
                                        << "Deutsch (de)"
                                        << "gmw/de";
        QTest::newRow("part of a name") << "fran"
                                        << "Deutsch (de)"
                                        << "gmw/de";
        QTest::newRow("English name") << "french"
                                      << "Français (fr)"
                                      << "roa/fr";
        QTest::newRow("German name") << "französisch"
                                     << "Français (fr)"
                                     << "roa/fr";
        QTest::newRow("tag") << "pt-br"
                             << "Português (pt-br)"
                             << "roa/pt-BR";
    }
    void leavingTheBoxKeepsOnlyTextThatNamesAVoice() {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, voice);
        TForm1 form;
        showAndList(form);
        useLists(form);
        QSignalSpy settled(form.Voices, &VoiceSelection::pickSettled);
        form.ComboBox1->lineEdit()->selectAll();
        type(form.ComboBox1->lineEdit(), typed);
        QCOMPARE(form.ComboBox1->lineEdit()->text(), typed);
        // An open list of finds would take the Tab key for itself, so it is closed first. The key
        // then goes to whichever widget has the focus.
        form.ComboBox1->completer()->popup()->hide();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(!form.ComboBox1->hasFocus());
        QCOMPARE(form.ComboBox1->lineEdit()->text(), shown);
        // An editable box can show text that differs from its current entry, so the text and the
        // index are checked separately.
        QCOMPARE(form.ComboBox1->itemText(form.ComboBox1->currentIndex()), shown);
        // Taking another voice ends later, in the event loop. The rows that stay with German have
        // no new voice to wait for.
        if (voice != "gmw/de") QVERIFY(settled.wait(5000));
        QString id;
        form.Voices->voice()->get_Id(&id);
        QCOMPARE(id, voice);
    }

    void choicesAreRememberedBetweenRuns() {
        QTemporaryDir settingsFolder;
        const QString file = settingsFolder.filePath("settings.ini");
        {
            // The inner block destroys this form before the next one is built, so the second form
            // can know the choices only from the file.
            TForm1 form(nullptr, file);
            showAndList(form);
            useLists(form);
            pick(form.ComboBox1, "Português (pt-br)");
            pick(form.ComboBox2, "Male 3");
            form.CheckBox2->setChecked(true);
            form.CheckBox1->setChecked(true);
        }
        TForm1 form(nullptr, file);
        // The options are back as soon as the form is built; the voice needs the catalogue and is
        // therefore checked after showAndList().
        QVERIFY(form.CheckBox1->isChecked());
        QVERIFY(form.CheckBox2->isChecked());
        showAndList(form);
        // The lists have not been used in this run, so the remembered language and variant must
        // show without the full lists.
        QCOMPARE(form.ComboBox1->currentText(), QString("Português (pt-br)"));
        QCOMPARE(form.ComboBox2->currentText(), QString("Male 3"));
        QString id;
        form.Voices->voice()->get_Id(&id);
        QCOMPARE(id, QString("roa/pt-BR+m3"));
    }

    // Choices that cannot be kept are said once a run, however many are made.
    void settingsThatCannotBeSavedAreSaidOnceARun_data() {
        // The reasons are the system's own error texts: the first for opening a folder as a file,
        // the second for writing where the immutable flag forbids it.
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
        // Declared after place and so destroyed before it, while the folder still exists.
        std::optional<FileFaults::Immutable> locked;
        if (immutable) {
            // Setting the flag needs rights that a normal user lacks, so this row is skipped there
            // instead of failing.
            if (!locked.emplace(place.path()).ok())
                QSKIP("chattr +i is not available here (needs root and ext4/tmpfs)");
        } else {
            // A folder named settings.ini takes the place of the file, so opening it for writing
            // fails.
            QVERIFY(QDir().mkdir(file));
        }
        const QString said = QString("Your settings cannot be saved: %1 (%2)").arg(reason, file);
        for (int run = 1; run <= 2; ++run) {
            TForm1 form(nullptr, file);
            showAndList(form);
            useLists(form);
            pick(form.ComboBox1, "Português (pt-br)");
            pick(form.ComboBox2, "Male 3");
            form.CheckBox2->setChecked(true);
            form.CheckBox1->setChecked(true);
            QCoreApplication::processEvents();  // what was posted is shown now
            // Four choices were made, but each run adds one message. The list is not emptied
            // between runs: it holds one copy after the first and two after the second, so a new
            // form must speak up again.
            QCOMPARE(messages, QStringList(run, said));
        }
    }
};

// Takes the place of QTEST_MAIN, which would create a plain QApplication. The application must
// exist before any widget does, and the exit code is what qExec() returns, zero when no test
// failed.
int main(int argc, char** argv) {
    // The application's one handler shows what a handler raises.
    ParlevoApplication application(argc, argv);
    TestVoiceChoice test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_voice_choice.moc"
