#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <functional>
#include <map>
#include <memory>

#include "prediction/LanguageModel.h"

/// Word prediction for every language the user types in: one LanguageModel each, made on its
/// first use from the seed vocabulary and the file of what was learned before
/// (<folder>/<language>.model, ModelFile.h). Plain data: it belongs to one thread at a time,
/// and shares nothing with another predictor. The first use of a language reads a word list
/// of a few megabytes, so a window keeps its predictor on a worker thread.
class WordPredictor {
public:
    /// Gives the seed words of a language (SeedWords::load in the program).
    using SeedSource = std::function<QStringList(const QString& language)>;
    /// Gives how often words of a language are used (SeedWords::frequencies in the program).
    using FrequencySource = std::function<QHash<QString, std::uint32_t>(const QString& language)>;

    /// "prediction" in the user's data folder (userDataFolder()).
    static QString defaultFolder();
    /// The language a tag's model is kept under: its primary subtag in lower case ("de" for
    /// "de-AT"), or "und" for a tag that has none.
    static QString modelLanguage(const QString& tag);

    /// Without seeds, the installed word lists and the program's frequencies; with seeds
    /// and without frequencies, no frequencies.
    explicit WordPredictor(QString folder = defaultFolder(), SeedSource seeds = {},
                           FrequencySource frequencies = {});

    QString filePath(const QString& language) const;
    /// Where the phrases learned from lists are named (by hashes).
    QString phrasesPath(const QString& language) const;

    /// Up to count suggestions for the text before the cursor (LanguageModel::suggest).
    QStringList suggest(QStringView textBeforeCursor, const QString& language, int count = 5);
    /// Counts text's words for language; save() keeps them.
    void learn(QStringView text, const QString& language);
    /// Learns a phrase the user spoke, added or edited, and remembers it as learned.
    void learnPhrase(const QString& phrase, const QString& language);
    /// Learns the phrases of a list not learned before (learnPhrase, or an earlier list, in
    /// this run or one before: save() keeps which in <folder>/<language>.phrases), so a list
    /// read at every start counts once ever. True when one was learned.
    bool learnPhraseList(const QStringList& phrases, const QString& language);
    /// Writes what was learned for language to its file atomically, readable by the user
    /// only. Returns the message of a failure, or an empty string.
    QString save(const QString& language);
    /// Forgets what was learned for language and removes its file, keeping the seed
    /// vocabulary. Returns the message of a failure, or an empty string.
    QString reset(const QString& language);

    /// What went wrong reading the files since the last call (a damaged line, a file that
    /// could not be read), one sentence each; then forgets them.
    QStringList takeProblems();

    /// The model of language, made and loaded on its first use.
    const LanguageModel& model(const QString& language) { return modelFor(language); }

private:
    LanguageModel& modelFor(const QString& language);
    QSet<QByteArray>& phrasesLearned(const QString& language);
    QString writeFile(const QString& path, const QByteArray& bytes);

    QString folder;
    SeedSource seeds;
    FrequencySource frequencies;
    std::map<QString, std::unique_ptr<LanguageModel>> models;
    std::map<QString, QSet<QByteArray>> phrases;  // by language, read with its model
    QStringList problems;
};
