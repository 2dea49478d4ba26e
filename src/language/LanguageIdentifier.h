#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

/// Which language a paragraph is in, so it can be spoken with that language's voice: a wrapper
/// around libexttextcat's n-gram classifier and the fingerprints it installs.
///
/// The answer is the primary language tag espeak-ng uses for the language ("de", "cmn" for
/// Chinese, "nb" for Norwegian, "sr" for Serbian in either script), or empty when the
/// identifier is not sure. Accuracy by length, speed and the choice of kMinimumLength are
/// measured by bench/language/language_bench (see bench/README.md). Passing the languages
/// espeak-ng has voices for, or fewer, makes it faster and surer than every installed one.
///
/// Not thread-safe: an instance classifies into buffers of its own, so it must be used by one
/// thread at a time (the speech engine's). Separate instances may be used by separate threads.
class LanguageIdentifier {
public:
    /// Loads the fingerprints of the given languages (espeak-ng style tags, of which only the
    /// primary language counts: "de", "en-gb", "pt-br", "cmn" or "zh", "nb" or "no"); with an
    /// empty list, every installed one (about 160). Tags without a fingerprint are left out
    /// (languages() says which were loaded). Reads a file per language, 3 ms for 15 languages
    /// to 25 ms for all: construct it off the GUI thread.
    explicit LanguageIdentifier(const QStringList& languages = {});
    ~LanguageIdentifier();
    LanguageIdentifier(const LanguageIdentifier&) = delete;
    LanguageIdentifier& operator=(const LanguageIdentifier&) = delete;

    /// False when libexttextcat or its data cannot be loaded, or when none of the given
    /// languages has a fingerprint; errorString() says why.
    bool isValid() const;
    QString errorString() const;

    /// The languages this identifier can answer, as identify() names them, sorted.
    QStringList languages() const;

    /// The language of text as a lower-case primary language tag ("de"), or empty when the
    /// text is shorter than kMinimumLength characters or has fewer than kMinimumLength / 2
    /// letters, when the identifier is unsure (libexttextcat says "UNKNOWN", or a second
    /// language scores within kMargin of the best), or when it is not valid. Only the first
    /// kMaximumLength characters are looked at. Where libexttextcat's fingerprints confuse
    /// close languages, spelling decides within the group: Russian, Ukrainian, Bulgarian
    /// and Serbian Cyrillic (ј љ њ ђ ћ), Czech and Slovak, Latvian and Lithuanian, Serbian
    /// and Macedonian Cyrillic, Irish and Scottish Gaelic, Turkish and Vietnamese by their
    /// letters; Danish and Norwegian, Croatian, Bosnian, Serbian and Slovenian, Indonesian
    /// and Malay by common words and spellings. Before those rules, in Latin text, words whose
    /// frequencies were learned from other software's translations (CloseWords.inc) decide
    /// Croatian, Bosnian, Serbian, Slovenian; Czech, Slovak; Danish, Norwegian, Swedish;
    /// Spanish, Portuguese, Catalan, Italian; Indonesian, Malay, where they favour one
    /// clearly. 0.1–0.4 ms a paragraph.
    QString identify(QStringView text) const;

    /// As identify(), with another length floor; for measuring how accuracy falls with length.
    QString identify(QStringView text, int minimumLength) const;

    /// As identify(), preferring the language of the chosen voice (a tag as identify() names
    /// languages, "hr"): where the text is in a group of languages nearly alike (Croatian,
    /// Bosnian, Serbian, Slovenian; Danish, Norwegian, Swedish; Czech, Slovak; Indonesian,
    /// Malay) that its spelling does not tell apart, and preferred is one of them, it is the
    /// answer.
    QString identify(QStringView text, QStringView preferred,
                     int minimumLength = kMinimumLength) const;

    /// Characters below which a text is too short to tell. In the benchmark, 50–74 characters
    /// were named right 93–95 % of the time (3–4 % wrong); 40–49 87–92 % (4–6 % wrong);
    /// 30–39 82–90 % (6–13 % wrong). Measured on alphabetic scripts: for Chinese or Japanese,
    /// 50 characters are a long sentence.
    static constexpr int kMinimumLength = 50;
    /// Characters of a long paragraph that are classified: enough for the classifier (a
    /// fingerprint holds 400 n-grams), and it bounds the time a paragraph takes.
    static constexpr int kMaximumLength = 1000;
    /// How much worse (relatively) the second-best language must score for the best to count;
    /// libexttextcat itself lists every language within 3 % of the best.
    static constexpr double kMargin = 0.005;

private:
    void* handle = nullptr;      // libexttextcat's classifier
    void* candidates = nullptr;  // its output buffer (candidate_t[])
    QStringList loaded;          // the tags of the loaded fingerprints, sorted, unique
    unsigned closeGroups = 0;    // bit i: close group i has enough languages loaded to decide
    QString error;
};
