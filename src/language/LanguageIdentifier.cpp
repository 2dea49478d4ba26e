#include "language/LanguageIdentifier.h"

#include <textcat.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryFile>
#include <algorithm>
#include <span>
#include <string_view>

#include "language/LanguageTag.h"

#ifndef PARLEVO_TEXTCAT_DATA
#define PARLEVO_TEXTCAT_DATA "/usr/share/libexttextcat"
#endif

using namespace Qt::StringLiterals;

namespace {

/// The context of this file's messages in the translations, as lupdate reads it too.
struct IdentifierMessages {
    Q_DECLARE_TR_FUNCTIONS(LanguageIdentifier)
};

/// The tag espeak-ng uses for the language of a fingerprint named like libexttextcat's files
/// ("de", "sr-Latn", "zh-Hans"): the primary language, lower case, where espeak-ng's differs.
/// A variety espeak-ng has no voice for, written like a language it has, counts as that
/// language: its fingerprint otherwise ties with the language's own and makes it unsure.
QString tagOfFingerprint(QStringView name) {
    static const struct {
        const char16_t* fingerprint;
        const char16_t* tag;
    } differing[] = {
        {u"zh", u"cmn"},  // Chinese, both scripts: espeak-ng's Mandarin voice ("zh" selects it)
        {u"nn", u"nb"},   // espeak-ng has one Norwegian voice, Bokmål ("no" selects it)
        {u"sco", u"en"},  // Scots, whose fingerprint ties with English on English text
        {u"rue", u"uk"},  // Rusyn, whose fingerprint ties with Ukrainian on Ukrainian text
        {u"gug", u"gn"},  // Paraguayan Guaraní
        {u"quz", u"qu"},  // Cusco Quechua
    };
    const QString primary = LanguageTag::primaryLanguage(name).toLower();
    for (const auto& entry : differing) {
        if (primary == entry.fingerprint) return QString::fromUtf16(entry.tag);
    }
    return primary;
}

/// The tag a caller's language stands for, in tagOfFingerprint's terms: "en-gb" → "en",
/// "zh" → "cmn", "no" → "nb".
QString tagOfLanguage(const QString& language) {
    const QString primary = LanguageTag::primaryLanguage(LanguageTag::normalised(language));
    if (primary == u"no") return QStringLiteral("nb");
    return tagOfFingerprint(primary);
}

/// The fingerprint files libexttextcat installs, most widespread languages first as its
/// fpdb.conf lists them (the classifier's early cut-off works best in that order).
QStringList installedFingerprints(const QDir& data) {
    QStringList files;
    QFile conf(data.filePath(QStringLiteral("fpdb.conf")));
    if (conf.open(QIODevice::ReadOnly | QIODevice::Text)) {
        while (!conf.atEnd()) {
            const QString line = QString::fromUtf8(conf.readLine()).section(u'#', 0, 0).trimmed();
            const QString file = line.section(u' ', 0, 0, QString::SectionSkipEmpty)
                                     .section(u'\t', 0, 0, QString::SectionSkipEmpty);
            if (file.endsWith(u".lm") && !files.contains(file) && data.exists(file))
                files.append(file);
        }
    }
    for (const QString& file : data.entryList({QStringLiteral("*.lm")}, QDir::Files, QDir::Name)) {
        if (!files.contains(file)) files.append(file);
    }
    return files;
}

/// Calls take(word) for each run of letters in text, lower case.
template <typename Take>
void forEachWord(QStringView text, Take take) {
    qsizetype start = -1;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool letter = i < text.size() && text[i].isLetter();
        if (letter && start < 0) start = i;
        if (letter || start < 0) continue;
        take(text.sliced(start, i - start).toString().toLower());
        start = -1;
    }
}

/// The one language that has more marks than each other, or empty.
QString most(std::initializer_list<std::pair<const char16_t*, int>> marks) {
    const char16_t* best = nullptr;
    int bestCount = 0, secondCount = 0;
    for (const auto& [tag, count] : marks) {
        if (count > bestCount) {
            secondCount = bestCount;
            bestCount = count;
            best = tag;
        } else if (count > secondCount) {
            secondCount = count;
        }
    }
    return bestCount > secondCount ? QString::fromUtf16(best) : QString();
}

/// Whether word starts with one of the stems.
bool startsWithAny(const QString& word, std::initializer_list<const char16_t*> stems) {
    return std::any_of(stems.begin(), stems.end(),
                       [&](const char16_t* stem) { return word.startsWith(QStringView(stem)); });
}

/// Serbian or Macedonian Cyrillic, which write ј љ њ џ that Russian, Ukrainian and Bulgarian
/// never do: ђ ћ are Serbian's, ѓ ќ ѕ Macedonian's, else Serbian's "је", "су", "у" (is, are,
/// in) against Macedonian's "е", "во". Empty when the text has none of those letters.
QString serbianOrMacedonianLetters(QStringView text) {
    int serbian = 0, macedonian = 0, shared = 0;
    for (const QChar c : text) {
        const QChar lower = c.toLower();
        serbian += QStringView(u"ђћ").contains(lower);
        macedonian += QStringView(u"ѓќѕ").contains(lower);
        shared += QStringView(u"јљњџ").contains(lower);
    }
    if (serbian + macedonian + shared == 0) return {};
    if (serbian + macedonian == 0) {
        forEachWord(text, [&](const QString& word) {
            serbian += word == u"је" || word == u"су" || word == u"у";
            macedonian += word == u"е" || word == u"во";
        });
    }
    const QString letters = most({{u"sr", serbian}, {u"mk", macedonian}});
    return letters.isEmpty() ? QStringLiteral("sr mk") : letters;
}

/// Russian, Ukrainian or Bulgarian by their letters, which their n-grams often do not tell
/// apart: ы э ё are Russian, і ї є ґ Ukrainian, ъ before a consonant (България, път) and ѝ
/// Bulgarian. Where no such letter is there, Bulgarian's "е", "са", "ще" (is, are, will)
/// against Russian's "что", "если", "может", unless libexttextcat named no language.
/// Serbian or Macedonian where their own letters are there. Empty when they do not tell (two
/// kinds of letters, as in Belarusian, or none).
QString cyrillicByLetters(QStringView text, bool alone) {
    if (QString serbianOrMacedonian = serbianOrMacedonianLetters(text);
        !serbianOrMacedonian.isEmpty())
        return serbianOrMacedonian;
    int russian = 0, ukrainian = 0, bulgarian = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        switch (text[i].toLower().unicode()) {
            case u'ы':
            case u'э':
            case u'ё':
                ++russian;
                break;
            case u'і':
            case u'ї':
            case u'є':
            case u'ґ':
                ++ukrainian;
                break;
            case u'ѝ':
                ++bulgarian;
                break;
            case u'ъ': {
                // Russian writes ъ only before е ё ю я; Bulgarian's is a vowel.
                const QChar next = i + 1 < text.size() ? text[i + 1].toLower() : QChar();
                if (next.isLetter() && !QStringView(u"еёюя").contains(next)) ++bulgarian;
                break;
            }
            default:
                break;
        }
    }
    if (russian + ukrainian + bulgarian == 0 && !alone) {
        static const QSet<QString> bulgarianWords = {u"е"_s, u"са"_s, u"ще"_s};
        static const QSet<QString> russianWords = {u"что"_s, u"если"_s, u"может"_s};
        forEachWord(text, [&](const QString& word) {
            bulgarian += bulgarianWords.contains(word);
            russian += russianWords.contains(word);
        });
        return most({{u"ru", russian}, {u"bg", bulgarian}});
    }
    if ((russian > 0) + (ukrainian > 0) + (bulgarian > 0) != 1) return {};
    return most({{u"ru", russian}, {u"uk", ukrainian}, {u"bg", bulgarian}});
}

/// Czech or Slovak by their letters (ě ř ů are Czech's, ľ ĺ ŕ ô ä Slovak's) and common words
/// ("jsou"/"sú", "nebo"/"alebo", "pro"/"pre", "se"/"sa").
QString czechOrSlovak(QStringView text, bool) {
    static const QSet<QString> czechWords = {
        u"jsou"_s,  u"nebo"_s, u"jako"_s, u"pro"_s,      u"který"_s, u"která"_s, u"které"_s,
        u"pokud"_s, u"není"_s, u"také"_s, u"jestliže"_s, u"byl"_s,   u"bylo"_s,  u"již"_s};
    static const QSet<QString> slovakWords = {
        u"sú"_s, u"alebo"_s, u"ako"_s,  u"pre"_s, u"ktorý"_s, u"ktorá"_s, u"ktoré"_s,
        u"ak"_s, u"nie"_s,   u"tiež"_s, u"bol"_s, u"bolo"_s,  u"už"_s,    u"sa"_s};
    int czech = 0, slovak = 0;
    for (const QChar c : text) {
        const char16_t lower = c.toLower().unicode();
        czech += lower == u'ě' || lower == u'ř' || lower == u'ů';
        slovak += lower == u'ľ' || lower == u'ĺ' || lower == u'ŕ' || lower == u'ô' || lower == u'ä';
    }
    forEachWord(text, [&](const QString& word) {
        czech += czechWords.contains(word);
        slovak += slovakWords.contains(word);
    });
    return most({{u"cs", czech}, {u"sk", slovak}});
}

/// Latvian or Lithuanian by their letters: ā ē ī ķ ļ ņ ģ are Latvian's, ė į ų Lithuanian's.
QString latvianOrLithuanian(QStringView text, bool) {
    int latvian = 0, lithuanian = 0;
    for (const QChar c : text) {
        const char16_t lower = c.toLower().unicode();
        latvian += QStringView(u"āēīķļņģ").contains(QChar(lower));
        lithuanian += QStringView(u"ėįų").contains(QChar(lower));
    }
    if (latvian && lithuanian) return {};
    return most({{u"lv", latvian}, {u"lt", lithuanian}});
}

/// Turkish by its dotless ı and its ğ, which the installed Turkish fingerprint lacks (it was
/// made from text that spelt them as character references), unless Azerbaijani's ə is there.
QString turkishByLetters(QStringView text, bool) {
    int turkish = 0;
    for (const QChar c : text) {
        if (c == u'ə' || c == u'Ə') return {};
        turkish += c == u'ı' || c == u'ğ' || c == u'Ğ';
    }
    return turkish >= 2 ? QStringLiteral("tr") : QString();
}

/// Swedish by its ä ö against Danish's and Norwegian's æ ø; then Danish or Norwegian by
/// spelling, as libexttextcat's Norwegian fingerprint takes most
/// Norwegian text for Danish: common words that differ ("af"/"av", "hvad"/"hva", "sig"/"seg",
/// "blev"/"ble", "end"/"enn", Norwegian's infinitive "å") and the diphthongs Danish writes
/// "ej", "øj" and Norwegian "ei", "øy" ("vej"/"vei", "arbejde"/"arbeid", "øje"/"øye"), endings
/// ("-hed"/"-het", Danish plurals in "-erne") and Norwegian's "gj", "kj" ("gjelder"/"gælder").
/// Empty when they do not tell (as many of each, or none).
QString danishOrNorwegian(QStringView text, bool) {
    static const QSet<QString> danishWords = {
        u"af"_s,    u"hvad"_s,    u"mig"_s,  u"dig"_s,    u"sig"_s,   u"blev"_s,   u"noget"_s,
        u"nogle"_s, u"meget"_s,   u"nu"_s,   u"ud"_s,     u"efter"_s, u"hende"_s,  u"jer"_s,
        u"vores"_s, u"sådan"_s,   u"lidt"_s, u"gennem"_s, u"havde"_s, u"sagde"_s,  u"end"_s,
        u"tak"_s,   u"tilbage"_s, u"mere"_s, u"bliver"_s, u"bruge"_s, u"bruger"_s, u"bruges"_s,
        u"brugt"_s, u"nøgle"_s,   u"søge"_s, u"andet"_s};
    static const QSet<QString> norwegianWords = {
        u"av"_s,     u"hva"_s,     u"meg"_s,    u"deg"_s,      u"seg"_s,   u"ble"_s,
        u"noe"_s,    u"noen"_s,    u"mye"_s,    u"nå"_s,       u"ut"_s,    u"etter"_s,
        u"henne"_s,  u"dere"_s,    u"våre"_s,   u"sånn"_s,     u"litt"_s,  u"gjennom"_s,
        u"hadde"_s,  u"ikkje"_s,   u"kva"_s,    u"frå"_s,      u"å"_s,     u"enn"_s,
        u"takk"_s,   u"tilbake"_s, u"mer"_s,    u"blir"_s,     u"bruke"_s, u"bruker"_s,
        u"brukes"_s, u"brukt"_s,   u"nøkkel"_s, u"nøkkelen"_s, u"søke"_s,  u"annet"_s};
    int danish = 0, norwegian = 0;
    forEachWord(text, [&](const QString& word) {
        // Danish "ind-" is Norwegian "inn-" (indhold, innhold).
        // Not "individuel", "industri", "indeks", which both write so.
        danish += danishWords.contains(word) + word.endsWith(u"hed") + word.endsWith(u"erne") +
                  (word.startsWith(u"ind") && !startsWithAny(word, {u"indi", u"indu", u"indek"})) +
                  word.contains(u"hængig");
        norwegian += norwegianWords.contains(word) + word.endsWith(u"het") +
                     (word.contains(u"gj") || word.contains(u"kj")) + word.startsWith(u"inn") +
                     word.contains(u"hengig");
        for (qsizetype j = 1; j < word.size(); ++j) {
            if (word[j - 1] != u'e' && word[j - 1] != u'ø') continue;
            danish += word[j] == u'j';
            norwegian += word[j] == (word[j - 1] == u'e' ? u'i' : u'y');
        }
    });
    // Swedish writes ä ö where Danish and Norwegian write æ ø.
    int swedish = 0, danishOrNorwegianLetters = 0;
    for (const QChar c : text) {
        const char16_t lower = c.toLower().unicode();
        swedish += lower == u'ä' || lower == u'ö';
        danishOrNorwegianLetters += lower == u'æ' || lower == u'ø';
    }
    if (swedish > danishOrNorwegianLetters) return QStringLiteral("sv");
    if (swedish == danishOrNorwegianLetters && swedish > 0) return {};
    return most({{u"da", danish}, {u"nb", norwegian}});
}

/// Croatian, Bosnian, Serbian or Slovenian, whose fingerprints libexttextcat mixes up (it
/// named no Croatian paragraph right). Cyrillic is Serbian. Slovenian by its words ("in",
/// "ki", "lahko", "tudi") against the others' ("i", "koji", "nije", "može") and ć đ;
/// Serbian by its ekavian spelling ("vreme", "mesto", "primer") against the ijekavian
/// ("vrijeme", "mjesto", "primjer") of Croatian and Bosnian; Croatian by its own words
/// ("tko", "točno", "vanjski", "naredba") against those Serbian and Bosnian share ("šta",
/// "tačno", "spoljni", "komanda", "da li", "ekran", "taster", "uslov", "definiše"); Bosnian
/// by those with ijekavian, or by its own spellings ("naprimjer", "historija").
/// The languages left, best first ("hr bs" when only ijekavian tells), or empty. Alone (with
/// no candidate from libexttextcat), only text of these languages' letters with several of
/// their words counts.
QString southSlavic(QStringView text, bool alone) {
    static const QSet<QString> slovenianWords = {
        u"in"_s,       u"ki"_s,     u"lahko"_s,     u"tudi"_s, u"so"_s,   u"bo"_s,
        u"ni"_s,       u"še"_s,     u"kot"_s,       u"pri"_s,  u"niso"_s, u"bodo"_s,
        u"morda"_s,    u"mogoče"_s, u"vendar"_s,    u"zato"_s, u"kjer"_s, u"če"_s,
        u"ker"_s,      u"morate"_s, u"ste"_s,       u"sem"_s,  u"smo"_s,  u"datoteke"_s,
        u"izberite"_s, u"ali"_s,    u"nastavitev"_s};
    static const QSet<QString> serboCroatianWords = {
        u"i"_s,     u"koji"_s, u"koja"_s, u"koje"_s,   u"kojem"_s,  u"nije"_s, u"može"_s,
        u"mogu"_s,  u"su"_s,   u"kao"_s,  u"ili"_s,    u"ako"_s,    u"već"_s,  u"samo"_s,
        u"treba"_s, u"nema"_s, u"što"_s,  u"šta"_s,    u"gdje"_s,   u"gde"_s,  u"kada"_s,
        u"kad"_s,   u"jer"_s,  u"bez"_s,  u"moguće"_s, u"postoji"_s};
    int cyrillic = 0, latin = 0, slovenian = 0, serboCroatian = 0;
    int ekavian = 0, ijekavian = 0, croatian = 0, eastern = 0, bosnian = 0;
    for (const QChar c : text) {
        if (!c.isLetter()) continue;
        cyrillic += c.script() == QChar::Script_Cyrillic;
        latin += c.script() == QChar::Script_Latin;
        serboCroatian += c == u'ć' || c == u'đ' || c == u'Ć' || c == u'Đ';
    }
    if (cyrillic > latin) {
        // Bulgarian's ѝ and ъ, or Macedonian's ѓ ќ ѕ, where the fingerprints said Serbian.
        const QString letters = cyrillicByLetters(text, alone);
        // Serbian after them, for an identifier without those languages.
        return alone ? letters : (letters + u" sr"_s).trimmed();
    }
    if (alone && std::any_of(text.begin(), text.end(), [](QChar c) {
            return QStringView(u"áéíóúýàèìòùąęłńśźżřěůôäöüõåæøñçşğ").contains(c.toLower());
        }))
        return {};
    // The yat of ijekavian after a consonant ("djeluje", "mjesto", "vrijeme", "spriječiti")
    // and as "rje" ("zastarjelo"), which ekavian writes as e ("deluje", "zastarelo").
    static const QRegularExpression yat(
        QStringLiteral("[dtmvpc]je|[bcdfghklmnprstvzšžčćđ]ije[bcdfghklmnprstvzšžčćđ]|rje|^sje"));
    QString previous;
    forEachWord(text, [&](const QString& word) {
        // Slovenian's "-nega" (večdotičnega) is Croatian's "-nog(a)"; "-njega" is both's.
        slovenian += slovenianWords.contains(word) || word.startsWith(u"nastavitv") ||
                     (word.endsWith(u"nega") && !word.endsWith(u"njega"));
        serboCroatian += serboCroatianWords.contains(word);
        // Bosnian writes "vanjski" as Croatian does, Serbian "spoljni": not ekavian either.
        ijekavian += yat.match(word).hasMatch() || word.startsWith(u"vanjsk");
        ekavian += word == u"pre" || word == u"gde" || word == u"ovde" || word == u"uvek" ||
                   word == u"vreme" ||
                   startsWithAny(
                       word, {u"vredn",   u"mest",    u"uspe",    u"primer",  u"primen",  u"promen",
                              u"menja",   u"beleš",   u"sledeć",  u"rešen",   u"reši",    u"deo",
                              u"delo",    u"deluj",   u"celi",    u"posle",   u"mesec",   u"spreč",
                              u"zastare", u"videti",  u"verovat", u"obavešt", u"cena",    u"vest",
                              u"zahtev",  u"odeljak", u"odeljk",  u"dodel",   u"bezbedn", u"pomer",
                              u"smešt",   u"izmen",   u"umest",   u"namer"}) ||
                   word == u"sme";
        croatian +=
            word == u"tko" || word == u"s" ||
            startsWithAny(
                word, {u"tisuć",   u"povijest",  u"tjedn",   u"sučelj",   u"izbornik", u"zaslon",
                       u"pogrešk", u"točn",      u"točk",    u"vanjsk",   u"unutarnj", u"naredb",
                       u"također", u"općen",     u"dopušt",  u"valja",    u"datotečn", u"glazb",
                       u"odaber",  u"popis",     u"spremi",  u"spremanj", u"gumb",     u"sustav",
                       u"pisač",   u"obavijest", u"inačic",  u"redak",    u"retk",     u"stupac",
                       u"stupc",   u"ljusk",     u"tijekom", u"uslijed",  u"okolin"});
        // Bosnian's own spellings: "naprimjer" (Croatian "na primjer"), "historija" (Serbian
        // "istorija", Croatian "povijest").
        bosnian += startsWithAny(word, {u"naprimjer", u"historij"});
        // "popis" and "tijekom" in Croatian
        static const QSet<QString> easternWords = {u"šta"_s,   u"lista"_s,  u"listi"_s, u"listu"_s,
                                                   u"liste"_s, u"listom"_s, u"tokom"_s};
        eastern +=
            (previous == u"da" && word == u"li") || easternWords.contains(word) ||
            startsWithAny(
                word, {u"hiljad", u"tačn",     u"tačk",    u"spoljn",    u"takođe",   u"opšt",
                       u"komand", u"podeš",    u"podes",   u"dozvolj",   u"fajl",     u"sistem",
                       u"spisak", u"spisk",    u"fascikl", u"dugm",      u"ukoliko",  u"nalog",
                       u"sačuva", u"štampa",   u"kolon",   u"unutrašnj", u"okružen",  u"izaber",
                       u"izabra", u"korišć",   u"dejstv",  u"interfejs", u"konekcij", u"proksi",
                       u"taster", u"tastatur", u"ekran",   u"nezavisn",  u"uslov",    u"prevazi",
                       u"ikonic", u"definiš",  u"definis"});
        previous = word;
    });
    if (alone && slovenian + serboCroatian < 3) return {};
    if (slovenian > serboCroatian) return QStringLiteral("sl");
    if (ekavian > ijekavian) return QStringLiteral("sr");
    const bool ijekavianOnly = ijekavian > ekavian;
    if (bosnian > 0 && ekavian == 0) return QStringLiteral("bs");
    if (croatian > eastern) return QStringLiteral("hr");
    if (eastern > croatian) return ijekavianOnly ? QStringLiteral("bs") : QStringLiteral("sr bs");
    if (ijekavianOnly) return QStringLiteral("hr bs");
    // Neither Slovenian's words nor the others' tell: libexttextcat's best stands.
    return serboCroatian > slovenian ? QStringLiteral("hr sr bs") : QString();
}

/// Indonesian or Malay by the words in which they differ ("berkas"/"fail", "bisa"/"boleh",
/// "karena"/"kerana", "pengaturan"/"tetapan", "kesalahan"/"ralat"). Empty when they do not tell.
QString indonesianOrMalay(QStringView text, bool alone) {
    static const QSet<QString> indonesianWords = {
        u"berkas"_s,      u"bisa"_s,        u"harus"_s,       u"karena"_s,    u"coba"_s,
        u"baru"_s,        u"mengandung"_s,  u"pengaturan"_s,  u"kesalahan"_s, u"saja"_s,
        u"yaitu"_s,       u"mau"_s,         u"perangkat"_s,   u"silakan"_s,   u"mohon"_s,
        u"sandi"_s,       u"ketika"_s,      u"saat"_s,        u"menghapus"_s, u"memperbarui"_s,
        u"jendela"_s,     u"bawaan"_s,      u"berhasil"_s,    u"dihapus"_s,   u"terjadi"_s,
        u"karakter"_s,    u"paket"_s,       u"masukan"_s,     u"dari"_s,      u"mengatur"_s,
        u"opsi"_s,        u"standar"_s,     u"apakah"_s,      u"layar"_s,     u"tombol"_s,
        u"nol"_s,         u"pesan"_s,       u"akun"_s,        u"mendukung"_s, u"informasi"_s,
        u"ditampilkan"_s, u"menampilkan"_s, u"setelah"_s,     u"jumlah"_s,    u"ukuran"_s,
        u"nomor"_s,       u"gambar"_s,      u"mengizinkan"_s, u"diizinkan"_s, u"baku"_s,
        u"kecepatan"_s,   u"jangkauan"_s,   u"kapan"_s,       u"kapanpun"_s};
    static const QSet<QString> malayWords = {
        u"fail"_s,      u"boleh"_s,       u"mesti"_s,        u"kerana"_s,    u"cuba"_s,
        u"baharu"_s,    u"mengandungi"_s, u"tetapan"_s,      u"ralat"_s,     u"sahaja"_s,
        u"iaitu"_s,     u"mahu"_s,        u"perisian"_s,     u"sila"_s,      u"laluan"_s,
        u"daripada"_s,  u"semasa"_s,      u"apabila"_s,      u"tiada"_s,     u"pelayan"_s,
        u"memadam"_s,   u"lalai"_s,       u"mengemaskini"_s, u"tetingkap"_s, u"ingatan"_s,
        u"berjaya"_s,   u"berlaku"_s,     u"aksara"_s,       u"pakej"_s,     u"arahan"_s,
        u"hendaklah"_s, u"dipadam"_s,     u"adakah"_s,       u"bagi"_s,      u"tetapkan"_s,
        u"lumpuhkan"_s, u"dipaparkan"_s,  u"paparan"_s,      u"tetikus"_s,   u"skrin"_s,
        u"butang"_s,    u"sifar"_s,       u"kandungan"_s,    u"mesej"_s,     u"benarkan"_s,
        u"akaun"_s,     u"ia"_s,          u"capaian"_s,      u"menyokong"_s, u"maklumat"_s,
        u"setempat"_s,  u"ialah"_s,       u"selepas"_s,      u"bilangan"_s,  u"saiz"_s,
        u"imej"_s,      u"nombor"_s,      u"halang"_s,       u"guna"_s,      u"senyap"_s};
    int indonesian = 0, malay = 0;
    QString previous;
    forEachWord(text, [&](const QString& word) {
        indonesian += indonesianWords.contains(word);
        // "sama ada": Malay's "whether"; "senarai" (list): Indonesian's "daftar"
        malay += malayWords.contains(word) || word.startsWith(u"nyah") ||
                 word.contains(u"senarai") || (previous == u"sama" && word == u"ada");
        previous = word;
    });
    // Alone, only text in plain Latin letters with several telling words counts.
    if (alone && (indonesian + malay < 3 || std::any_of(text.begin(), text.end(), [](QChar c) {
                      return c.isLetter() && c.unicode() > 0x7f;
                  })))
        return {};
    return most({{u"id", indonesian}, {u"ms", malay}});
}

/// A Romance language by the common words only it has among them ("è", "della", "che" for
/// Italian, "los", "por" for Spanish, "não", "em" for Portuguese, "els", "amb" for Catalan,
/// "pour", "avec" for French, "și", "pentru" for Romanian), as libexttextcat's Italian
/// fingerprint (n-grams of punctuation among them) loses Italian text. Only a clear lead counts,
/// alone too: three such words and twice as many as any other's.
QString romanceByWords(QStringView text, bool) {
    static const struct {
        const char16_t* tag;
        QSet<QString> words;
    } languages[] = {
        {u"it",
         {u"è"_s,    u"della"_s, u"dei"_s,    u"delle"_s,  u"degli"_s, u"nel"_s,        u"nella"_s,
          u"alla"_s, u"allo"_s,  u"questo"_s, u"questa"_s, u"sono"_s,  u"gli"_s,        u"essere"_s,
          u"può"_s,  u"più"_s,   u"di"_s,     u"che"_s,    u"viene"_s, u"stato"_s,      u"anche"_s,
          u"come"_s, u"ed"_s,    u"il"_s,     u"non"_s,    u"nei"_s,   u"tutto"_s,      u"tutti"_s,
          u"deve"_s, u"dal"_s,   u"dalla"_s,  u"sul"_s,    u"sulla"_s, u"impossibile"_s}},
        {u"es",
         {u"los"_s, u"las"_s, u"por"_s, u"para"_s, u"este"_s, u"esta"_s, u"puede"_s, u"más"_s,
          u"y"_s, u"pero"_s, u"también"_s, u"cuando"_s, u"sin"_s, u"usted"_s, u"archivo"_s}},
        {u"pt",
         {u"os"_s, u"não"_s, u"um"_s, u"em"_s, u"são"_s, u"pode"_s, u"mais"_s, u"ao"_s, u"também"_s,
          u"você"_s, u"seu"_s, u"arquivo"_s, u"ficheiro"_s}},
        {u"ca",
         {u"els"_s, u"és"_s, u"aquest"_s, u"aquesta"_s, u"aquests"_s, u"són"_s, u"pot"_s, u"més"_s,
          u"amb"_s, u"fitxer"_s, u"això"_s, u"dels"_s, u"pel"_s, u"als"_s, u"quan"_s, u"només"_s,
          u"sense"_s, u"però"_s, u"també"_s}},
        {u"fr",
         {u"des"_s, u"pour"_s, u"une"_s, u"du"_s, u"ne"_s, u"pas"_s, u"cette"_s, u"sont"_s,
          u"peut"_s, u"avec"_s, u"et"_s, u"est"_s, u"vous"_s, u"dans"_s, u"sur"_s, u"être"_s,
          u"aux"_s, u"fichier"_s}},
        {u"ro",
         {u"și"_s, u"şi"_s, u"că"_s, u"este"_s, u"nu"_s, u"pentru"_s, u"din"_s, u"cu"_s, u"sunt"_s,
          u"poate"_s, u"care"_s, u"sau"_s, u"în"_s, u"acest"_s, u"această"_s}},
    };
    int counts[std::size(languages)] = {};
    forEachWord(text, [&](const QString& word) {
        for (size_t i = 0; i < std::size(languages); ++i)
            counts[i] += languages[i].words.contains(word);
        // Italian's "-zione", "-sione" (operazione, versione): "-ción", "-ção", "-tion", "-ció".
        counts[0] += word.endsWith(u"zione") || word.endsWith(u"zioni") ||
                     word.endsWith(u"sione") || word.endsWith(u"sioni");
    });
    size_t best = 0;
    for (size_t i = 1; i < std::size(languages); ++i) {
        if (counts[i] > counts[best]) best = i;
    }
    for (size_t i = 0; i < std::size(languages); ++i) {
        if (i != best && 2 * counts[i] > counts[best]) return {};
    }
    if (counts[best] < 3) return {};
    return QString::fromUtf16(languages[best].tag);
}

/// The language of two whose own letters the text holds more of.
QString byOwnLetters(QStringView text, std::pair<const char16_t*, QStringView> first,
                     std::pair<const char16_t*, QStringView> second) {
    int firstCount = 0, secondCount = 0;
    for (const QChar c : text) {
        const QChar lower = c.toLower();
        firstCount += first.second.contains(lower);
        secondCount += second.second.contains(lower);
    }
    return most({{first.first, firstCount}, {second.first, secondCount}});
}

/// Serbian or Macedonian Cyrillic by their letters: ћ ђ are Serbian's, ќ ѓ ѕ Macedonian's.
QString serbianOrMacedonian(QStringView text, bool) {
    return byOwnLetters(text, {u"sr", u"ћђ"}, {u"mk", u"ќѓѕ"});
}

/// Irish or Scottish Gaelic by their accents: Irish writes á é í ó ú, Scottish Gaelic à è ì ò ù.
QString irishOrScottishGaelic(QStringView text, bool) {
    return byOwnLetters(text, {u"ga", u"áéíóú"}, {u"gd", u"àèìòù"});
}

/// Vietnamese by its letters (ư ơ and the vowels with two marks, "được", "bật"; not ă or đ,
/// which Romanian and Croatian write too), which a
/// paragraph with a few English terms may lose to English on n-grams: at least five of them,
/// and one letter in twenty.
QString vietnameseByLetters(QStringView text, bool) {
    qsizetype vietnamese = 0, letters = 0;
    for (const QChar c : text) {
        if (!c.isLetter()) continue;
        ++letters;
        const char16_t lower = c.toLower().unicode();
        vietnamese += (lower >= 0x1ea0 && lower <= 0x1ef9) || lower == u'ư' || lower == u'ơ';
    }
    return vietnamese >= 5 && 20 * vietnamese >= letters ? QStringLiteral("vi") : QString();
}

/// A word whose frequency tells close languages apart, with its weight in each language of its
/// table, centred on their mean (make_close_words.py): a smoothed log-probability, or a
/// logistic regression's weight where that told Croatian, Bosnian and Serbian apart better.
struct CloseWord {
    const char16_t* word;
    float weights[4];
};

#include "language/CloseWords.inc"

/// Close languages with a table of learned words, in the order of the table's weights.
const struct LearnedGroup {
    std::initializer_list<const char16_t*> languages;
    std::span<const CloseWord> words;
    const float* bias;  // per language, where the sums start: 0 for naive Bayes' tables
} kLearnedGroups[] = {
    {{u"hr", u"bs", u"sr", u"sl"}, kSouthSlavicWords, kSouthSlavicBias},
    {{u"cs", u"sk"}, kCzechSlovakWords, kCzechSlovakBias},
    {{u"da", u"nb", u"sv"}, kScandinavianWords, kScandinavianBias},
    {{u"es", u"pt", u"ca", u"it"}, kRomanceWords, kRomanceBias},
    {{u"id", u"ms"}, kMalayWords, kMalayBias},
};

/// How much likelier (natural log) the learned words and bias must make one language than each
/// other loaded one of its group. Chosen on paragraphs of catalogues the table left out
/// (make_close_words.py --dev): 0 makes more wrong answers, 3 leaves more to the rules.
constexpr double kLearnedMargin = 1.0;

/// The language of best's learned group that the text's words make likelier by kLearnedMargin
/// than each other loaded one; empty when none does, when fewer than two of them are loaded,
/// when the text is not mostly in Latin letters, or when best has no learned group.
QString byLearnedWords(QStringView text, QStringView best, const QStringList& loaded) {
    for (const LearnedGroup& group : kLearnedGroups) {
        const auto member = std::find_if(group.languages.begin(), group.languages.end(),
                                         [&](const char16_t* tag) { return best == tag; });
        if (member == group.languages.end()) continue;
        // The tables hold Latin words: a few Latin terms in Cyrillic text tell nothing.
        qsizetype latin = 0, letters = 0;
        for (const QChar c : text) {
            if (!c.isLetter()) continue;
            ++letters;
            latin += c.unicode() < 0x250;
        }
        if (2 * latin < letters) return {};
        double scores[4] = {};
        for (size_t i = 0; i < group.languages.size(); ++i) scores[i] = group.bias[i];
        forEachWord(text, [&](const QString& word) {
            const std::u16string_view key(reinterpret_cast<const char16_t*>(word.utf16()),
                                          size_t(word.size()));
            const auto found = std::lower_bound(
                group.words.begin(), group.words.end(), key,
                [](const CloseWord& entry, std::u16string_view k) { return entry.word < k; });
            if (found == group.words.end() || found->word != key) return;
            for (size_t i = 0; i < group.languages.size(); ++i) scores[i] += found->weights[i];
        });
        int first = -1, second = -1;
        for (int i = 0; i < int(group.languages.size()); ++i) {
            if (!loaded.contains(QStringView(group.languages.begin()[i]))) continue;
            if (first < 0 || scores[i] > scores[first]) {
                second = first;
                first = i;
            } else if (second < 0 || scores[i] > scores[second]) {
                second = i;
            }
        }
        // One loaded language alone is no evidence: the spelling rules still know the
        // languages without a table (Bulgarian letters in text the fingerprints call Serbian).
        if (second < 0 || scores[first] - scores[second] < kLearnedMargin) return {};
        return QString::fromUtf16(group.languages.begin()[first]);
    }
    return {};
}

/// Groups of languages whose fingerprints libexttextcat confuses, and what tells them apart
/// instead when the best candidate is one of them and two of them are loaded (one, for a group
/// that may decide alone). A decision is
/// the languages left, best first, separated by spaces. A group that may decide alone also
/// decides when libexttextcat names no candidate (too many alike); its decider is then told
/// so, and answers only when its own letters or words are clear.
const struct CloseGroup {
    std::initializer_list<const char16_t*> languages;
    QString (*decide)(QStringView text, bool alone);
    bool mayDecideAlone;
    // Whether, when spelling does not tell, the chosen voice's language among them is as good
    // an answer as libexttextcat's: only for languages nearly alike in writing and speech.
    bool preferChosen;
} kCloseGroups[] = {
    {{u"ru", u"uk", u"bg"}, cyrillicByLetters, true, false},
    {{u"da", u"nb", u"sv"}, danishOrNorwegian, false, true},
    {{u"hr", u"bs", u"sr", u"sl"}, southSlavic, true, true},
    {{u"cs", u"sk"}, czechOrSlovak, false, true},
    {{u"lv", u"lt"}, latvianOrLithuanian, true, false},
    {{u"tr", u"az"}, turkishByLetters, true, false},
    {{u"id", u"ms"}, indonesianOrMalay, true, true},
    {{u"mk", u"sr"}, serbianOrMacedonian, false, false},
    {{u"ga", u"gd"}, irishOrScottishGaelic, false, false},
    {{u"vi", u"en"}, vietnameseByLetters, true, false},
    {{u"it", u"es", u"pt", u"ca", u"fr", u"ro", u"ia", u"gl", u"oc", u"an"},
     romanceByWords,
     true,
     false},
};

bool inGroup(const CloseGroup& group, QStringView tag) {
    return std::any_of(group.languages.begin(), group.languages.end(),
                       [&](const char16_t* member) { return tag == QStringView(member); });
}

}  // namespace

LanguageIdentifier::LanguageIdentifier(const QStringList& languages) {
    const QDir data(QStringLiteral(PARLEVO_TEXTCAT_DATA));
    const QStringList installed = installedFingerprints(data);
    if (installed.isEmpty()) {
        error = IdentifierMessages::tr(
                    "Cannot identify languages: there are no libexttextcat fingerprints in %1.")
                    .arg(QDir::toNativeSeparators(data.path()));
        return;
    }
    QSet<QString> wanted;
    for (const QString& language : languages) wanted.insert(tagOfLanguage(language));

    // libexttextcat reads its list of fingerprints from a file: one line per fingerprint,
    // the file name and the name the classifier answers with, here the espeak-ng tag.
    QTemporaryFile conf(QDir::temp().filePath(QStringLiteral("parlevo-textcat-XXXXXX.conf")));
    if (!conf.open()) {
        error = IdentifierMessages::tr(
                    "Cannot identify languages: the list of fingerprints cannot be written (%1).")
                    .arg(conf.errorString());
        return;
    }
    QByteArray lines;
    for (const QString& file : installed) {
        const QString tag = tagOfFingerprint(QFileInfo(file).completeBaseName());
        if (!wanted.isEmpty() && !wanted.contains(tag)) continue;
        lines += file.toUtf8() + ' ' + tag.toUtf8() + '\n';
        if (!loaded.contains(tag)) loaded.append(tag);
    }
    if (loaded.isEmpty()) {
        error = IdentifierMessages::tr("Cannot identify languages: there is no fingerprint for %1.")
                    .arg(languages.join(QStringLiteral(", ")));
        return;
    }
    std::sort(loaded.begin(), loaded.end());
    for (const CloseGroup& group : kCloseGroups) {
        const auto members =
            std::count_if(group.languages.begin(), group.languages.end(),
                          [&](const char16_t* tag) { return loaded.contains(QStringView(tag)); });
        if (members >= (group.mayDecideAlone ? 1 : 2)) closeGroups |= 1u << (&group - kCloseGroups);
    }
    if (conf.write(lines) != lines.size() || !conf.flush()) {
        error = IdentifierMessages::tr(
                    "Cannot identify languages: the list of fingerprints cannot be written (%1).")
                    .arg(conf.errorString());
        loaded.clear();
        return;
    }

    const QByteArray prefix = QFile::encodeName(data.path()) + '/';
    handle =
        special_textcat_Init(QFile::encodeName(conf.fileName()).constData(), prefix.constData());
    if (!handle) {
        error = IdentifierMessages::tr(
                    "Cannot identify languages: libexttextcat cannot load the fingerprints in %1.")
                    .arg(QDir::toNativeSeparators(data.path()));
        loaded.clear();
        return;
    }
    // Characters, not bytes, make the n-grams; the length floor is ours (identify()).
    textcat_SetProperty(handle, TCPROP_UTF8AWARE, TC_TRUE);
    textcat_SetProperty(handle, TCPROP_MINIMUM_DOCUMENT_SIZE, 1);
    candidates = textcat_GetClassifyFullOutput(handle);
}

LanguageIdentifier::~LanguageIdentifier() {
    if (candidates)
        textcat_ReleaseClassifyFullOutput(handle, static_cast<candidate_t*>(candidates));
    if (handle) textcat_Done(handle);
}

bool LanguageIdentifier::isValid() const {
    return candidates != nullptr;
}

QString LanguageIdentifier::errorString() const {
    return error;
}

QStringList LanguageIdentifier::languages() const {
    return loaded;
}

QString LanguageIdentifier::identify(QStringView text) const {
    return identify(text, {}, kMinimumLength);
}

QString LanguageIdentifier::identify(QStringView text, int minimumLength) const {
    return identify(text, {}, minimumLength);
}

QString LanguageIdentifier::identify(QStringView text, QStringView preferred,
                                     int minimumLength) const {
    if (!isValid() || text.size() < minimumLength) return {};
    if (text.size() > kMaximumLength) {
        // A whole word at the end, and never half a surrogate pair.
        qsizetype end = kMaximumLength;
        const qsizetype space = text.first(end).lastIndexOf(u' ');
        if (space > kMaximumLength / 2)
            end = space;
        else if (text[end - 1].isHighSurrogate())
            --end;
        text = text.first(end);
    }
    qsizetype letters = 0;
    for (const QChar c : text) letters += c.isLetter() || c.isSurrogate();
    if (letters < minimumLength / 2) return {};

    const QByteArray utf8 = text.toUtf8();
    auto* const found = static_cast<candidate_t*>(candidates);
    const int count = textcat_ClassifyFull(handle, utf8.constData(), size_t(utf8.size()), found);
    if (count == TEXTCAT_RESULT_SHORT) return {};
    const QString best = count > 0 ? QString::fromUtf8(found[0].name) : QString();

    for (const CloseGroup& group : kCloseGroups) {
        if (!(closeGroups & 1u << (&group - kCloseGroups))) continue;
        if (best.isEmpty() ? !group.mayDecideAlone : !inGroup(group, best)) continue;
        // Words learned from many messages first: the spelling rules, fitted to few, where
        // those words do not tell.
        if (!best.isEmpty()) {
            if (QString learned = byLearnedWords(text, best, loaded); !learned.isEmpty())
                return learned;
        }
        QStringList left = group.decide(text, best.isEmpty()).split(u' ', Qt::SkipEmptyParts);
        left.removeIf([&](const QString& tag) { return !loaded.contains(tag); });
        // Where spelling does not tell, the chosen voice's language is as likely as any.
        const bool preferable =
            group.preferChosen && inGroup(group, preferred) && loaded.contains(preferred);
        if (left.isEmpty()) {
            if (preferable && !best.isEmpty()) return preferred.toString();
            continue;
        }
        // Of several left, the likeliest (libexttextcat's ranking among them is no better).
        // Not "unsure": several are left only of Croatian, Bosnian and Serbian, which espeak-ng
        // speaks with one set of phonemes, while the chosen voice may be of any language.
        return preferable && left.contains(preferred) ? preferred.toString() : left.front();
    }
    if (best.isEmpty()) return {};

    // The candidates come best first; several fingerprints may stand for one tag (sr-Latn and
    // sr-Cyrl, nb and nn).
    int runnerUp = -1;
    for (int i = 1; i < count && runnerUp < 0; ++i) {
        if (QString::fromUtf8(found[i].name) != best) runnerUp = i;
    }
    if (runnerUp < 0) return best;
    return found[runnerUp].score >= found[0].score * (1.0 + kMargin) ? best : QString();
}
