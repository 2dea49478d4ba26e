// The window in the desktop's language: which translation the preferred languages pick, and the
// main window built after it, in German and in English, down to its smallest size.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <QTextDocument>
#include <QTranslator>

#include "app/Translations.h"
#include "export/SpeechExport.h"
#include "support/FakeVoice.h"
#include "support/FileDialogCatcher.h"
#include "ui/IconGroupBox.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"

namespace {

// Keeps just the entries for speaking, such as "1:Speak(Hallo,1)", so that a test can compare the
// whole list without naming the other calls in the log.
QStringList speakCalls(FakeVoice::Log& log) {
    QStringList calls = log.take();
    calls.removeIf([](const QString& call) { return !call.contains("Speak("); });
    return calls;
}

// Builds a new box for each call, because the button gets its text at construction, from the
// translators installed at that moment.
QString cancelButtonText() {
    QDialogButtonBox box(QDialogButtonBox::Cancel);
    return box.button(QDialogButtonBox::Cancel)->text();
}

}  // namespace

class TestGermanWindow : public QObject {
    Q_OBJECT
    std::shared_ptr<FakeVoice::Log> log;

private slots:
    // Runs before each test and each data row, so the fake voice is in place before a test builds
    // its window.
    void init() { log = FakeVoice::install(); }
    // Runs even after a failed check, so the German of one row cannot reach the next. The windows
    // are locals of the tests and are gone by now.
    void cleanup() {
        // The translators belong to the application; deleting one uninstalls it.
        qDeleteAll(qApp->findChildren<QTranslator*>(Qt::FindDirectChildrenOnly));
    }

    void theFirstTranslatedOrEnglishLanguageIsTaken_data() {
        // The tags are in order of preference. An empty language means that no translation is
        // installed and the texts in the program, which are English, stay.
        QTest::addColumn<QStringList>("preferred");
        QTest::addColumn<QString>("language");
        QTest::newRow("German of Germany") << QStringList{"de-de"} << "de";
        QTest::newRow("a region without its own translation") << QStringList{"de-at"} << "de";
        QTest::newRow("German after an untranslated language") << QStringList{"fr", "de"} << "de";
        QTest::newRow("German after a tag that is none") << QStringList{"x-y-", "de"} << "de";
        QTest::newRow("American English") << QStringList{"en-us"} << "";
        QTest::newRow("C locale") << QStringList{"C"} << "";
        // English ends the search although a translation for a later tag exists; otherwise this
        // user would get a German window.
        QTest::newRow("English before German") << QStringList{"en", "de"} << "";
        QTest::newRow("only untranslated languages") << QStringList{"fr", "pt-br"} << "";
    }
    void theFirstTranslatedOrEnglishLanguageIsTaken() {
        QFETCH(QStringList, preferred);
        QFETCH(QString, language);
        const InstalledTranslations installed = installTranslations(*qApp, preferred);
        QCOMPARE(installed.language, language);
        // Qt's texts come with the program's, never without them.
        QCOMPARE(installed.qtTexts, !language.isEmpty());
        // Either two translators, the program's and Qt's, or none. The count relies on cleanup()
        // having deleted those of the row before.
        QCOMPARE(qApp->findChildren<QTranslator*>(Qt::FindDirectChildrenOnly).size(),
                 language.isEmpty() ? 0 : 2);
    }

    void theWindowIsBuiltInGerman() {
        // Comes before the window is built, because the window takes its texts while it is being
        // constructed.
        QCOMPARE(installTranslations(*qApp, {"de-de"}).language, QString("de"));
        TForm1 form;
        QCOMPARE(form.File1->title(), QString("&Datei"));
        QCOMPARE(form.LoadText1->text(), QString("Text ö&ffnen"));
        QCOMPARE(form.BitBtn1->text(), QString("Sprechen"));
        // The four leading spaces are part of the text, as in the English title, and the
        // translation has to keep them.
        QCOMPARE(form.GroupBox1->title(), QString("    Eigenschaften:"));
        QCOMPARE(form.Label7->text(), QString("Sprache:"));
        QCOMPARE(form.PageControl2->tabText(1), QString("Vorgegebene Sätze"));
        QCOMPARE(form.Memo1->accessibleName(), QString("Vorzulesender Text"));

        // The board shows and speaks the phrase in German.
        QPushButton* hello = form.PhraseButtons[9];
        // The name confirms that index 9 is the intended button, so a changed order of the board
        // fails here and not in the texts below.
        QCOMPARE(hello->objectName(), QString("Button2"));
        QCOMPARE(hello->text(), QString("Hallo"));
        QTest::mouseClick(hello, Qt::LeftButton);
        QCOMPARE(speakCalls(*log), QStringList{"1:Speak(Hallo,1)"});

        QCOMPARE(cancelButtonText(), QString("Abbrechen"));  // Qt's own

        // Speech saved as audio reads as that, not as "language" ("Sprache speichern unter").
        QCOMPARE(form.SaveSpeechAs1->text(), QString("Als &Audiodatei speichern …"));
        QCOMPARE(form.BitBtn12->text(), QString("Als Audiodatei speichern …"));
        form.setSpeechExport(new SpeechExport({}, &form));
        form.Memo1->setPlainText("Hallo");
        QString title;
        // Has to exist before the action is triggered: the callback notes the title and rejects
        // the dialog. The title is compared right after trigger() returns, and it would still be
        // empty if no dialog had opened.
        FileDialogCatcher catcher([&title](QFileDialog& dialog) {
            title = dialog.windowTitle();
            dialog.reject();
        });
        form.SaveSpeechAs1->trigger();
        QCOMPARE(title, QString("Als Audiodatei speichern"));

        TForm2 about;
        // One block means one paragraph: a line break within the translated text would make it
        // two.
        QCOMPARE(about.Memo1->document()->blockCount(), 1);
    }

    void theWindowStaysEnglish() {
        // German is in the list but behind English, so the window below must show the program's
        // own texts, and Qt's button its own "Cancel".
        QCOMPARE(installTranslations(*qApp, {"en-us", "de"}).language, QString());
        TForm1 form;
        QCOMPARE(form.File1->title(), QString("&File"));
        QCOMPARE(form.BitBtn1->text(), QString("Speak"));
        QCOMPARE(form.GroupBox1->title(), QString("    Attributes:"));
        QCOMPARE(form.Label7->text(), QString("Language:"));
        QCOMPARE(form.PhraseButtons[9]->text(), QString("Hello"));
        QCOMPARE(cancelButtonText(), QString("Cancel"));
    }

    void aShortWindowCutsNothing_data() {
        QTest::addColumn<QStringList>("preferred");
        QTest::newRow("English") << QStringList{"en"};
        QTest::newRow("German") << QStringList{"de-de"};
    }
    void aShortWindowCutsNothing() {
        QFETCH(QStringList, preferred);
        installTranslations(*qApp, preferred);
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.resize(1, 1);  // as small as the window lets itself be made
        // The window system may apply the new size later, so the comparison is repeated until it
        // holds or times out.
        QTRY_COMPARE(form.size(), form.minimumSize());
        // Short enough for half a small screen.
        QVERIFY2(form.height() <= 400, qPrintable(QString::number(form.height())));
        // Delivers the layout requests still waiting, for all receivers, so that the geometry read
        // below is final.
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);

        // Each control of the attribute column lies whole within its parent, beside its
        // siblings, never over them: no slider is clipped and no label lies on a track.
        const QList<QWidget*> inColumn = form.Panel1->findChildren<QWidget*>();
        for (QWidget* widget : inColumn) {
            // Hidden widgets may have stale geometry, and a widget that is a window has its
            // geometry in screen coordinates, not its parent's. One that is merely scrolled out of
            // view still counts as visible here.
            if (!widget->isVisibleTo(&form) || widget->isWindow()) continue;
            const QString name =
                widget->objectName() + " (" + widget->metaObject()->className() + ")";
            QVERIFY2(widget->parentWidget()->rect().contains(widget->geometry()),
                     qPrintable(name + " is cut by its parent"));
            for (QWidget* sibling : inColumn) {
                // Geometries are relative to the parent, so just widgets with the same parent can
                // be compared.
                if (sibling == widget || sibling->parentWidget() != widget->parentWidget() ||
                    !sibling->isVisibleTo(&form) || sibling->isWindow())
                    continue;
                // Touching edges are no overlap: a widget covering x from 0 to 9 does not
                // intersect one that starts at 10.
                QVERIFY2(!widget->geometry().intersects(sibling->geometry()),
                         qPrintable(name + " lies over " + sibling->objectName()));
            }
        }
        // The column scrolls to what the keyboard reaches.
        form.activateWindow();
        // Keyboard focus goes to a control only in the active window; without this, setFocus()
        // would merely note the widget for later.
        QVERIFY(QTest::qWaitForWindowActive(&form));
        for (QWidget* control :
             {static_cast<QWidget*>(form.CheckBox2), static_cast<QWidget*>(form.TrackBar1)}) {
            control->setFocus(Qt::TabFocusReason);
            // The control's rectangle in the viewport's coordinates, taken right after the focus
            // change, so the column must have scrolled by then.
            const QRect shown(control->mapTo(form.ScrollBox2->viewport(), QPoint()),
                              control->size());
            QVERIFY2(form.ScrollBox2->viewport()->rect().contains(shown),
                     qPrintable(control->objectName() + " is out of view"));
        }
    }
};

QTEST_MAIN(TestGermanWindow)
#include "tst_german_window.moc"
