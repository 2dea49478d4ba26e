// The remembered settings on real files: what is saved is read back, a damaged or missing file
// gives defaults and is kept aside rather than lost, and a write that cannot be done says so.
#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "support/FileFaults.h"
#include "ui/RememberedSettings.h"

using namespace FileFaults;

namespace {

// Every byte value, so the geometry's bytes are seen to pass through the INI text unchanged.
QByteArray everyByte() {
    // 256 bytes, among them zero, quotes, backslash and line ends, which an INI text has to
    // escape.
    QByteArray bytes;
    for (int value = 0; value < 256; ++value) bytes.append(char(value));
    return bytes;
}

// Gives 0 when the file cannot be examined, for instance because it is not there.
ino_t inodeOf(const QString& path) {
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0;
}

// Must be called before the code that warns, once for each warning. QTest fails the test if the
// announced message does not come, so this checks the warning as well as hiding it.
void expectWarning(const char* pattern) {
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QLatin1String(pattern)));
}

}  // namespace

// Each test gets an empty folder and makes RememberedSettings objects on one path in it. A second
// object made later on the same path reads the file afresh, which shows what was really saved and
// not just held in memory. The fault tests use data tables, one row for each kind of damage.
class TestRememberedSettings : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> folder;

    QString filePath() const { return folder->filePath(QStringLiteral("settings.ini")); }

    // voiceLanguage is left out, since some of the damaged files still yield it; callers compare
    // it themselves. A failed comparison leaves this function, not the test that called it.
    static void verifyDefaults(const RememberedSettings& settings) {
        QCOMPARE(settings.voiceVariant(), QString());
        QCOMPARE(settings.detectParagraphLanguage(), false);
        QCOMPARE(settings.clearMemoWhenSpeak(), false);
        QCOMPARE(settings.windowGeometry(), QByteArray());
        QCOMPARE(settings.phraseCategory(), QStringLiteral("Own Strings"));
        QCOMPARE(settings.voicePitch(), 50);
        QCOMPARE(settings.previewVoice(), true);
        QCOMPARE(settings.scanning(), false);
        QCOMPARE(settings.scanStepMode(), false);
        QCOMPARE(settings.scanIntervalMs(), 1500);
        QCOMPARE(settings.switchKey(), 0);
        QCOMPARE(settings.speakScannedItems(), false);
        QCOMPARE(settings.zoomPercent(), 100);
    }

private slots:
    // Runs for each data row too, so no row sees the files or folder modes of the one before.
    void init() {
        folder = std::make_unique<QTemporaryDir>();
        QVERIFY(folder->isValid());
    }

    void standardFileIsTheProgramsOwn() {
        // Just the end is compared, because the folder before it depends on the user's
        // environment.
        QVERIFY(RememberedSettings::standardFilePath().endsWith(
            QStringLiteral("/io.github.parlevo.TextReader/settings.ini")));
    }

    void roundTrip() {
        {
            RememberedSettings settings(filePath());
            QCOMPARE(settings.voiceLanguage(), QString());
            verifyDefaults(settings);
            QVERIFY(!QFile::exists(filePath()));  // reading writes nothing

            QVERIFY(settings.setVoiceLanguage(QStringLiteral("pt-br")));
            QVERIFY(settings.setVoiceVariant(QStringLiteral("Mr serious")));
            QVERIFY(settings.setDetectParagraphLanguage(true));
            QVERIFY(settings.setClearMemoWhenSpeak(true));
            // Set to true and then back: the last value counts, and false is read back as well as
            // true.
            QVERIFY(settings.setClearMemoWhenSpeak(false));
            // The lowest pitch allowed, which must not be taken for "not set": the default is 50.
            QVERIFY(settings.setVoicePitch(0));
            QVERIFY(settings.setPreviewVoice(false));
            // A comma must not turn the name into a list in the INI text.
            QVERIFY(settings.setPhraseCategory(QStringLiteral("Food, Drinks")));
            QVERIFY(settings.setScanning(true));
            QVERIFY(settings.setScanStepMode(true));
            QVERIFY(settings.setScanIntervalMs(500));
            QVERIFY(settings.setSwitchKey(Qt::Key_F12));
            QVERIFY(settings.setSpeakScannedItems(true));
            QVERIFY(settings.setZoomPercent(250));
            // Replaced by a new file renamed over the old one, never rewritten in place.
            const ino_t before = inodeOf(filePath());
            QVERIFY(settings.setWindowGeometry(everyByte()));
            QVERIFY(inodeOf(filePath()) != before);
            QCOMPARE(settings.lastError(), QString());
        }
        const RememberedSettings again(filePath());
        QCOMPARE(again.voiceLanguage(), QStringLiteral("pt-br"));
        QCOMPARE(again.voiceVariant(), QStringLiteral("Mr serious"));
        QCOMPARE(again.detectParagraphLanguage(), true);
        QCOMPARE(again.clearMemoWhenSpeak(), false);
        // The bytes pass through the INI text and back, so each value that needs escaping must
        // return as it was.
        QCOMPARE(again.windowGeometry(), everyByte());
        QCOMPARE(again.phraseCategory(), QStringLiteral("Food, Drinks"));
        QCOMPARE(again.voicePitch(), 0);
        QCOMPARE(again.previewVoice(), false);
        QCOMPARE(again.scanning(), true);
        QCOMPARE(again.scanStepMode(), true);
        QCOMPARE(again.scanIntervalMs(), 500);
        QCOMPARE(again.switchKey(), int(Qt::Key_F12));
        QCOMPARE(again.speakScannedItems(), true);
        QCOMPARE(again.zoomPercent(), 250);
        // No temporary or lock file is left behind.
        QCOMPARE(entries(folder->path()), QStringList{"settings.ini"});
    }

    void badValuesAreRefused() {
        RememberedSettings settings(filePath());
        // Good values are saved first, so that the refusals below can be seen to leave them alone.
        QVERIFY(settings.setVoiceLanguage(QStringLiteral("de")));
        QVERIFY(settings.setVoiceVariant(QStringLiteral("m3")));
        expectWarning("not a language tag");
        QVERIFY(!settings.setVoiceLanguage(QStringLiteral("pt_BR.UTF-8")));
        QVERIFY(!settings.lastError().isEmpty());
        expectWarning("not a voice variant");
        QVERIFY(!settings.setVoiceVariant(QStringLiteral("../m3")));
        QVERIFY(settings.setPhraseCategory(QStringLiteral("Family")));
        // A category becomes a file name, so a path, a hidden name and an empty one are refused.
        // For the language and the variant, an empty value is allowed.
        for (const char* name : {"../Family", ".hidden", ""}) {
            expectWarning("cannot name a category");
            QVERIFY(!settings.setPhraseCategory(QString::fromUtf8(name)));
        }
        QCOMPARE(settings.phraseCategory(), QStringLiteral("Family"));
        QVERIFY(settings.setVoicePitch(100));
        // One step beyond each end: 100 was accepted just before, and roundTrip saves 0.
        for (const int pitch : {101, -1}) {
            expectWarning("pitch .* out of range");
            QVERIFY(!settings.setVoicePitch(pitch));
        }
        QCOMPARE(settings.voicePitch(), 100);
        // 499 is one below the 500 that roundTrip saves. After the refusals the interval is still
        // the default 1500.
        for (int interval : {499, 5001, -1}) {
            expectWarning("not a scanning interval");
            QVERIFY(!settings.setScanIntervalMs(interval));
        }
        for (int zoom : {99, 301}) {
            expectWarning("not a zoom");
            QVERIFY(!settings.setZoomPercent(zoom));
        }
        QCOMPARE(settings.scanIntervalMs(), 1500);
        QCOMPARE(settings.zoomPercent(), 100);
        QCOMPARE(settings.voiceLanguage(), QStringLiteral("de"));
        QCOMPARE(settings.voiceVariant(), QStringLiteral("m3"));
        // Empty chooses nothing again.
        QVERIFY(settings.setVoiceLanguage(QString()));
        QVERIFY(settings.setVoiceVariant(QString()));
        // A write that succeeds clears the error the refusals left.
        QCOMPARE(settings.lastError(), QString());
        const RememberedSettings again(filePath());
        QCOMPARE(again.voiceLanguage(), QString());
        QCOMPARE(again.voiceVariant(), QString());
    }

    void unreadableFileGivesDefaults_data() {
        QTest::addColumn<QByteArray>("content");  // null: no file
        QTest::addColumn<QString>("language");    // a value that survives
        QTest::addColumn<bool>("keptAside");
        QTest::addColumn<bool>("unreadable");  // mode 0000

        // Three times 256 = 768 bytes, after a heading that looks like the start of a settings
        // file.
        QByteArray garbage = everyByte().repeated(3);
        garbage.prepend("\xff\xfe[voice]\n\0\n");
        // A null QByteArray stands for no file at all, while QByteArray("") below is empty but not
        // null and makes an empty file. Neither counts as damage, so nothing is kept aside.
        QTest::newRow("missing file") << QByteArray() << QString() << false << false;
        QTest::newRow("empty file") << QByteArray("") << QString() << false << false;
        QTest::newRow("binary garbage") << garbage << QString() << true << false;
        // Each line can be parsed, but not as its setting's type: a comma makes a list of the
        // language in an INI file, "flase" is no truth value and 50.5 no whole number.
        QTest::newRow("wrong types") << QByteArray(
                                            "[voice]\n"
                                            "language=en, gb\n"
                                            "variant=@ByteArray(m3)\n"
                                            "detectParagraphLanguage=flase\n"
                                            "pitch=50.5\n"
                                            "preview=@Variant(\\0)\n"
                                            "[window]\n"
                                            "clearMemoWhenSpeak=@Variant(\\0)\n"
                                            "geometry=01d9d0cb00030000\n")
                                     << QString() << true << false;
        // Here the values are outside what the setters take: pitch 101 is above 100, and an
        // interval of 100 is below 500.
        QTest::newRow("values that make no sense") << QByteArray(
                                                          "[voice]\n"
                                                          "language=../../etc\n"
                                                          "variant=../../m3\n"
                                                          "detectParagraphLanguage=2\n"
                                                          "pitch=101\n"
                                                          "preview=yes\n"
                                                          "[scanning]\n"
                                                          "intervalMs=100\n"
                                                          "switchKey=-3\n"
                                                          "stepMode=yes\n"
                                                          "[window]\n"
                                                          "zoomPercent=1e9\n")
                                                   << QString() << true << false;
        // The last line stops before its "=", so it holds no setting. The language read before it
        // survives and the file does not count as damaged.
        QTest::newRow("half a line") << QByteArray("[voice]\nlanguage=pt-br\n[window]\ngeome")
                                     << QStringLiteral("pt-br") << false << false;
        // Cut off inside a value this time: the language still survives, but the geometry is lost,
        // so the old file is kept.
        QTest::newRow("half a value")
            << QByteArray("[voice]\nlanguage=pt-br\n[window]\ngeometry=@ByteArray(\\x1\\x2")
            << QStringLiteral("pt-br") << true << false;
        // The text itself is sound, but it cannot be read, so no language comes from it. The file
        // must still be moved aside whole.
        QTest::newRow("unreadable file (mode 0000)")
            << QByteArray("[voice]\nlanguage=de\n") << QString() << true << true;
    }
    void unreadableFileGivesDefaults() {
        QFETCH(QByteArray, content);
        QFETCH(QString, language);
        QFETCH(bool, keptAside);
        QFETCH(bool, unreadable);
        if (!content.isNull()) QVERIFY(writeBytes(filePath(), content));
        if (unreadable) {
            QVERIFY(QFile::setPermissions(filePath(), {}));
            // Root reads a file whatever its mode, and then there is no fault to test.
            if (QFile(filePath()).open(QIODevice::ReadOnly))
                QSKIP("File modes do not stop this process's reads (it runs as root).");
        }
        // Expected before the object is made, since the file is read, and the warning given, at
        // construction.
        if (keptAside) expectWarning("settings file .*settings\\.ini");

        RememberedSettings settings(filePath());
        QCOMPARE(settings.voiceLanguage(), language);
        verifyDefaults(settings);

        // The first write keeps the old file whole beside the new one when it could not be read.
        if (keptAside) expectWarning("moved to .*settings\\.ini\\.damaged");
        // Reading leaves the damaged file where it is; this first write moves it aside.
        QVERIFY(settings.setClearMemoWhenSpeak(true));
        QCOMPARE(QFile::exists(filePath() + ".damaged"), keptAside);
        if (keptAside) {
            // The renamed file keeps mode 0000, so it has to be made readable before its bytes can
            // be compared.
            QFile::setPermissions(filePath() + ".damaged", QFile::ReadOwner);
            QCOMPARE(contents(filePath() + ".damaged"), content);
        }
        const RememberedSettings again(filePath());
        QCOMPARE(again.clearMemoWhenSpeak(), true);
        // The language that survived the damage is carried over into the new file.
        QCOMPARE(again.voiceLanguage(), language);
    }

    void olderDamagedFileIsKept() {
        const QByteArray first = everyByte();
        const QByteArray second = everyByte().repeated(2);
        // The second pass writes new garbage over the good file of the first. Its copy must get
        // another name, ".damaged-2", so that the first copy is not overwritten.
        for (const QByteArray& garbage : {first, second}) {
            QVERIFY(writeBytes(filePath(), garbage));
            expectWarning("no settings that can be read");
            RememberedSettings settings(filePath());
            expectWarning("moved to");
            QVERIFY(settings.setDetectParagraphLanguage(true));
        }
        QCOMPARE(contents(filePath() + ".damaged"), first);
        QCOMPARE(contents(filePath() + ".damaged-2"), second);
    }

    void failedWriteIsReported_data() {
        // The fault is a keyword that the test turns into a real obstacle; the reason is the
        // system's own error text, expected word for word in the messages.
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("reason");
        QTest::newRow("read-only folder (mode 0500)") << "read-only"
                                                      << "Permission denied";
        QTest::newRow("immutable folder") << "immutable"
                                          << "Operation not permitted";
        QTest::newRow("a file where the folder should be") << "file for folder"
                                                           << "Not a directory";
        QTest::newRow("a folder where the file should be") << "folder for file"
                                                           << "Is a directory";
    }
    void failedWriteIsReported() {
        QFETCH(QString, fault);
        QFETCH(QString, reason);
        QString path = filePath();
        std::unique_ptr<Immutable> immutable;
        if (fault == u"read-only") {
            // Files in the folder stay readable, but none can be created, and the save needs a new
            // file to rename over the old one.
            QVERIFY(QFile::setPermissions(folder->path(), QFile::ReadOwner | QFile::ExeOwner));
            // Root, or a process with CAP_DAC_OVERRIDE, writes whatever the folder's mode says.
            QFile probe(folder->filePath(QStringLiteral("probe")));
            if (probe.open(QIODevice::WriteOnly)) {
                probe.remove();
                // The owner's write permission is given back before the skip, so that the
                // temporary folder can be deleted.
                QFile::setPermissions(folder->path(),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
                QSKIP(
                    "Folder modes do not stop this process's writes (it runs as root); the "
                    "immutable folder stands for a read-only one here.");
            }
        } else if (fault == u"immutable") {
            immutable = std::make_unique<Immutable>(folder->path());
            if (!immutable->ok())
                QSKIP("chattr +i failed: it needs root and a file system that has the attribute.");
        } else if (fault == u"file for folder") {
            QVERIFY(writeBytes(folder->filePath(QStringLiteral("blocker")), "a file"));
            // The path now goes through a plain file, so the folder for the settings cannot be
            // made.
            path = folder->filePath(QStringLiteral("blocker/settings.ini"));
        } else {
            // A file cannot be renamed over a folder, so the save fails at its last step.
            QVERIFY(QDir(folder->path()).mkdir(QStringLiteral("settings.ini")));
        }

        RememberedSettings settings(path);
        QStringList told;
        // The handler is told the reason first and the path in brackets, the other way round from
        // lastError().
        settings.setSaveFailureHandler([&](const QString& why) { told << why; });
        QCOMPARE(settings.voiceLanguage(), QString());
        verifyDefaults(settings);
        expectWarning("could not be saved in .*settings\\.ini");
        // A failed save returns false, yet the object keeps the new value, so the voice chosen
        // stays in use while the program runs.
        QVERIFY(!settings.setVoiceLanguage(QStringLiteral("de")));
        QCOMPARE(settings.lastError(),
                 QString("The settings could not be saved in %1: %2.").arg(path, reason));
        QCOMPARE(told, QStringList{QString("%1 (%2)").arg(reason, path)});
        QCOMPARE(settings.voiceLanguage(), QStringLiteral("de"));  // kept for this run

        // Once the fault is gone, the next write saves what the failed one could not.
        immutable.reset();
        QFile::setPermissions(folder->path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile::remove(folder->filePath(QStringLiteral("blocker")));
        QDir(folder->path()).rmdir(QStringLiteral("settings.ini"));
        // The write saves the whole set, so the language from the failed attempt goes into the
        // file with the variant. In the row with the blocking file, the folder "blocker" does not
        // exist now and has to be made by the save.
        QVERIFY(settings.setVoiceVariant(QStringLiteral("m3")));
        QCOMPARE(settings.lastError(), QString());
        // Still the one report of the failure: a write that succeeds does not call the handler.
        QCOMPARE(told.size(), 1);
        const RememberedSettings again(path);
        QCOMPARE(again.voiceLanguage(), QStringLiteral("de"));
        QCOMPARE(again.voiceVariant(), QStringLiteral("m3"));
    }
};

// Settings and files need no window, so a QCoreApplication is enough and the test runs without a
// display.
QTEST_GUILESS_MAIN(TestRememberedSettings)
#include "tst_remembered_settings.moc"
