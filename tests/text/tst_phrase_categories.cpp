// The categories of phrases as files, in a temporary folder: which names are refused and why,
// the order they are listed in, and renames that never replace another file.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "platform/Errors.h"
#include "text/PhraseCategories.h"

// Checks the naming rules without touching the disk, as problemWith is given the existing names,
// and the file operations in a temporary folder that each test makes for itself.
class TestPhraseCategories : public QObject {
    Q_OBJECT

    static void touch(const QDir& dir, const QString& file, const QByteArray& bytes = {}) {
        // Creates the file or empties an existing one. A failed QVERIFY leaves this helper, not
        // the test that called it.
        QFile out(dir.filePath(file));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }

private slots:
    void names_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("except");
        QTest::addColumn<QString>("problem");  // empty: accepted
        QTest::newRow("plain") << "Family"
                               << ""
                               << "";
        QTest::newRow("blanks and accents") << "Für die Ärztin"
                                            << ""
                                            << "";
        QTest::newRow("empty") << ""
                               << ""
                               << "A category needs a name.";
        // Blanks alone count as no name, with the same message as an empty one.
        QTest::newRow("blank") << "  "
                               << ""
                               << "A category needs a name.";
        QTest::newRow("slash") << "a/b"
                               << ""
                               << "A category's name cannot hold \"/\".";
        QTest::newRow("NUL") << QString("a") + QChar(0) + "b"
                             << ""
                             << "A category's name cannot hold line breaks or control characters.";
        QTest::newRow("line break") << "a\nb"
                                    << ""
                                    << "A category's name cannot hold line breaks or control "
                                       "characters.";
        QTest::newRow("leading dot") << ".hidden"
                                     << ""
                                     << "A category's name cannot begin with \".\".";
        // With the 7 characters of ".pctalk" this makes 256, one more than the 255 bytes Linux
        // file systems usually allow; in UTF-8 each é takes two bytes, so the name alone is
        // already 498.
        QTest::newRow("too long")
            << QString(249, u'é') << ""
            << QString("The name \"%1\" is too long for a file name.").arg(QString(249, u'é'));
        // Names are compared without regard to case, and the message shows the existing spelling.
        QTest::newRow("clash in case") << "WORK"
                                       << ""
                                       << "There is already a category named \"Work\".";
        QTest::newRow("default in case") << "own strings"
                                         << ""
                                         << "There is already a category named \"Own Strings\".";
        // The category being renamed is excepted, or changing just the case of its name would
        // clash with itself.
        QTest::newRow("own case change") << "WORK"
                                         << "Work"
                                         << "";
    }
    void names() {
        QFETCH(QString, name);
        QFETCH(QString, except);
        QFETCH(QString, problem);
        QCOMPARE(PhraseCategories::problemWith(name, {"Own Strings", "Work"}, except), problem);
    }

    void listedDefaultFirstThenSorted() {
        QTemporaryDir folder;
        const QDir dir(folder.path());
        // Two of these five are categories: the hidden file, the one with an upper-case suffix and
        // the text file are left out, and so is the folder made below, although its suffix fits.
        for (const char* file :
             {"zoo.pctalk", "Apple.pctalk", ".hidden.pctalk", "loud.PCTALK", "notes.txt"})
            touch(dir, file);
        QVERIFY(dir.mkdir("Folder.pctalk"));
        // The default is first even before its file exists.
        QCOMPARE(PhraseCategories::list(folder.path()),
                 QStringList({"Own Strings", "Apple", "zoo"}));
    }

    void createRenameAndRemoveNeverReplaceAFile() {
        QTemporaryDir folder;
        const QDir dir(folder.path());
        touch(dir, "Work.pctalk", "a\r\n");
        touch(dir, "Home.pctalk", "b\r\n");
        // Both calls aim at a name that is taken and must throw before changing anything.
        QVERIFY_THROWS_EXCEPTION(EInOutError, PhraseCategories::create(folder.path(), "Work"));
        QVERIFY_THROWS_EXCEPTION(EInOutError,
                                 PhraseCategories::rename(folder.path(), "Home", "Work"));
        // "a\r\n" is 3 bytes, so a file replaced by a new empty one would show here.
        QCOMPARE(QFile(dir.filePath("Work.pctalk")).size(), 3);
        QCOMPARE(QFile(dir.filePath("Home.pctalk")).size(), 3);

        // A rename that changes just the case is allowed.
        PhraseCategories::rename(folder.path(), "Home", "home");
        PhraseCategories::create(folder.path(), "New");
        // Sorted without regard to case: by character codes, "home" would come after "New" and
        // "Work".
        QCOMPARE(PhraseCategories::list(folder.path()),
                 QStringList({"Own Strings", "home", "New", "Work"}));
        PhraseCategories::remove(folder.path(), "home");
        QVERIFY_THROWS_EXCEPTION(EInOutError, PhraseCategories::remove(folder.path(), "home"));
        // Looks at the disk itself: the default category that list() puts first has no file here.
        QCOMPARE(dir.entryList(QDir::Files), QStringList({"New.pctalk", "Work.pctalk"}));
    }
};

QTEST_GUILESS_MAIN(TestPhraseCategories)
#include "tst_phrase_categories.moc"
