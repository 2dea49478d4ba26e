// The language list over every voice espeak-ng really lists: each voice once, under a name in
// its own language (or espeak-ng's own name for it), and the lists that drop down wide enough
// for their longest names.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>
#include <QLocale>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>

#include "engine/MemoryAudioSink.h"
#include "engine/SpeechRuntime.h"
#include "language/LanguageTag.h"
#include "speech/ClassRegistry.h"
#include "speech/SpeechLib_TLB.h"
#include "support/TestSpeechRuntime.h"
#include "ui/Unit1.h"
#include "ui/VoiceSelection.h"

namespace {

constexpr int kVoiceIdRole = Qt::UserRole;

/// Shows the form and uses its language list, as a user going to it does: the lists fill.
void showAndUseLists(TForm1& form) {
    QSignalSpy listed(form.Voices, &VoiceSelection::voicesListed);
    form.show();
    QVERIFY(listed.wait(10000));
    QApplication::setActiveWindow(&form);
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.ComboBox1->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(form.ComboBox1->count() > 100);
}

/// Whether a language's name belongs to the language: a locale of that very language, in the
/// locale data, names it so.
bool namesTheLanguage(const QString& name, const QString& tag) {
    const QLocale::Language language = QLocale::codeToLanguage(LanguageTag::primaryLanguage(tag));
    if (language == QLocale::AnyLanguage || language == QLocale::C) return false;
    const QList<QLocale> locales =
        QLocale::matchingLocales(language, QLocale::AnyScript, QLocale::AnyTerritory);
    return std::any_of(locales.begin(), locales.end(), [&](const QLocale& locale) {
        return locale.language() == language && !locale.nativeLanguageName().isEmpty() &&
               name.startsWith(locale.nativeLanguageName(), Qt::CaseInsensitive);
    });
}

/// Every entry of a shown list has room for its whole text in the list's visible part.
void verifyUncut(const QAbstractItemView* list) {
    QVERIFY(list->isVisible());
    const QAbstractItemModel* model = list->model();
    QVERIFY(model->rowCount() > 0);
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        QVERIFY2(list->viewport()->width() >= list->sizeHintForIndex(index).width(),
                 qPrintable(index.data().toString()));
    }
}

}  // namespace

class TestVoiceList : public QObject {
    Q_OBJECT
    QTemporaryDir folder;  // the window keeps its phrase file here
    const QString startFolder = QDir::currentPath();
    QList<VoiceDescription> voices;  // as espeak-ng lists them

private slots:
    void initTestCase() {
        QVERIFY(QDir::setCurrent(folder.path()));
        registerEspeakVoiceClass(testSpeechRuntime(), [] {
            return std::make_shared<MemoryAudioSink>(MemoryAudioSink::Pacing::AsFastAsPossible);
        });
        TSpVoice voice(nullptr);
        std::atomic<bool> answered = false;
        queryInterface<ISpeechVoiceCatalog>(voice.DefaultInterface())
            ->GetVoicesAsync([&](QList<VoiceDescription> listed, CallStatus) {
                voices = std::move(listed);
                answered = true;  // after the list, which the test thread reads only then
            });
        QTRY_VERIFY_WITH_TIMEOUT(answered, 10000);
        voices.removeIf([](const VoiceDescription& listed) { return listed.isVariant; });
        QVERIFY(voices.size() > 100);
    }
    void cleanupTestCase() {
        ClassRegistry::instance().unregisterClass(CLASS_SpVoice);
        QDir::setCurrent(startFolder);
    }
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void everyVoiceShowsOnceUnderANameOfItsOwnLanguage_data() {
        QTest::addColumn<QLocale>("desktop");
        // QLocale falls back to the desktop's locale for a language it has no data for.
        QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates);
        QTest::newRow("de_DE") << QLocale(QLocale::German, QLocale::Germany);
    }
    void everyVoiceShowsOnceUnderANameOfItsOwnLanguage() {
        QFETCH(QLocale, desktop);
        QLocale::setDefault(desktop);
        TForm1 form;
        showAndUseLists(form);
        QCOMPARE(form.ComboBox1->count(), voices.size());
        for (int i = 0; i < form.ComboBox1->count(); ++i) {
            const QString text = form.ComboBox1->itemText(i);
            const QString id = form.ComboBox1->itemData(i, kVoiceIdRole).toString();
            const auto voice = std::find_if(voices.begin(), voices.end(),
                                            [&](const VoiceDescription& v) { return v.id == id; });
            QVERIFY2(voice != voices.end(), qPrintable(id));
            // The name, then the tag in brackets.
            const QString tagInBrackets = " (" + voice->language + ")";
            QVERIFY2(text.endsWith(tagInBrackets), qPrintable(text));
            const QString name = text.chopped(tagInBrackets.size());
            const QString ownName = QString(voice->name).replace(u'_', u' ').trimmed();
            QVERIFY2(name == ownName || namesTheLanguage(name, voice->language),
                     qPrintable(text + " is not a name of " + voice->language));
        }
    }

    void everyEntryIsUnique() {
        TForm1 form;
        showAndUseLists(form);
        for (const QComboBox* list : {form.ComboBox1, form.ComboBox2}) {
            QSet<QString> shown;
            for (int i = 0; i < list->count(); ++i) {
                QVERIFY2(!shown.contains(list->itemText(i)),
                         qPrintable("twice: " + list->itemText(i)));
                shown.insert(list->itemText(i));
            }
        }
    }

    void theListsDropDownWideEnoughForTheirLongestNames() {
        TForm1 form;
        showAndUseLists(form);
        // Some names are far wider than the box: "English (America, New York City) (en-us-nyc)".
        const int boxWidth = form.ComboBox1->width();
        QVERIFY(form.ComboBox1->view()->sizeHintForColumn(0) > boxWidth);
        form.ComboBox1->showPopup();
        verifyUncut(form.ComboBox1->view());
        form.ComboBox1->hidePopup();
        // And the list of what typing found.
        form.ComboBox1->lineEdit()->selectAll();
        QTest::keyClicks(form.ComboBox1->lineEdit(), "english");
        verifyUncut(form.ComboBox1->completer()->popup());
    }
};

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    TestVoiceList test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_voice_list.moc"
