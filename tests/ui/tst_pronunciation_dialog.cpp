// "Pronunciations…": the dialog checking entries as they are typed, and the dictionary the
// window keeps: read with damaged lines reported, put in use at once, saved, and "Say it".
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <thread>

#include "platform/MessageBoxes.h"
#include "text/PronunciationMatcher.h"
#include "ui/PronunciationBook.h"
#include "ui/PronunciationDialog.h"

// The first three tests work on the dialog alone: the table's cells hold the texts, entries()
// turns them into PronunciationEntry values, and problemShown() gives the message for an entry
// that is not valid. The last one works on a PronunciationBook, which reads and writes the file
// and puts each new matcher into the shared PronunciationSource that speakers take it from.
class TestPronunciationDialog : public QObject {
    Q_OBJECT
    QStringList messages;

private slots:
    void init() {
        messages.clear();
        // Collects the texts of message boxes, without kind or title, in place of opening a box
        // that would wait for a user.
        setMessageBoxHook(
            [this](MessageKind, const QString&, const QString& text) { messages << text; });
    }
    void cleanup() { setMessageBoxHook({}); }

    void anInvalidRegexIsMarkedAndRefusedUntilFixed() {
        PronunciationDialog dialog({{QStringLiteral("Dr."), QStringLiteral("Doctor")}});
        dialog.show();
        dialog.activateWindow();
        // The keys below go to QApplication::focusWidget(), which is null unless the window is
        // active.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QTest::mouseClick(dialog.addButton, Qt::LeftButton);
        QCOMPARE(dialog.table->rowCount(), 2);
        dialog.table->item(1, PronunciationDialog::Said)->setText(QStringLiteral("version"));
        dialog.table->item(1, PronunciationDialog::Regex)->setCheckState(Qt::Checked);
        // Typed into the new row: an expression that does not compile, shown at each key.
        dialog.table->setCurrentCell(1, PronunciationDialog::Written);
        dialog.table->editItem(dialog.table->item(1, PronunciationDialog::Written));
        // The focus widget is the open cell's editor. The expression typed is v(\d+, five
        // characters long.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("v(\\d+"));
        // Rows and characters are counted from 1 in the message: row 1 is entry 2, and the
        // parenthesis is missed after the fifth character, at 6.
        QCOMPARE(dialog.problemShown(),
                 QStringLiteral("Entry 2: the regular expression is not valid: missing closing "
                                "parenthesis (at character 6)"));
        QVERIFY(!QApplication::focusWidget()->styleSheet().isEmpty());  // marked while typed
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // The editor hands its text over once the event loop comes round.
        QTRY_COMPARE(dialog.table->item(1, PronunciationDialog::Written)->text(),
                     QStringLiteral("v(\\d+"));
        QCOMPARE(dialog.problemShown(),
                 QStringLiteral("Entry 2: the regular expression is not valid: missing closing "
                                "parenthesis (at character 6)"));
        // With the editor closed, the mark is on the cell itself, as a background colour.
        QVERIFY(dialog.table->item(1, PronunciationDialog::Written)
                    ->data(Qt::BackgroundRole)
                    .isValid());
        // accept() checks the entries first; with a problem it leaves the dialog open and the bad
        // row current.
        dialog.accept();
        QVERIFY(dialog.isVisible());  // refused
        QCOMPARE(dialog.table->currentRow(), 1);

        // Set through the item, with no editor: the check runs on that path as well and takes away
        // both the message and the mark.
        dialog.table->item(1, PronunciationDialog::Written)->setText(QStringLiteral("v(\\d+)"));
        QCOMPARE(dialog.problemShown(), QString());
        QVERIFY(!dialog.table->item(1, PronunciationDialog::Written)
                     ->data(Qt::BackgroundRole)
                     .isValid());
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        const QList<PronunciationEntry> entries = dialog.entries();
        QCOMPARE(entries.size(), 2);
        // The language cell was not touched in the new row and comes out as "all".
        QCOMPARE(entries[1],
                 (PronunciationEntry{QStringLiteral("v(\\d+)"), QStringLiteral("version"),
                                     QStringLiteral("all"), true, false, true}));
    }

    void everyLanguageIsShownInWordsAndKeptAsItsTag() {
        PronunciationDialog dialog({{QStringLiteral("Dr."), QStringLiteral("Doctor")}});
        dialog.setLanguages({QStringLiteral("de"), QStringLiteral("en")});
        dialog.show();
        dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QCOMPARE(dialog.table->item(0, PronunciationDialog::Language)->text(),
                 QStringLiteral("all languages"));
        // Chosen in the cell's list: a voice's language, then every language again.
        for (const auto& [typed, tag] :
             {std::pair{QStringLiteral("de"), QStringLiteral("de")},
              std::pair{QStringLiteral("all languages"), QStringLiteral("all")}}) {
            dialog.table->setCurrentCell(0, PronunciationDialog::Language);
            dialog.table->editItem(dialog.table->item(0, PronunciationDialog::Language));
            // The language cell is edited by a combo box, which has the focus once it opens.
            auto* combo = qobject_cast<QComboBox*>(QApplication::focusWidget());
            QVERIFY(combo);
            QCOMPARE(combo->itemText(0), QStringLiteral("all languages"));
            combo->setCurrentText(typed);
            QTest::keyClick(combo, Qt::Key_Return);
            // The editor's choice reaches the table from the event loop, so the entry is polled.
            QTRY_COMPARE(dialog.entries().first().language, tag);
            QCOMPARE(dialog.table->item(0, PronunciationDialog::Language)->text(), typed);
        }
    }

    void importMergesEntries() {
        PronunciationDialog dialog({{QStringLiteral("Dr."), QStringLiteral("Doctor")},
                                    {QStringLiteral("St."), QStringLiteral("Street")}});
        // An entry with the same written form replaces the old one in its place, and a new one
        // goes to the end: 2 + 2 - 1 = 3 entries, with "St." still at index 1.
        dialog.merge({{QStringLiteral("St."), QStringLiteral("Saint")},
                      {QStringLiteral("NYC"), QStringLiteral("New York City")}});
        const QList<PronunciationEntry> entries = dialog.entries();
        QCOMPARE(entries.size(), 3);
        QCOMPARE(entries[1].said, QStringLiteral("Saint"));
        QCOMPARE(entries[2].written, QStringLiteral("NYC"));
    }

    void theDictionaryIsReadUsedAtOnceAndSaved() {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("pronunciations.tsv"));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("# mine\nDr.\tDoctor\nbroken line\nSt.\tSaint\tall\tword\n");
        }
        auto source = std::make_shared<PronunciationSource>();
        PronunciationBook book(source, path, nullptr);
        // Connected before load(), which reports its end through the event loop.
        QSignalSpy loaded(&book, &PronunciationBook::loaded);
        book.load();
        QVERIFY(loaded.wait());
        QCOMPARE(book.entries().size(), 2);
        QCOMPARE(messages, QStringList{QStringLiteral(
                               "Line 3 of \"pronunciations.tsv\" could not be read: it has 1 "
                               "fields separated by tabs, where 2 to 4 are expected.")});
        QCOMPARE(source->current()->apply(u"Dr. X", QStringLiteral("en")).text,
                 QStringLiteral("Doctor X"));

        // Saved entries are in use once compiled, before the file is written.
        QSignalSpy saved(&book, &PronunciationBook::saved);
        book.use({{QStringLiteral("Dr."), QStringLiteral("Drive")}});
        QVERIFY(saved.wait());
        QCOMPARE(source->current()->apply(u"Dr. X", QStringLiteral("en")).text,
                 QStringLiteral("Drive X"));
        // The signal carries the error text; an empty one means the file was written.
        QCOMPARE(saved.first().first().toString(), QString());
        PronunciationFileContent content;
        QCOMPARE(PronunciationFile::read(path, content), QString());
        // Reads the file again on its own, so the comparison is with what is on disk.
        QCOMPARE(content.entries, book.entries());

        // "Say it" speaks the entry as the engine would say it, and leaves the dictionary as
        // it was; other threads never see it.
        const auto before = source->current();
        QString heard;
        // "x[y" is in no saved entry. sayEntry() calls the function before it returns, with the
        // entry's own matcher in use for this thread alone, so heard can be read right after. The
        // entry is for "de" but is heard with "en" asked for too.
        book.sayEntry({QStringLiteral("x[y"), QStringLiteral("[[h@'loU]]"), QStringLiteral("de"),
                       true, false, true},
                      [&](const QString& text) {
                          heard = source->current()->apply(text, QStringLiteral("en")).text;
                          // Joined at once, so the other thread looks while the entry is being
                          // said. It must still get the dictionary's matcher.
                          std::thread([&] { QCOMPARE(source->current(), before); }).join();
                      });
        QCOMPARE(heard.trimmed(), QStringLiteral("[[h@'loU]]"));
        QCOMPARE(source->current(), before);
    }
};

// The dialog needs a QApplication, which this macro makes when the widgets module is in use.
QTEST_MAIN(TestPronunciationDialog)
#include "tst_pronunciation_dialog.moc"
