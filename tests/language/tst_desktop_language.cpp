// The desktop's language from its environment, and the voice chosen for it from espeak-ng's.
#include <QFile>
#include <QTest>

#include "language/DesktopLanguage.h"

namespace {

// The voice tags of `espeak-ng --voices` (espeak-ng 1.51): the second column.
QStringList espeakVoices() {
    // PARLEVO_TEST_DATA has to be a macro that expands to a string literal, since it is joined to
    // the path at compile time.
    QFile file(QStringLiteral(PARLEVO_TEST_DATA "/voices/espeak-ng-1.51-voices.txt"));
    // qFatal ends the run here, so a missing list is not mistaken for an empty one, for which
    // bestVoice gives an empty string.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) qFatal("missing voice list");
    QStringList tags;
    file.readLine();  // the heading
    while (!file.atEnd()) {
        // The columns are padded with spaces. simplified() trims the line and turns runs of
        // whitespace into single spaces, so index 1 is the second column whatever the padding.
        const QList<QByteArray> columns = file.readLine().simplified().split(' ');
        // Splitting a blank line gives one empty part, so the size test skips it. Tags keep the
        // order of the file, which matters because bestVoice settles ties by list order.
        if (columns.size() > 1) tags.append(QString::fromLatin1(columns.at(1)));
    }
    return tags;
}

}  // namespace

// Tests the two steps apart and then joined: environment to preferred tags, tags and a voice list
// to one voice, and environment to voice. Qt Test calls each _data slot first and then runs the
// slot of the same name once per row.
class TestDesktopLanguage : public QObject {
    Q_OBJECT

    // A null string leaves the variable unset; an empty one sets it empty.
    static void addEnvironmentColumns() {
        // Rows must stream their values in this order. A test's own result column is added after
        // these four and so comes last.
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("lcAll");
        QTest::addColumn<QString>("lcMessages");
        QTest::addColumn<QString>("lang");
    }

    // QFETCH reads the current row, so this works only inside a test whose _data slot called
    // addEnvironmentColumns. The environment starts empty, which keeps the variables of the
    // machine running the test out of the result.
    static QProcessEnvironment environmentOfRow() {
        QFETCH(QString, language);
        QFETCH(QString, lcAll);
        QFETCH(QString, lcMessages);
        QFETCH(QString, lang);
        QProcessEnvironment environment;
        const std::pair<const char*, QString> variables[] = {
            {"LANGUAGE", language}, {"LC_ALL", lcAll}, {"LC_MESSAGES", lcMessages}, {"LANG", lang}};
        for (const auto& [name, value] : variables) {
            if (!value.isNull()) environment.insert(QLatin1String(name), value);
        }
        // Variables that must not count.
        environment.insert(QStringLiteral("LC_CTYPE"), QStringLiteral("ja_JP.UTF-8"));
        // Both are set in every row. If either were read, "nothing set" would give ja-jp instead
        // of en.
        environment.insert(QStringLiteral("LC_TIME"), QStringLiteral("ja_JP.UTF-8"));
        return environment;
    }

private slots:
    void preferredTags_data() {
        addEnvironmentColumns();
        QTest::addColumn<QStringList>("tags");
        const QString unset;
        // This string is empty but not null, so environmentOfRow inserts the variable without a
        // value. A default-constructed QString would leave the variable out.
        const QString empty = QStringLiteral("");
        const QString ptBR = QStringLiteral("pt_BR.UTF-8");

        QTest::newRow("nothing set") << unset << unset << unset << unset << QStringList{"en"};
        QTest::newRow("LANG") << unset << unset << unset << ptBR << QStringList{"pt-br"};
        QTest::newRow("LC_MESSAGES over LANG")
            << unset << unset << "de_AT.UTF-8" << ptBR << QStringList{"de-at"};
        QTest::newRow("LC_ALL over LC_MESSAGES") << unset << "es_ES.UTF-8"
                                                 << "de_AT" << ptBR << QStringList{"es-es"};
        QTest::newRow("empty LC_ALL and LC_MESSAGES are unset")
            << unset << empty << empty << ptBR << QStringList{"pt-br"};
        // Encoding and modifier are both cut, the underscore becomes a hyphen and the letters
        // become lower case: sr_RS.UTF-8@latin gives sr-rs.
        QTest::newRow("modifier dropped")
            << unset << unset << unset << "sr_RS.UTF-8@latin" << QStringList{"sr-rs"};
        QTest::newRow("C locale") << unset << unset << unset << "C" << QStringList{"en"};
        // POSIX in LC_ALL hides LANG completely: the result is en alone, not en followed by pt-br.
        QTest::newRow("POSIX locale") << unset << "POSIX" << unset << ptBR << QStringList{"en"};
        QTest::newRow("C.UTF-8 locale")
            << unset << unset << unset << "C.UTF-8" << QStringList{"en"};
        QTest::newRow("not a locale name") << unset << unset << unset << "???" << QStringList{"en"};

        QTest::newRow("LANGUAGE list, then the locale")
            << "fr_CA:de" << unset << unset << ptBR << QStringList{"fr-ca", "de", "pt-br"};
        // The locale's en-gb is already in the list from LANGUAGE, so it is not added again and
        // keeps its first place.
        QTest::newRow("LANGUAGE repeating the locale")
            << "en_GB:en" << unset << unset << "en_GB.UTF-8" << QStringList{"en-gb", "en"};
        QTest::newRow("LANGUAGE with empty and unreadable entries")
            << ":de::???:fr:" << unset << "it_IT" << unset << QStringList{"de", "fr", "it-it"};
        QTest::newRow("LANGUAGE ignored in the C locale")
            << "de" << unset << unset << "C" << QStringList{"en"};
        QTest::newRow("LANGUAGE ignored in the POSIX locale")
            << "de"
            << "POSIX" << unset << ptBR << QStringList{"en"};
        QTest::newRow("LANGUAGE ignored with no locale set")
            << "de" << unset << unset << unset << QStringList{"en"};
        // C.UTF-8 lets LANGUAGE count, unlike plain C, yet adds no tag of its own: de stands
        // without a closing en.
        QTest::newRow("LANGUAGE honoured in C.UTF-8")
            << "de" << unset << unset << "C.UTF-8" << QStringList{"de"};
        // Entries after C are not reached, and neither is the locale: fr and pt-br are both
        // missing, and en takes the place of C.
        QTest::newRow("C in LANGUAGE ends the list")
            << "de:C:fr" << unset << unset << ptBR << QStringList{"de", "en"};
    }
    void preferredTags() {
        QFETCH(QStringList, tags);
        QCOMPARE(DesktopLanguage::preferredTags(environmentOfRow()), tags);
    }

    void voiceForEnvironment_data() {
        addEnvironmentColumns();
        QTest::addColumn<QString>("voice");
        const QString unset;

        QTest::newRow("pt_BR") << unset << unset << unset << "pt_BR.UTF-8"
                               << "pt-br";
        QTest::newRow("pt_PT: espeak-ng's pt") << unset << unset << unset << "pt_PT.UTF-8"
                                               << "pt";
        QTest::newRow("de_AT: no Austrian voice") << unset << unset << unset << "de_AT.UTF-8"
                                                  << "de";
        QTest::newRow("en_US") << unset << unset << unset << "en_US.UTF-8"
                               << "en-us";
        // en-au finds no voice of its own, so the answer is the region preferred for English, as
        // in the bare English row of bestVoice_data.
        QTest::newRow("en_AU: espeak-ng's English") << unset << unset << unset << "en_AU.UTF-8"
                                                    << "en-gb";
        QTest::newRow("fr_CA: French of France") << unset << unset << unset << "fr_CA.UTF-8"
                                                 << "fr-fr";
        QTest::newRow("C: English") << unset << unset << unset << "C"
                                    << "en-gb";
        QTest::newRow("POSIX: English") << unset << "POSIX" << unset << unset << "en-gb";
        QTest::newRow("nothing set: English") << unset << unset << unset << unset << "en-gb";
        QTest::newRow("no voice for the language: English")
            << unset << unset << unset << "kw_GB.UTF-8"
            << "en-gb";
        // The tags are kw-gb, nl, de and en-us. An earlier language with a voice wins, even though
        // en-us further on names its voice exactly.
        QTest::newRow("LANGUAGE: the first with a voice")
            << "kw_GB:nl:de" << unset << unset << "en_US.UTF-8"
            << "nl";
        QTest::newRow("LANGUAGE: the locale when no entry has a voice")
            << "kw:gv" << unset << unset << "pl_PL.UTF-8"
            << "pl";
        QTest::newRow("LANGUAGE in the C locale") << "nl" << unset << unset << "C"
                                                  << "en-gb";
    }
    void voiceForEnvironment() {
        QFETCH(QString, voice);
        // Static, so the file is read for the first row and reused for the others.
        static const QStringList voices = espeakVoices();
        QCOMPARE(
            DesktopLanguage::bestVoice(DesktopLanguage::preferredTags(environmentOfRow()), voices),
            voice);
    }

    // Small made-up lists isolate one rule at a time. A tag is tried whole, then shortened from
    // the right, then against other regions of its language. Next come the later preferred tags,
    // then English, then the first voice listed.
    void bestVoice_data() {
        QTest::addColumn<QStringList>("preferred");
        QTest::addColumn<QStringList>("available");
        QTest::addColumn<QString>("voice");

        QTest::newRow("language and region")
            << QStringList{"pt-br"} << QStringList{"pt", "pt-br"} << "pt-br";
        QTest::newRow("language alone before another region")
            << QStringList{"de-at"} << QStringList{"de-ch", "de", "en"} << "de";
        QTest::newRow("a dialect's region")
            << QStringList{"en-gb-scotland"} << QStringList{"en", "en-gb", "en-us"} << "en-gb";
        QTest::newRow("another region of the language")
            << QStringList{"de-at"} << QStringList{"de-ch", "en"} << "de-ch";
        QTest::newRow("bare English, regional voices only: espeak-ng's British one")
            << QStringList{"en"} << QStringList{"en-029", "en-gb", "en-us"} << "en-gb";
        QTest::newRow("bare French, regional voices only: French of France")
            << QStringList{"fr"} << QStringList{"fr-be", "fr-ch", "fr-fr"} << "fr-fr";
        // Length counts parts, not characters. en-us-nyc has three parts, en-029 and en-us have
        // two, and en-029 is listed first. Counting characters would pick en-us.
        QTest::newRow("no main region: the shortest tag, then the first listed")
            << QStringList{"en-au"} << QStringList{"en-us-nyc", "en-029", "en-us"} << "en-029";
        QTest::newRow("a voice of the first language before the second")
            << QStringList{"fr-ca", "de"} << QStringList{"de", "fr-be"} << "fr-be";
        QTest::newRow("no fr voice: the next language")
            << QStringList{"fr-ca", "de"} << QStringList{"en", "de", "pt"} << "de";
        QTest::newRow("no preferred language: en")
            << QStringList{"kw"} << QStringList{"af", "en", "en-us"} << "en";
        QTest::newRow("no preferred language and no en: English of a region")
            << QStringList{"kw"} << QStringList{"af", "en-us", "en-029"} << "en-us";
        QTest::newRow("no preferred language and no English: the first")
            << QStringList{"kw"} << QStringList{"sv", "af"} << "sv";
        QTest::newRow("no preferred tags") << QStringList{} << QStringList{"de", "en"} << "en";
        QTest::newRow("no voices") << QStringList{"de"} << QStringList{} << QString();
        // Comparison ignores case, but the result keeps the list's spelling. chr-us finds a longer
        // tag of its language before the exact match for en-us is considered.
        QTest::newRow("case: spelt as available")
            << QStringList{"chr-us", "en-us"} << QStringList{"chr-US-Qaaa-x-west", "en-US"}
            << "chr-US-Qaaa-x-west";
        // Languages are compared as whole parts. A plain prefix test for "en" would also accept
        // enx.
        QTest::newRow("a language is not a prefix of another")
            << QStringList{"en"} << QStringList{"eo", "enx", "en-us"} << "en-us";
    }
    void bestVoice() {
        QFETCH(QStringList, preferred);
        QFETCH(QStringList, available);
        QFETCH(QString, voice);
        QCOMPARE(DesktopLanguage::bestVoice(preferred, available), voice);
    }
};

// The generated main makes a QCoreApplication, so no display is needed. The moc include below is
// required because the Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(TestDesktopLanguage)
#include "tst_desktop_language.moc"
