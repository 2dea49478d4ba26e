#include "prediction/LanguageModel.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "prediction/WordText.h"

namespace {

// Interpolation of the three orders (Jelinek and Mercer): the share of three words in a row,
// then of the pair in what is left. Tuned on prediction_bench's training text: from 0.4 to
// 0.7 the savings change by less than 0.2 points, and stupid back-off saved 0.3 points less.
constexpr double kShareOfThree = 0.6;
constexpr double kShareOfPair = 0.7;
// A completion that leaves less than this to type saves no key press over typing it, so it
// gives its place to another.
constexpr qsizetype kLeastSaved = 2;
// How many words by unigram alone are kept ready for a word not begun: more than are shown,
// since some are left out as the word just typed.
constexpr size_t kTopSize = 32;
constexpr std::uint32_t kMaxCount = std::numeric_limits<std::uint32_t>::max();
// A word's seed weight: counted words lie above this, the others (1 / (1 + length)) at most
// on it.
constexpr double kCountedSeed = 0.5;

void addSaturating(std::uint32_t& count, std::uint32_t more) {
    count = more > kMaxCount - count ? kMaxCount : count + more;
}

QString capitalised(const QString& form) {
    if (form.isEmpty()) return form;
    QString shown = form;
    if (shown[0].isHighSurrogate() && shown.size() > 1) {
        const char32_t upper = QChar::toUpper(QChar::surrogateToUcs4(shown[0], shown[1]));
        shown.replace(0, 2, QString::fromUcs4(&upper, 1));
    } else {
        shown[0] = shown[0].toUpper();
    }
    return shown;
}

bool typedInCapitals(const QString& partial) {
    int capitals = 0;
    for (QChar c : partial) {
        if (c.isLower()) return false;
        if (c.isUpper()) ++capitals;
    }
    return capitals >= 2;
}

}  // namespace

const QString& LanguageModel::sentenceStart() {
    static const QString marker = QStringLiteral("<s>");
    return marker;
}

LanguageModel::Id LanguageModel::findKey(const QString& key) const {
    const auto it = ids.constFind(key);
    return it == ids.constEnd() ? kNone : it.value();
}

LanguageModel::Id LanguageModel::find(QStringView word) const {
    return findKey(WordText::keyOf(word));
}

void LanguageModel::ensureStart() {
    if (words.empty()) words.push_back(Word{sentenceStart(), sentenceStart(), 0, 0, 0});
}

LanguageModel::Id LanguageModel::intern(QStringView form, Seen seen) {
    ensureStart();
    QString key = WordText::keyOf(form);
    const auto it = ids.constFind(key);
    if (it != ids.constEnd()) {
        Word& word = words[it.value()];
        // The form used most within sentences wins (a majority vote in constant space), so
        // "Das" at a sentence's start does not make "das" shown capitalised.
        if (seen == Seen::Within) {
            if (word.formVotes == 0) {
                word.form = form.toString();
                word.formVotes = 1;
            } else {
                word.formVotes += word.form == form ? 1 : -1;
            }
        }
        return it.value();
    }
    if (words.size() > kMaxWords) return kNone;
    const Id id = Id(words.size());
    // A word met only at a sentence's start is shown in lower case until it is met within one
    // (a name or a German noun comes capitalised from the word list or from that use).
    words.push_back(Word{key, seen == Seen::AtStart ? key : form.toString(), 0, 0,
                         seen == Seen::Within ? 1 : 0});
    ids.insert(key, id);
    learnedOnly.emplace(std::move(key), id);
    topStale = true;
    return id;
}

double LanguageModel::unigram(Id id) const {
    const Word& word = words[id];
    // The word list's part is below one use, so one use outweighs it.
    return (double(word.count) + 0.5 * double(word.seed)) / (double(total) + 1.0);
}

double LanguageModel::score(Id id, Id before, Id previous) const {
    // Each order's share of what the orders below it leave; a context missing (a sentence's
    // second word has no two before it) leaves its share to the orders below.
    double share3 = 0, share2 = 0, p3 = 0, p2 = 0;
    if (before != kNone && previous != kNone) {
        share3 = kShareOfThree;
        const auto pair = pairs.find(pairKey(before, previous));
        const auto three = threes.find(threeKey(before, previous, id));
        if (pair != pairs.end() && three != threes.end())
            p3 = double(three->second) / std::max(double(pair->second), double(three->second));
    }
    if (previous != kNone) {
        share2 = kShareOfPair;
        const auto pair = pairs.find(pairKey(previous, id));
        if (pair != pairs.end())
            p2 = double(pair->second) /
                 std::max(double(words[previous].count), double(pair->second));
    }
    return share3 * p3 + (1 - share3) * (share2 * p2 + (1 - share2) * unigram(id));
}

void LanguageModel::countPair(Id a, Id b) {
    const auto [it, added] = pairs.try_emplace(pairKey(a, b), 0);
    if (added) afterOne[a].push_back(b);
    addSaturating(it->second, 1);
}

void LanguageModel::countThree(Id a, Id b, Id c) {
    const auto [it, added] = threes.try_emplace(threeKey(a, b, c), 0);
    if (added) afterTwo[pairKey(a, b)].push_back(c);
    addSaturating(it->second, 1);
}

void LanguageModel::learn(QStringView text) {
    Id before = kNone, previous = kNone;
    bool sentence = true;
    WordText::forEachToken(text, [&](const WordText::Token& token) {
        using Kind = WordText::Token::Kind;
        if (token.kind == Kind::SentenceEnd) {
            sentence = true;
            before = previous = kNone;
            return;
        }
        if (token.kind == Kind::Break) {
            before = previous = kNone;
            return;
        }
        const Id id = intern(token.text, sentence ? Seen::AtStart : Seen::Within);
        if (id == kNone) {
            before = previous = kNone;
            return;
        }
        if (sentence) {
            addSaturating(words[0].count, 1);
            before = kNone;
            previous = 0;
            sentence = false;
        }
        addSaturating(words[id].count, 1);
        ++total;
        if (previous != kNone) countPair(previous, id);
        if (before != kNone) countThree(before, previous, id);
        before = previous;
        previous = id;
    });
    topStale = true;
}

void LanguageModel::seed(const QStringList& list, const QHash<QString, std::uint32_t>& counts) {
    struct Entry {
        QString key, form;
        std::uint32_t count;
    };
    std::vector<Entry> entries;
    entries.reserve(size_t(list.size() + counts.size()));
    std::uint32_t most = 1;
    for (const QString& form : list)
        if (WordText::isWord(form)) entries.push_back({WordText::keyOf(form), form, 0});
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it) {
        if (!WordText::isWord(it.key()) || it.value() == 0) continue;
        entries.push_back({WordText::keyOf(it.key()), it.key(), it.value()});
        most = std::max(most, it.value());
    }
    // A word's counted form first, then its lower case one ("will" before the name "Will").
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.key != b.key) return a.key < b.key;
        if (a.count != b.count) return a.count > b.count;
        if ((a.form == a.key) != (b.form == b.key)) return a.form == a.key;
        return a.form < b.form;
    });
    // Ids in the order of their keys, so a prefix's words lie together in memory.
    const double logMost = std::log1p(double(most));
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& entry = entries[i];
        if (i > 0 && entries[i - 1].key == entry.key) continue;
        Id id = findKey(entry.key);
        if (id == kNone) id = intern(entry.form, Seen::AsGiven);
        if (id == kNone) break;
        Word& word = words[id];
        if (word.count == 0 && word.formVotes == 0) word.form = entry.form;
        // Counted words rank by their count's logarithm, above every word not counted.
        word.seed = entry.count > 0
                        ? float(kCountedSeed + (1 - kCountedSeed) * 0.99 *
                                                   std::log1p(double(entry.count)) / logMost)
                        : float(1.0 / (1.0 + double(entry.key.size())));
        learnedOnly.erase(entry.key);
    }
    seedOrder.clear();
    for (Id id = 1; id < words.size(); ++id)
        if (words[id].seed > 0) seedOrder.push_back(id);
    std::sort(seedOrder.begin(), seedOrder.end(),
              [this](Id a, Id b) { return words[a].key < words[b].key; });
    topStale = true;
}

void LanguageModel::forgetLearned() {
    LanguageModel fresh;
    fresh.ensureStart();
    for (Id id : seedOrder) {
        const Word& word = words[id];
        const Id kept = Id(fresh.words.size());
        fresh.words.push_back(Word{word.key, word.form, 0, word.seed, 0});
        fresh.ids.insert(word.key, kept);
        fresh.seedOrder.push_back(kept);
    }
    *this = std::move(fresh);
}

bool LanguageModel::addCount(const QStringList& forms, std::uint32_t count) {
    if (forms.isEmpty() || forms.size() > 3 || count == 0) return false;
    for (qsizetype i = 0; i < forms.size(); ++i) {
        const bool start = forms[i] == sentenceStart();
        // The sentence's start only opens a pair or three, or stands alone as its count.
        if (start ? i != 0 : !WordText::isWord(forms[i])) return false;
    }
    Id path[3] = {kNone, kNone, kNone};
    for (qsizetype i = 0; i < forms.size(); ++i) {
        ensureStart();
        path[i] = forms[i] == sentenceStart() ? 0 : intern(forms[i], Seen::AsGiven);
        if (path[i] == kNone) return false;
    }
    auto fits = [count](std::uint32_t now) { return now <= kMaxCount - count; };
    // A pair or three is added to its count and, when new, to its history's followers.
    auto addTo = [&](std::unordered_map<std::uint64_t, std::uint32_t>& counts,
                     std::unordered_map<std::uint64_t, std::vector<Id>>& followers,
                     std::uint64_t key, std::uint64_t history, Id next) {
        const auto [it, added] = counts.try_emplace(key, 0);
        if (!fits(it->second)) return false;
        if (added) followers[history].push_back(next);
        it->second += count;
        return true;
    };
    if (forms.size() == 1) {
        Word& word = words[path[0]];
        if (!fits(word.count)) return false;
        word.count += count;
        if (path[0] != 0) {
            total += count;
            word.form = forms[0];  // the form the file keeps is the one that won its votes
            word.formVotes = 1;
        }
    } else if (forms.size() == 2) {
        if (!addTo(pairs, afterOne, pairKey(path[0], path[1]), path[0], path[1])) return false;
    } else if (!addTo(threes, afterTwo, threeKey(path[0], path[1], path[2]),
                      pairKey(path[0], path[1]), path[2])) {
        return false;
    }
    topStale = true;
    return true;
}

void LanguageModel::forEachCount(
    const std::function<void(const QStringList&, std::uint32_t)>& visit) const {
    // In the order of the words' keys, not of their ids, so a model is written the same
    // however it was made (learned, or read from a file in another order).
    std::vector<Id> byKey(words.size());
    for (Id id = 0; id < words.size(); ++id) byKey[id] = id;
    std::sort(byKey.begin(), byKey.end(),
              [this](Id a, Id b) { return words[a].key < words[b].key; });
    std::vector<std::uint64_t> rank(words.size());
    for (size_t i = 0; i < byKey.size(); ++i) rank[byKey[i]] = i;
    for (Id id : byKey)
        if (words[id].count > 0) visit({words[id].form}, words[id].count);

    const auto mask = (std::uint64_t(1) << kIdBits) - 1;
    auto form = [this](std::uint64_t id) { return words[size_t(id)].form; };
    using Ranked = std::pair<std::uint64_t, std::uint64_t>;  // ranks packed as ids are; key
    std::vector<Ranked> sorted;
    for (const auto& [key, count] : pairs)
        sorted.emplace_back(pairKey(Id(rank[key >> kIdBits]), Id(rank[key & mask])), key);
    std::sort(sorted.begin(), sorted.end());
    for (const auto& [order, key] : sorted)
        visit({form(key >> kIdBits), form(key & mask)}, pairs.at(key));
    sorted.clear();
    for (const auto& [key, count] : threes)
        sorted.emplace_back(threeKey(Id(rank[key >> (2 * kIdBits)]),
                                     Id(rank[(key >> kIdBits) & mask]), Id(rank[key & mask])),
                            key);
    std::sort(sorted.begin(), sorted.end());
    for (const auto& [order, key] : sorted)
        visit({form(key >> (2 * kIdBits)), form((key >> kIdBits) & mask), form(key & mask)},
              threes.at(key));
}

bool LanguageModel::ranksBefore(const Scored& a, const Scored& b) const {
    if (a.score != b.score) return a.score > b.score;
    // Of equal scores a lower case word first: a name must not crowd out a common word.
    const bool lowerA = words[a.id].form == words[a.id].key;
    const bool lowerB = words[b.id].form == words[b.id].key;
    if (lowerA != lowerB) return lowerA;
    return words[a.id].key < words[b.id].key;
}

void LanguageModel::bestByUnigram(const QString& prefix, std::vector<Scored>& best,
                                  size_t keep) const {
    auto better = [this](const Scored& a, const Scored& b) { return ranksBefore(a, b); };
    auto offer = [&](Id id) {
        const Scored candidate{id, unigram(id)};
        if (best.size() == keep && !better(candidate, best.back())) return;
        const auto at = std::upper_bound(best.begin(), best.end(), candidate, better);
        best.insert(at, candidate);
        if (best.size() > keep) best.pop_back();
    };
    auto first = std::lower_bound(seedOrder.begin(), seedOrder.end(), prefix,
                                  [this](Id id, const QString& p) { return words[id].key < p; });
    // The word as typed stays: it is offered when nothing else is.
    auto saves = [&prefix](const QString& key) {
        return key.size() == prefix.size() || key.size() >= prefix.size() + kLeastSaved;
    };
    for (; first != seedOrder.end() && words[*first].key.startsWith(prefix); ++first)
        if (saves(words[*first].key)) offer(*first);
    for (auto it = learnedOnly.lower_bound(prefix);
         it != learnedOnly.end() && it->first.startsWith(prefix); ++it)
        if (saves(it->first)) offer(it->second);
}

void LanguageModel::refreshTop() const {
    std::vector<Scored> best;
    bestByUnigram(QString(), best, kTopSize);
    top.clear();
    for (const Scored& scored : best) top.push_back(scored.id);
    topStale = false;
}

QStringList LanguageModel::suggest(QStringView textBeforeCursor, int count) const {
    if (words.size() <= 1 || count <= 0) return {};
    const WordText::Cursor cursor = WordText::cursorAt(textBeforeCursor);
    const QString prefix = WordText::keyOf(cursor.partial);

    Id previous = kNone, before = kNone;
    if (!cursor.previous.isEmpty()) {
        previous = find(cursor.previous);
        if (previous != kNone) {
            if (!cursor.beforePrevious.isEmpty())
                before = find(cursor.beforePrevious);
            else if (cursor.phraseStartsSentence)
                before = 0;
        }
    } else if (cursor.sentenceStart) {
        previous = 0;
    }

    std::vector<Id> candidates;
    auto takeFollowers = [&](const std::unordered_map<std::uint64_t, std::vector<Id>>& map,
                             std::uint64_t key) {
        const auto it = map.find(key);
        if (it == map.end()) return;
        for (Id id : it->second)
            if (words[id].key.startsWith(prefix)) candidates.push_back(id);
    };
    if (before != kNone && previous != kNone) takeFollowers(afterTwo, pairKey(before, previous));
    if (previous != kNone) takeFollowers(afterOne, previous);
    if (prefix.isEmpty()) {
        if (topStale) refreshTop();
        candidates.insert(candidates.end(), top.begin(), top.end());
    } else {
        std::vector<Scored> best;
        bestByUnigram(prefix, best, size_t(count) + 1);
        for (const Scored& scored : best) candidates.push_back(scored.id);
    }
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());

    std::vector<Scored> ranked;
    Id exact = kNone;
    for (Id id : candidates) {
        if (id == 0) continue;
        if (words[id].key == prefix) {
            exact = id;
            continue;
        }
        if (words[id].key.size() - prefix.size() < kLeastSaved) continue;
        ranked.push_back({id, score(id, before, previous)});
    }
    if (ranked.empty() && exact != kNone) ranked.push_back({exact, 0});
    const size_t shown = std::min(ranked.size(), size_t(count));
    std::partial_sort(ranked.begin(), ranked.begin() + qsizetype(shown), ranked.end(),
                      [this](const Scored& a, const Scored& b) { return ranksBefore(a, b); });

    const bool capitals = typedInCapitals(cursor.partial);
    const bool capital =
        cursor.sentenceStart || (!cursor.partial.isEmpty() && cursor.partial[0].isUpper());
    QStringList result;
    for (size_t i = 0; i < shown; ++i) {
        const QString& form = words[ranked[i].id].form;
        result.append(capitals ? form.toUpper() : capital ? capitalised(form) : form);
    }
    return result;
}
