/*
 * Checks that a word predictor ranks learned words, counted words and plain list words in a fixed
 * order, and that what it learns survives saving, damage and resetting. Text goes in through
 * learn(), learnPhrase() or learnPhraseList(), and suggest() gives back a ranked list to compare.
 * Tests of persistence build a second predictor on the folder the first one saved to, so they show
 * what the files hold and not what memory held. Tests that check an exact ranking pass in their
 * own seed words; two others use the seeds and counts of the program and are skipped where those
 * are absent.
 */
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "prediction/SeedWords.h"
#include "prediction/WordPredictor.h"

namespace {

// Seed words chosen by the test, so the ranking it checks is exact.
WordPredictor::SeedSource fixedSeeds(QStringList words) {
    // The lambda keeps its own copy of the list and ignores the language it is asked for, so "de"
    // gets the same seeds as "en".
    return [words](const QString&) { return words; };
}

const QString kTraining = QStringLiteral(
    "I like green tea. I like green tea with milk. Grapes are green. "
    "The greenhouse is warm. I like green apples. Tea is warm.");

}  // namespace

// One object runs all the tests, so the folder is shared between them and its path stays the same
// for the whole run.
class TestWordPredictor : public QObject {
    Q_OBJECT
    QTemporaryDir folder;

private slots:
    // Qt Test calls this before every test function and again before every data row, so no model
    // saved earlier is read by the next one.
    void init() {
        // The temporary folder is created only once, by its constructor, so after being emptied it
        // has to be made again under the same path.
        QDir(folder.path()).removeRecursively();
        QVERIFY(QDir().mkpath(folder.path()));
    }

    void suggestsWhatWasLearned_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QStringList>("expected");
        // Completions rank by the words before them, then by use.
        QTest::newRow("completion after a phrase")
            << "I like gr" << QStringList{"green", "grapes", "greenhouse"};
        // After "green" the training has "tea" twice and "apples" once, which fixes this order.
        QTest::newRow("next word") << "I like green " << QStringList{"tea", "apples"};
        // "green tea" occurs twice, but the first time it ends its sentence, so "with" is the one
        // word that ever follows.
        QTest::newRow("next of two words") << "I like green tea " << QStringList{"with"};
        // ("I" is left out: taking it saves nothing over typing it.)
        QTest::newRow("sentence start capitalises")
            << "Tea is warm. " << QStringList{"Tea", "Grapes", "The"};
        // The typed capital is carried over to every completion, although "green" was learned in
        // lower case.
        QTest::newRow("capital typed")
            << "We like Gr" << QStringList{"Green", "Grapes", "Greenhouse"};
        // Two capitals turn the whole word into capitals, where one changes just the first letter.
        QTest::newRow("capitals typed")
            << "We like GR" << QStringList{"GREEN", "GRAPES", "GREENHOUSE"};
        // The word as typed is complete: only other words are offered...
        QTest::newRow("typed word left out") << "so green" << QStringList{"greenhouse"};
        // ...unless there is no other.
        QTest::newRow("typed word when alone") << "so milk" << QStringList{"milk"};
        QTest::newRow("unknown prefix") << "so xyz" << QStringList{};
    }
    void suggestsWhatWasLearned() {
        QFETCH(QString, before);
        QFETCH(QStringList, expected);
        // With no seed words, whatever is suggested must come from the training text.
        WordPredictor predictor(folder.path(), fixedSeeds({}));
        predictor.learn(kTraining, QStringLiteral("en"));
        const QStringList got = predictor.suggest(before, QStringLiteral("en"));
        // Five is the limit when suggest() is given no third argument.
        QVERIFY2(got.size() <= 5, qPrintable(got.join(u',')));
        // Compares the front of the list only: a row names the suggestions that must lead, and
        // what follows them is left open.
        QCOMPARE(got.mid(0, expected.size()), expected);
    }

    void learnedWordsOutrankTheWordList() {
        // "gap" does not start with "gr", so it must be missing from the answer below.
        WordPredictor predictor(folder.path(), fixedSeeds({"gap", "grab", "graze", "ground"}));
        const QString en = QStringLiteral("en");
        // Unused, the word list ranks short words first.
        QCOMPARE(predictor.suggest(u"a gr", en), (QStringList{"grab", "graze", "ground"}));
        // One use is enough: "grandiose" is longer than every seed word and would come last by
        // length, yet it must lead.
        predictor.learn(u"A grandiose plan.", en);
        QCOMPARE(predictor.suggest(u"a gr", en).first(), QStringLiteral("grandiose"));
    }

    void countsRankTheWordListUntilWordsAreLearned() {
        // "Wac" and "Will" are names in the list; "will" is counted in lower case, "wad" and
        // "wag" not at all.
        const QStringList list{"Wac", "wad", "wag", "Will", "will", "want", "Wanda", "wand"};
        // Three words share the count 40, so their order shows the tie rule: "wand" comes before
        // "want" although both tables name "want" first, and "Wanda" follows because of its
        // capital.
        const QHash<QString, std::uint32_t> counts{
            {"will", 900}, {"want", 40}, {"wand", 40}, {"Wanda", 40}, {"went", 5}};
        // The third argument supplies the counts, separately from the word list, so each can hold
        // words the other lacks.
        WordPredictor predictor(folder.path(), fixedSeeds(list),
                                [counts](const QString&) { return counts; });
        const QString en = QStringLiteral("en");
        // By count, then lower case before a capitalised form of the same count, and words
        // counted but not in the list ("went") are seed words too; then the list shortest
        // first, again lower case first.
        QCOMPARE(predictor.suggest(u"I w", en, 8),
                 (QStringList{"will", "wand", "want", "Wanda", "went", "wad", "wag", "Wac"}));
        // A single learned use must beat even the count of 900 for "will".
        predictor.learn(u"The wagon.", en);
        QCOMPARE(predictor.suggest(u"I w", en).first(), QStringLiteral("wagon"));
        // Forgetting keeps the counts.
        QCOMPARE(predictor.reset(en), QString());
        QCOMPARE(predictor.suggest(u"I w", en).first(), QStringLiteral("will"));
    }

    void commonWordsFirstFromTheProgramsCounts_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QStringList>("common");
        QTest::newRow("en") << "en"
                            << "I w" << QStringList{"want", "will", "was", "with", "would"};
        QTest::newRow("de") << "de"
                            << "Ich w" << QStringList{"werden", "wird", "wenn", "wie", "was"};
    }
    void commonWordsFirstFromTheProgramsCounts() {
        QFETCH(QString, language);
        QFETCH(QString, before);
        QFETCH(QStringList, common);
        // Asked of the same source the predictor uses by default, so the test is skipped rather
        // than failed where there are no counts.
        if (SeedWords::frequencies(language).isEmpty())
            QSKIP("The program was built without its word counts");
        // No seeds or counts are passed in and nothing is learned, so the ranking rests on the
        // program's own data.
        WordPredictor predictor(folder.path());
        const QStringList got = predictor.suggest(before, language);
        QCOMPARE(got.size(), 5);
        // At least three of the five are among the most common words.
        qsizetype found = 0;
        // The comparison is exact, case included. Order does not matter, so the test still holds
        // if the counts shift a little.
        for (const QString& word : got) found += common.contains(word) ? 1 : 0;
        QVERIFY2(found >= 3, qPrintable(got.join(u',')));
    }

    void phraseListsAreLearnedOnceEver() {
        const QString en = QStringLiteral("en");
        // Reads the count of one word straight from the model. Entries of several words are
        // visited too but never equal a list of one, and a word without an entry gives 0.
        auto countOf = [](WordPredictor& predictor, const QString& word) {
            std::uint32_t found = 0;
            predictor.model(QStringLiteral("en"))
                .forEachCount([&](const QStringList& words, std::uint32_t count) {
                    if (words == QStringList{word}) found = count;
                });
            return found;
        };
        // The blank entry checks that a phrase without words does no harm and does not count as
        // new.
        const QStringList list{"Could you open the window", "I need water", "  "};
        {
            WordPredictor predictor(folder.path(), fixedSeeds({}));
            // Spoken before the list is learned, so the same phrase in the list is already known:
            // "water" must stay at 1 below, not reach 2.
            predictor.learnPhrase(QStringLiteral("I need water"), en);
            // True means that something new was learned, here the window phrase; the repeat right
            // after finds nothing and returns false.
            QVERIFY(predictor.learnPhraseList(list, en));
            QVERIFY(!predictor.learnPhraseList(list, en));
            QCOMPARE(countOf(predictor, "window"), 1u);
            QCOMPARE(countOf(predictor, "water"), 1u);
            // Has to come before the block ends, because the predictor built after it knows only
            // what is in the folder.
            QCOMPARE(predictor.save(en), QString());
        }
        // A restart with the same list learns nothing again; a phrase new in it is learned,
        // and a phrase spoken is learned each time.
        WordPredictor restarted(folder.path(), fixedSeeds({}));
        QVERIFY(!restarted.learnPhraseList(list, en));
        QCOMPARE(countOf(restarted, "window"), 1u);
        QVERIFY(restarted.learnPhraseList(list + QStringList{"Open the door"}, en));
        // One use in "Could you open the window" and one in "Open the door": the capital at the
        // start of a sentence does not make a separate word.
        QCOMPARE(countOf(restarted, "open"), 2u);
        restarted.learnPhrase(QStringLiteral("I need water"), en);
        QCOMPARE(countOf(restarted, "water"), 2u);
        // Forgetting forgets which phrases were learned too.
        QCOMPARE(restarted.reset(en), QString());
        QVERIFY(!QFile::exists(restarted.phrasesPath(en)));
        // True again, since no phrase is known any more. The count of 1 that follows shows that
        // the old counts went as well, as otherwise it would be 2.
        QVERIFY(restarted.learnPhraseList(list, en));
        QCOMPARE(countOf(restarted, "window"), 1u);
    }

    void seedsFromTheInstalledWordList_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("before");
        QTest::newRow("en") << "en"
                            << "The hou";
        QTest::newRow("de") << "de"
                            << "Das Hau";
    }
    void seedsFromTheInstalledWordList() {
        QFETCH(QString, language);
        QFETCH(QString, before);
        if (SeedWords::load(language).isEmpty())
            QSKIP(qPrintable("No word list installed for " + language));
        WordPredictor predictor(folder.path());
        const QStringList got = predictor.suggest(before, language);
        QCOMPARE(got.size(), 5);
        // Takes the text after the last space, "hou" or "hau". Both sides are compared in lower
        // case because German nouns come back capitalised.
        const QString partial = before.section(u' ', -1).toLower();
        for (const QString& word : got)
            QVERIFY2(word.toLower().startsWith(partial), qPrintable(word));
    }

    void hunspellDictionaryFlagsAreTakenOff() {
        const QString path = folder.filePath(QStringLiteral("xx_XX.dic"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The leading 3 is the entry count of the dictionary format and must not come back as a
        // word. A word ends at the slash or the tab, so "Haus/Nm" with its extra field gives
        // "Haus".
        file.write("3\nhouse/SM\nhouses\nHaus/Nm\tpo:noun\n");
        // Closing writes out the buffered bytes; readList() opens the file by its path and would
        // otherwise find it empty.
        file.close();
        QCOMPARE(SeedWords::readList(path), (QStringList{"house", "houses", "Haus"}));
    }

    void possessivesOfNamesAreLeftOut() {
        const QString path = folder.filePath(QStringLiteral("words"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Covers the plain apostrophe and the typographic one, written as its UTF-8 bytes. A
        // capitalised word with either ending is dropped even if its base is not listed, as with
        // "K's", while "it's" and "house's" stay.
        file.write("Kay\nKay's\nK's\nit's\nJo\xe2\x80\x99s\nhouse's\n");
        file.close();
        QCOMPARE(SeedWords::readList(path), (QStringList{"Kay", "it's", "house's"}));
    }

    void savedModelReadsBackTheSame() {
        const QString en = QStringLiteral("en");
        // This folder does not exist yet, so saving has to create it.
        const QString data = folder.filePath(QStringLiteral("data/prediction"));
        // One probe each for completing after a phrase, for the next word, for the start of a
        // sentence and for a completion after a capitalised word.
        const QStringList probes{"I like gr", "I like green ", "Tea is warm. ", "The gre"};
        QStringList before;
        {
            WordPredictor predictor(data, fixedSeeds({"grab"}));
            predictor.learn(kTraining, en);
            for (const QString& probe : probes) before << predictor.suggest(probe, en).join(u',');
            QCOMPARE(predictor.save(en), QString());
        }
        // What was typed can be private: the file is the user's alone.
        QCOMPARE(QFile::permissions(data + QStringLiteral("/en.model")),
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
        // Needs the same seeds as the first predictor, or the suggestions could differ for a
        // reason other than the saved file.
        WordPredictor again(data, fixedSeeds({"grab"}));
        QStringList after;
        for (const QString& probe : probes) after << again.suggest(probe, en).join(u',');
        QCOMPARE(after, before);
        QVERIFY(again.takeProblems().isEmpty());
    }

    void damagedLinesAreSkippedAndNamed() {
        QFile file(folder.filePath(QStringLiteral("en.model")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(
            "parlevo-prediction\t1\n"
            "3\tkettle\n"        // 2: good
            "x\tkettles\n"       // 3: no count
            "0\tkettlex\n"       // 4: a count of nothing
            "4294967296\tket\n"  // 5: too large
            "2\tke\xff\xfe\n"    // 6: not UTF-8
            "2\ta\tb\tc\td\n"    // 7: four words
            "2\tkettle\t<s>\n"   // 8: a sentence's start inside
            "2\tke ttle\n"       // 9: two words in one field
            "\n# a comment\n"
            "2\tkettledrum\r\n");  // 12: good, CR LF
        file.close();
        WordPredictor predictor(folder.path(), fixedSeeds({}));
        // The counts 3 and 2 give this order. It also shows that reading goes on after damage, up
        // to the last line, whose CR must not become part of the word.
        QCOMPARE(predictor.suggest(u"a ke", QStringLiteral("en")),
                 (QStringList{"kettle", "kettledrum"}));
        const QStringList problems = predictor.takeProblems();
        // The whole file gives one message, with the number of damaged lines and the first of
        // them, instead of seven messages.
        QCOMPARE(problems.size(), 1);
        QVERIFY2(problems[0].contains(QLatin1String("damaged: 7 ")), qPrintable(problems[0]));
        QVERIFY2(problems[0].contains(QLatin1String("line 3")), qPrintable(problems[0]));
        // Taking the problems empties the list, so each is reported once.
        QVERIFY(predictor.takeProblems().isEmpty());
    }

    void resetForgetsOneLanguage() {
        WordPredictor predictor(folder.path(), fixedSeeds({"grab"}));
        predictor.learn(kTraining, QStringLiteral("en"));
        predictor.learn(u"Guten Tag, grüne Gurken.", QStringLiteral("de"));
        QCOMPARE(predictor.save(QStringLiteral("en")), QString());
        QCOMPARE(predictor.save(QStringLiteral("de")), QString());

        // A regional code stands for its base language: resetting "en-US" must clear what was
        // learned and saved as "en".
        QCOMPARE(predictor.reset(QStringLiteral("en-US")), QString());
        QVERIFY(!QFile::exists(predictor.filePath(QStringLiteral("en"))));
        QCOMPARE(predictor.suggest(u"I like gr", QStringLiteral("en")), QStringList{"grab"});
        // With nothing learned, even the place for a next word falls back on the seed list.
        QCOMPARE(predictor.suggest(u"I like green ", QStringLiteral("en")), QStringList{"grab"});

        // A new predictor without seeds shows what is left on disk: nothing for "en", while "de"
        // still completes "gr" to its one matching word.
        WordPredictor later(folder.path(), fixedSeeds({}));
        QCOMPARE(later.suggest(u"so gr", QStringLiteral("en")), QStringList{});
        QCOMPARE(later.suggest(u"so gr", QStringLiteral("de")), QStringList{"grüne"});
    }
};

// Runs under a QCoreApplication, so no display is needed. The moc include below is required
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestWordPredictor)
#include "tst_word_predictor.moc"
