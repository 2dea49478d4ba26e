#pragma once

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringView>
#include <atomic>
#include <memory>
#include <vector>

#include "text/PronunciationFile.h"

/// A text as it is given to the speech engine, with where its replacements came from.
struct SpokenText {
    /// A stretch of the spoken text that stands for another stretch of the written one.
    struct Span {
        qsizetype spokenStart, spokenEnd;    // in text
        qsizetype writtenStart, writtenEnd;  // in the text that was matched
    };
    QString text;
    std::vector<Span> spans;  // in order, not overlapping; none when nothing was replaced
    /// True when text carries phonemes in [[…]], all of them from the dictionary: every "["
    /// of the written text (and of plain replacements) is then followed by a blank, so none
    /// can open phoneme input.
    bool phonemes = false;
};

/// Every entry of the dictionary compiled once: an Aho–Corasick automaton over the literal
/// entries (matching case-folded, case and word bounds checked per match) and one combined
/// regular expression per language for the regular ones, so a text is read once whatever
/// the number of entries. Immutable once made, so any thread may use it.
///
/// Where matches overlap, the one that starts first wins, then the longer, then one of the
/// language over one of "all", then the one earlier in the table.
class PronunciationMatcher {
public:
    /// Entries that cannot be used (see PronunciationEntry::problem) are left out.
    explicit PronunciationMatcher(QList<PronunciationEntry> entries = {});
    ~PronunciationMatcher();

    const QList<PronunciationEntry>& entries() const { return table; }
    bool isEmpty() const { return usable.empty(); }

    /// The text with what the entries for language ("en-us": entries of "all", "en" and
    /// "en-us" apply) replaced by how it is said.
    SpokenText apply(QStringView text, const QString& language) const;

    PronunciationMatcher(const PronunciationMatcher&) = delete;
    PronunciationMatcher& operator=(const PronunciationMatcher&) = delete;

private:
    struct Match {
        qsizetype start, end;
        int entry;
    };
    struct Node {
        int fail = 0;
        int outputLink = 0;  // the nearest node down the fail chain that ends entries; 0 none
        int depth = 0;
        int firstEntry = 0, entryCount = 0;  // in nodeEntries
    };
    struct RegexGroup {
        QString language;
        QRegularExpression expression;
        std::vector<int> entries;  // entry of each alternative
        std::vector<int> groups;   // its capture group number
    };

    uint64_t slotOf(uint64_t key) const;
    int child(int node, char16_t c) const;
    int addChild(int node, char16_t c);
    void buildAutomaton();
    void buildRegexGroups();
    void findLiterals(QStringView text, const std::vector<bool>& languageApplies,
                      std::vector<Match>& matches) const;
    void findRegex(QStringView text, const RegexGroup& group, std::vector<Match>& matches) const;
    int priority(int entry) const;

    QList<PronunciationEntry> table;
    std::vector<int> usable;         // entries without problems
    std::vector<int> entryLanguage;  // index into languages, per entry
    std::vector<QString> languages;  // languages of the entries, "all" first
    // The automaton: root transitions in a table, the rest in an open-addressed hash.
    std::vector<Node> nodes;
    std::vector<int> nodeEntries;
    std::vector<int> rootNext;
    std::vector<uint64_t> edgeKeys;  // node << 16 | unit, plus one; 0 empty
    std::vector<int> edgeTargets;
    uint64_t edgeMask = 0;
    int edgeShift = 63;
    std::vector<RegexGroup> regexGroups;
};

/// The dictionary in use: a snapshot the speech engine takes when it is handed an utterance,
/// and the window replaces when the user saves. Swapping the pointer is the only shared step.
class PronunciationSource {
public:
    /// The snapshot; a thread inside an Override gets the override's instead.
    std::shared_ptr<const PronunciationMatcher> current() const;
    void replace(std::shared_ptr<const PronunciationMatcher> next) {
        snapshot.store(std::move(next));
    }

    /// While it lives, current() on the thread that made it gives matcher, on every source:
    /// a preview spoken from that thread, with no other thread seeing it.
    class Override {
    public:
        explicit Override(std::shared_ptr<const PronunciationMatcher> matcher);
        ~Override();
        Override(const Override&) = delete;
        Override& operator=(const Override&) = delete;

    private:
        std::shared_ptr<const PronunciationMatcher> before;
    };

private:
    std::atomic<std::shared_ptr<const PronunciationMatcher>> snapshot;
};

/// True when entries of entryLanguage ("all", "en") apply to a voice speaking language.
bool pronunciationApplies(const QString& entryLanguage, const QString& language);
