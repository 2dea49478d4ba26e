/*
 * Replaces written words and patterns in a text by how they are said, and records which spoken
 * stretch stands for which written one. The constructor sorts out the usable entries, then builds
 * an Aho-Corasick automaton for the literal ones and grouped regular expressions for the others.
 * For a text, apply gathers the matches of both kinds, picks a set that does not overlap and
 * writes the result in one pass from left to right. The tables are filled during construction and
 * only read by the matching methods. A source hands out the current matcher, which a thread can
 * override for itself.
 */
#include "text/PronunciationMatcher.h"

#include <algorithm>
#include <bit>
#include <utility>

namespace {

// Folds one UTF-16 unit to exactly one unit, so the depth of a node in the automaton equals the
// length of the matched text. Surrogates stay as they are, which makes characters beyond U+FFFF
// match only in their own case.
char16_t folded(QChar c) {
    if (c.isSurrogate()) return c.unicode();
    const char32_t f = QChar::toCaseFolded(char32_t(c.unicode()));
    return f > 0xFFFF ? c.unicode() : char16_t(f);
}

bool isWordCodePoint(char32_t c) {
    return c == U'_' || QChar::isLetterOrNumber(c) || QChar::isMark(c);
}

/// The code point that ends just before index, or 0 at the start.
char32_t codePointBefore(QStringView text, qsizetype index) {
    // Zero is no word character, so the start of the text counts as a word boundary; codePointAt
    // does the same for its end.
    if (index <= 0) return 0;
    const QChar low = text[index - 1];
    if (low.isLowSurrogate() && index >= 2 && text[index - 2].isHighSurrogate())
        return QChar::surrogateToUcs4(text[index - 2], low);
    return low.unicode();
}

char32_t codePointAt(QStringView text, qsizetype index) {
    if (index >= text.size()) return 0;
    const QChar high = text[index];
    if (high.isHighSurrogate() && index + 1 < text.size() && text[index + 1].isLowSurrogate())
        return QChar::surrogateToUcs4(high, text[index + 1]);
    return high.unicode();
}

/// True when [start, end) of text is a whole word: a side that is a word character inside
/// must not go on with one outside.
bool isWholeWord(QStringView text, qsizetype start, qsizetype end) {
    if (start >= end) return false;
    // Only a side that is itself a word character is tested. "cat" is refused in "cats", but "C++"
    // is accepted in "C++11", because its last character is a plus sign.
    if (isWordCodePoint(codePointAt(text, start)) && isWordCodePoint(codePointBefore(text, start)))
        return false;
    if (isWordCodePoint(codePointBefore(text, end)) && isWordCodePoint(codePointAt(text, end)))
        return false;
    return true;
}

/// A pattern that cannot be one alternative of a combined expression as it is: its own
/// groups (numbered references would shift), option settings, verbs or \Q that could reach
/// past its end, comments.
bool needsItsOwnExpression(const QString& pattern, const QRegularExpression& compiled) {
    // A non-capturing group also contains "(?", so such a pattern gets its own expression too;
    // that costs one more search of the text, not a different result for the group numbers.
    return compiled.captureCount() > 0 || pattern.contains(u"(?") || pattern.contains(u"(*") ||
           pattern.contains(u"\\Q") || pattern.contains(u'#') || pattern.contains(u'\n');
}

// Puts a blank after each "[", so that ordinary text can never form the "[[" that opens phonemes.
// For "a[b" with writtenStart 10 and out empty, out becomes "a[ b" and the span maps spoken 1 to 3
// onto written 11 to 12. The text between brackets gets no span, as it is copied unchanged.
void appendEscapedBrackets(QString& out, QStringView text, qsizetype writtenStart,
                           std::vector<SpokenText::Span>& spans) {
    qsizetype from = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'[') continue;
        out += text.mid(from, i - from);
        const qsizetype spoken = out.size();
        out += QStringLiteral("[ ");
        spans.push_back({spoken, spoken + 2, writtenStart + i, writtenStart + i + 1});
        from = i + 1;
    }
    out += text.mid(from);
}

// One per thread, so an override does not reach matching that runs on other threads.
thread_local std::shared_ptr<const PronunciationMatcher> overridden;

}  // namespace

// The caller gets shared ownership, so the matcher it holds stays alive when another takes its
// place. An override with a null matcher counts as no override.
std::shared_ptr<const PronunciationMatcher> PronunciationSource::current() const {
    if (overridden) return overridden;
    return snapshot.load();
}

PronunciationSource::Override::Override(std::shared_ptr<const PronunciationMatcher> matcher)
    : before(std::exchange(overridden, std::move(matcher))) {}

// Puts back what was in force before. Nested overrides must therefore end in reverse order, on the
// thread that made them.
PronunciationSource::Override::~Override() {
    overridden = std::move(before);
}

bool pronunciationApplies(const QString& entryLanguage, const QString& language) {
    if (entryLanguage == u"all") return true;
    if (language.size() < entryLanguage.size()) return false;
    if (!language.startsWith(entryLanguage, Qt::CaseInsensitive)) return false;
    // The tag has to end where the entry's language ends: "en" applies to "en", "en-gb" and
    // "en_US", but not to "eng". An entry for "en-gb" does not apply to plain "en".
    return language.size() == entryLanguage.size() || language[entryLanguage.size()] == u'-' ||
           language[entryLanguage.size()] == u'_';
}

PronunciationMatcher::PronunciationMatcher(QList<PronunciationEntry> entries)
    : table(std::move(entries)) {
    // "all" must stay at index 0, because priority recognises the entries of all languages by that
    // index.
    languages.push_back(QStringLiteral("all"));
    entryLanguage.resize(size_t(table.size()), 0);
    for (int i = 0; i < table.size(); ++i) {
        PronunciationEntry& entry = table[i];
        entry.language = entry.language.toLower().replace(u'_', u'-');
        // Entries with a problem stay in the table, so indexes and order remain those of the list
        // passed in. They are left out of usable, and so of both matching structures.
        if (!entry.problem().isEmpty()) continue;
        usable.push_back(i);
        auto found = std::find(languages.begin(), languages.end(), entry.language);
        if (found == languages.end()) found = languages.insert(languages.end(), entry.language);
        entryLanguage[size_t(i)] = int(found - languages.begin());
    }
    buildAutomaton();
    buildRegexGroups();
}

PronunciationMatcher::~PronunciationMatcher() = default;

uint64_t PronunciationMatcher::slotOf(uint64_t key) const {
    // Fibonacci hashing: the product's top bits.
    return (key * 0x9E3779B97F4A7C15ull) >> edgeShift;
}

// The transition from node on c, or -1 when there is none. The root has a direct table over all
// 65536 units, since a scan returns to it most; the other nodes share one hash with linear
// probing. A stored key is never 0, so 0 marks a free slot and ends the search.
int PronunciationMatcher::child(int node, char16_t c) const {
    if (node == 0) return rootNext[c];
    if (edgeKeys.empty()) return -1;
    const uint64_t key = ((uint64_t(node) << 16) | c) + 1;
    for (uint64_t slot = slotOf(key);; slot = (slot + 1) & edgeMask) {
        if (edgeKeys[slot] == key) return edgeTargets[slot];
        if (edgeKeys[slot] == 0) return -1;
    }
}

void PronunciationMatcher::buildAutomaton() {
    nodes.assign(1, Node{});
    rootNext.assign(0x10000, -1);
    // The trie in flat arrays while it is built: each node's first child and next sibling.
    std::vector<int> firstChild(1, -1), nextSibling(1, -1);
    std::vector<char16_t> unitOf(1, 0);
    std::vector<std::pair<int, int>> ends;  // node, entry
    for (const int i : usable) {
        const PronunciationEntry& entry = table[i];
        if (entry.regex) continue;
        int node = 0;
        // problem() has refused an empty written, so the loop runs at least once and no entry ends
        // at the root. The matching relies on this, as it uses node 0 to mean the end of an output
        // chain.
        for (const QChar unit : entry.written) {
            const char16_t c = folded(unit);
            int next = node == 0 ? rootNext[c] : firstChild[size_t(node)];
            if (node != 0)
                while (next >= 0 && unitOf[size_t(next)] != c) next = nextSibling[size_t(next)];
            if (next < 0) {
                next = int(nodes.size());
                nodes.push_back(Node{0, 0, nodes[size_t(node)].depth + 1, 0, 0});
                unitOf.push_back(c);
                firstChild.push_back(-1);
                // The new node goes to the front of its parent's list of children, so the old
                // first child must be read before the next statement overwrites it.
                nextSibling.push_back(firstChild[size_t(node)]);
                firstChild[size_t(node)] = next;
                if (node == 0) rootNext[c] = next;
            }
            node = next;
        }
        // Entries that differ only in case end at the same node; findLiterals tells them apart
        // later where matchCase asks for it.
        ends.emplace_back(node, i);
    }
    // The edges below the root in an open-addressed hash, for matching.
    const size_t capacity = std::bit_ceil(std::max<size_t>(16, nodes.size() * 2));
    edgeKeys.assign(capacity, 0);
    edgeTargets.assign(capacity, -1);
    edgeMask = capacity - 1;
    // Leaves as many top bits as the capacity needs: with 16 slots the shift is 60 and slotOf
    // gives 0 to 15.
    edgeShift = 64 - std::countr_zero(capacity);
    for (size_t parent = 1; parent < nodes.size(); ++parent) {
        for (int v = firstChild[parent]; v >= 0; v = nextSibling[size_t(v)]) {
            // Must be computed exactly as in child, or the lookups would miss the edge.
            const uint64_t stored = ((uint64_t(parent) << 16) | unitOf[size_t(v)]) + 1;
            uint64_t slot = slotOf(stored);
            while (edgeKeys[slot] != 0) slot = (slot + 1) & edgeMask;
            edgeKeys[slot] = stored;
            edgeTargets[slot] = v;
        }
    }
    // Brings the entries of one node together, so a start and a count describe them; being stable,
    // it keeps their order in the table.
    std::stable_sort(ends.begin(), ends.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    nodeEntries.reserve(ends.size());
    for (const auto& [node, entry] : ends) {
        Node& n = nodes[size_t(node)];
        if (n.entryCount == 0) n.firstEntry = int(nodeEntries.size());
        ++n.entryCount;
        nodeEntries.push_back(entry);
    }
    // Fail and output links, breadth first.
    std::vector<int> queue;
    queue.reserve(nodes.size());
    queue.push_back(0);
    // A fail link leads to the longest proper suffix of a node's text that is also in the trie.
    // That node is less deep, so going breadth first means its own links are finished before they
    // are needed.
    for (size_t q = 0; q < queue.size(); ++q) {
        const int u = queue[q];
        for (int v = firstChild[size_t(u)]; v >= 0; v = nextSibling[size_t(v)]) {
            queue.push_back(v);
            // Looking up the unit from the root would find v itself, and its fail link would then
            // point to itself.
            if (u == 0) continue;  // the root's children fail to the root
            const char16_t c = unitOf[size_t(v)];
            int f = nodes[size_t(u)].fail;
            int w = child(f, c);
            // With "she" and "he", the node "sh" fails to "h"; following "e" from there reaches
            // "he", which becomes the fail link of "she".
            while (w < 0 && f != 0) {
                f = nodes[size_t(f)].fail;
                w = child(f, c);
            }
            const int fail = w >= 0 ? w : 0;
            nodes[size_t(v)].fail = fail;
            // Skips suffixes at which no entry ends, so findLiterals visits only nodes with
            // something to report. Zero means there are none.
            nodes[size_t(v)].outputLink =
                nodes[size_t(fail)].entryCount > 0 ? fail : nodes[size_t(fail)].outputLink;
        }
    }
}

// Joins the patterns of one language into a single expression where it can, so the text is
// searched once for all of them. Each becomes a numbered group, and the group that took part in a
// match names the entry.
void PronunciationMatcher::buildRegexGroups() {
    for (size_t language = 0; language < languages.size(); ++language) {
        RegexGroup combined;
        combined.language = languages[language];
        QString pattern;
        int group = 0;
        for (const int i : usable) {
            const PronunciationEntry& entry = table[i];
            if (!entry.regex || entryLanguage[size_t(i)] != int(language)) continue;
            const QRegularExpression alone(entry.written);
            if (needsItsOwnExpression(entry.written, alone)) {
                RegexGroup own;
                own.language = combined.language;
                QRegularExpression::PatternOptions options =
                    QRegularExpression::UseUnicodePropertiesOption;
                if (!entry.matchCase) options |= QRegularExpression::CaseInsensitiveOption;
                own.expression = QRegularExpression(entry.written, options);
                own.expression.optimize();
                own.entries.push_back(i);
                // Group 0, the whole match, marks an expression with one entry, whose word bounds
                // findRegex has to check.
                own.groups.push_back(0);
                regexGroups.push_back(std::move(own));
                continue;
            }
            if (!pattern.isEmpty()) pattern += u'|';
            // For "colou?r" on whole words and "v\d+" with matching case and no word bounds, the
            // result is ((?i)(?<!\w)(?:colou?r)(?!\w))|((?:v\d+)), with groups 1 and 2. The outer
            // brackets also keep (?i) from reaching the next alternative.
            pattern += u'(';
            if (!entry.matchCase) pattern += QStringLiteral("(?i)");
            if (entry.wholeWord)
                pattern +=
                    QStringLiteral("(?<!\\w)(?:") + entry.written + QStringLiteral(")(?!\\w)");
            else
                pattern += QStringLiteral("(?:") + entry.written + u')';
            pattern += u')';
            combined.entries.push_back(i);
            combined.groups.push_back(++group);
        }
        if (combined.entries.empty()) continue;
        combined.expression =
            QRegularExpression(pattern, QRegularExpression::UseUnicodePropertiesOption);
        if (!combined.expression.isValid()) {
            // Each was valid alone; should the whole still fail, each goes on its own.
            for (size_t k = 0; k < combined.entries.size(); ++k) {
                const PronunciationEntry& entry = table[combined.entries[k]];
                RegexGroup own;
                own.language = combined.language;
                own.expression = QRegularExpression(
                    entry.written,
                    QRegularExpression::UseUnicodePropertiesOption |
                        (entry.matchCase ? QRegularExpression::NoPatternOption
                                         : QRegularExpression::CaseInsensitiveOption));
                own.entries.push_back(combined.entries[k]);
                own.groups.push_back(0);
                regexGroups.push_back(std::move(own));
            }
            continue;
        }
        combined.expression.optimize();
        // The order of the groups in this list has no effect on the outcome, because apply sorts
        // the matches of all of them.
        regexGroups.push_back(std::move(combined));
    }
}

int PronunciationMatcher::priority(int entry) const {
    // The language's own entries before those of all languages, then the table's order.
    return (entryLanguage[size_t(entry)] == 0 ? int(table.size()) : 0) + entry;
}

void PronunciationMatcher::findLiterals(QStringView text, const std::vector<bool>& applies,
                                        std::vector<Match>& matches) const {
    if (nodes.size() <= 1) return;
    int state = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = folded(text[i]);
        int next = child(state, c);
        // On a mismatch the scan falls back to ever shorter suffixes and never steps back in the
        // text.
        while (next < 0 && state != 0) {
            state = nodes[size_t(state)].fail;
            next = child(state, c);
        }
        state = next < 0 ? 0 : next;
        // Reports each entry that ends at this unit, longest first. In "ushers", after the "e",
        // end is 4: "she" with depth 3 starts at 1 and "he" with depth 2 starts at 2.
        for (int n = nodes[size_t(state)].entryCount > 0 ? state : nodes[size_t(state)].outputLink;
             n != 0; n = nodes[size_t(n)].outputLink) {
            const Node& node = nodes[size_t(n)];
            const qsizetype end = i + 1;
            const qsizetype start = end - node.depth;
            for (int k = 0; k < node.entryCount; ++k) {
                const int e = nodeEntries[size_t(node.firstEntry + k)];
                const PronunciationEntry& entry = table[e];
                if (!applies[size_t(entryLanguage[size_t(e)])]) continue;
                // The automaton works on folded text, so exact case is compared here with the
                // original.
                if (entry.matchCase && text.mid(start, node.depth) != entry.written) continue;
                if (entry.wholeWord && !isWholeWord(text, start, end)) continue;
                matches.push_back({start, end, e});
            }
        }
    }
}

void PronunciationMatcher::findRegex(QStringView text, const RegexGroup& group,
                                     std::vector<Match>& matches) const {
    QRegularExpressionMatchIterator found = group.expression.globalMatch(text);
    while (found.hasNext()) {
        const QRegularExpressionMatch match = found.next();
        const qsizetype start = match.capturedStart();
        const qsizetype end = match.capturedEnd();
        // A pattern such as "\b" passes the check against empty text and still gives matches of no
        // length; there is nothing in them to replace.
        if (end <= start) continue;
        for (size_t k = 0; k < group.entries.size(); ++k) {
            // A group that took no part in the match has the start -1. The first one that did
            // identifies the entry.
            if (group.groups[k] != 0 && match.capturedStart(group.groups[k]) < 0) continue;
            const int e = group.entries[k];
            // A pattern of its own has its word bounds checked here.
            if (group.groups[k] == 0 && table[e].wholeWord && !isWholeWord(text, start, end)) break;
            matches.push_back({start, end, e});
            break;
        }
    }
}

// Matches are sought in the original text only, so a replacement is never itself replaced, and the
// spans refer to that text. When nothing matches, the text comes back unchanged and without spans.
SpokenText PronunciationMatcher::apply(QStringView text, const QString& language) const {
    SpokenText spoken;
    if (usable.empty()) {
        spoken.text = text.toString();
        return spoken;
    }
    std::vector<bool> applies(languages.size());
    for (size_t l = 0; l < languages.size(); ++l)
        applies[l] = pronunciationApplies(languages[l], language);
    std::vector<Match> matches;
    findLiterals(text, applies, matches);
    for (const RegexGroup& group : regexGroups)
        if (pronunciationApplies(group.language, language)) findRegex(text, group, matches);
    if (matches.empty()) {
        spoken.text = text.toString();
        return spoken;
    }
    // Earliest start first, then the longest, then priority. This order is what lets the loop
    // below decide in a single pass.
    std::sort(matches.begin(), matches.end(), [this](const Match& a, const Match& b) {
        if (a.start != b.start) return a.start < b.start;
        if (a.end != b.end) return a.end > b.end;
        return priority(a.entry) < priority(b.entry);
    });
    std::vector<Match> chosen;
    qsizetype reached = 0;
    for (const Match& match : matches) {
        // For "New York", the match 0 to 8 comes before "New" and is chosen; "New" at 0 and "York"
        // at 4 then start before 8 and are dropped. A match that starts exactly at reached is
        // kept.
        if (match.start < reached) continue;
        chosen.push_back(match);
        reached = match.end;
    }
    // Must be known before any output is written: one phoneme entry is enough for the brackets in
    // all the other text to be broken up.
    spoken.phonemes = std::any_of(chosen.begin(), chosen.end(),
                                  [this](const Match& m) { return table[m.entry].saysPhonemes(); });
    spoken.text.reserve(text.size() + text.size() / 8);
    qsizetype from = 0;
    // Copies the written text from the end of the last match up to end. It reads from by
    // reference, so it has to run before from moves on.
    const auto appendWritten = [&](qsizetype end) {
        if (spoken.phonemes)
            appendEscapedBrackets(spoken.text, text.mid(from, end - from), from, spoken.spans);
        else
            spoken.text += text.mid(from, end - from);
    };
    for (const Match& match : chosen) {
        appendWritten(match.start);
        const PronunciationEntry& entry = table[match.entry];
        const qsizetype spokenStart = spoken.text.size();
        if (entry.saysPhonemes()) {
            // Blanks around, so no "[" of the text beside can join its brackets.
            spoken.text += u' ' + entry.said + u' ';
        } else if (spoken.phonemes) {
            // The spans made here would count from the start of the replacement, so they are
            // thrown away.
            std::vector<SpokenText::Span> inner;  // within the replacement: one span covers all
            appendEscapedBrackets(spoken.text, entry.said, 0, inner);
        } else {
            spoken.text += entry.said;
        }
        // Covers the whole replacement, with the blanks around phonemes, and maps it to the whole
        // match. With an empty said the spoken side has no length.
        spoken.spans.push_back({spokenStart, spoken.text.size(), match.start, match.end});
        from = match.end;
    }
    // The text after the last match, which the loop does not reach.
    appendWritten(text.size());
    return spoken;
}
