#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstdint>
#include <functional>
#include <map>
#include <unordered_map>
#include <vector>

// The word model of one language: how often the user used each word, each pair and each three
// words in a row, and the seed vocabulary of a word list. Plain data: a model belongs to one
// thread at a time and shares nothing with any other.
class LanguageModel {
public:
    /// Stands for a sentence's start among the words of a pair or three ("<s>").
    static const QString& sentenceStart();

    /// Up to count words to offer after textBeforeCursor: completions of the word being typed,
    /// or the next word after a space. Ranked by the counts of three, two and one words,
    /// interpolated; a word used at least once always ranks above one only in the word list.
    /// A completion of one more letter is left out: taking it would save nothing.
    /// Written as typed: capitalised at a sentence's start or when its first letter was typed
    /// so, in capitals when two or more capitals were typed. The word exactly as typed is
    /// offered only when nothing else is.
    QStringList suggest(QStringView textBeforeCursor, int count = 5) const;

    /// Counts the words of text, its pairs and threes of words within a phrase.
    void learn(QStringView text);

    /// Adds the word list's words (any order; the same word twice counts once) and the words
    /// of counts, how often words are used (form, count). Unused words rank by those counts,
    /// then the rest shortest first: short words are the common ones, in every language. Of
    /// two forms of a word the counted one is shown, else the lower case one.
    void seed(const QStringList& words, const QHash<QString, std::uint32_t>& counts = {});

    /// Forgets everything learned, keeping the seed vocabulary.
    void forgetLearned();

    bool hasLearned() const { return total > 0; }
    qsizetype seedSize() const { return qsizetype(seedOrder.size()); }

    /// Adds count to a word (its form as it should be shown) or to a pair or three of words
    /// (sentenceStart() first stands for a sentence's start). False when the words are not
    /// words, or the count would overflow: the model is unchanged then.
    bool addCount(const QStringList& words, std::uint32_t count);

    /// Every count learned, words first, then pairs, then threes: the words with their forms,
    /// sentenceStart() for a sentence's start.
    void forEachCount(const std::function<void(const QStringList&, std::uint32_t)>& visit) const;

private:
    using Id = std::uint32_t;
    static constexpr int kIdBits = 21;
    static constexpr Id kMaxWords = (Id(1) << kIdBits) - 1;
    static constexpr Id kNone = ~Id(0);

    struct Word {
        QString key;   // lower case
        QString form;  // as shown
        std::uint32_t count = 0;
        float seed = 0;  // 0: not in the word list; above kCountedSeed: counted
        int formVotes = 0;
    };
    struct Scored {
        Id id;
        double score;
    };

    static std::uint64_t pairKey(Id a, Id b) { return (std::uint64_t(a) << kIdBits) | b; }
    static std::uint64_t threeKey(Id a, Id b, Id c) {
        return (std::uint64_t(a) << (2 * kIdBits)) | (std::uint64_t(b) << kIdBits) | c;
    }

    Id find(QStringView word) const;
    Id findKey(const QString& key) const;
    // Where a word was met, which decides the form it is shown in.
    enum class Seen { Within, AtStart, AsGiven };
    void ensureStart();
    Id intern(QStringView form, Seen seen);
    double unigram(Id id) const;
    double score(Id id, Id before, Id previous) const;
    void countPair(Id a, Id b);
    void countThree(Id a, Id b, Id c);
    void refreshTop() const;
    void bestByUnigram(const QString& prefix, std::vector<Scored>& best, size_t keep) const;
    bool ranksBefore(const Scored& a, const Scored& b) const;

    std::vector<Word> words;  // id 0 is the sentence's start
    QHash<QString, Id> ids;
    std::vector<Id> seedOrder;          // the word list's words, by key
    std::map<QString, Id> learnedOnly;  // learned words not in the word list, by key
    std::unordered_map<std::uint64_t, std::uint32_t> pairs, threes;
    std::unordered_map<std::uint64_t, std::vector<Id>> afterOne, afterTwo;
    std::uint64_t total = 0;  // words learned
    // The best words by unigram alone, for a word not begun; made again on the first
    // suggestion after a change (the model belongs to one thread at a time).
    mutable std::vector<Id> top;
    mutable bool topStale = true;
};
