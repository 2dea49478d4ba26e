// LanguageIdentifier with libexttextcat's installed fingerprints: real paragraphs are named,
// short text and garbage are not, confused pairs are told apart by spelling, and a restricted
// identifier answers only within its languages. Accuracy and speed are bench/language's.
#include <QTest>

#include "language/LanguageIdentifier.h"

// Checks what identify() answers: a language tag, or an empty string when it is unsure. The
// constructor chooses the fingerprints, the full set by default or those of the tags it is given.
// Most tests use the full set; restricted() and invalid() pass tags. Tests with many rows keep one
// static identifier, so it is built once and not again for each row.
class TestLanguageIdentifier : public QObject {
    Q_OBJECT

private slots:
    void paragraphs_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // One tag serves as both row name and expected answer, so the two cannot drift apart. The
        // text goes through fromUtf8 because most rows hold letters outside ASCII.
        const auto row = [](const char* tag, const char* text) {
            QTest::newRow(tag) << QString::fromUtf8(text) << QString::fromLatin1(tag);
        };
        // The rows tell roughly the same story about a committee and a school roof, so language
        // varies while the subject stays put.
        row("en",
            "The committee met again on Thursday and, after a long discussion about the "
            "budget, agreed to repair the old school roof before the winter.");
        row("de",
            "Am Donnerstag traf sich der Ausschuss erneut und beschloss nach einer langen "
            "Diskussion über den Haushalt, das alte Schuldach vor dem Winter zu reparieren.");
        row("fr",
            "Le comité s'est de nouveau réuni jeudi et, après une longue discussion sur le "
            "budget, a décidé de réparer le vieux toit de l'école avant l'hiver.");
        row("es",
            "El comité volvió a reunirse el jueves y, tras un largo debate sobre el "
            "presupuesto, acordó reparar el viejo tejado de la escuela antes del invierno.");
        row("it",
            "Giovedì il comitato si è riunito di nuovo e, dopo una lunga discussione sul "
            "bilancio, ha deciso di riparare il vecchio tetto della scuola prima dell'inverno.");
        row("pt",
            "A comissão voltou a reunir-se na quinta-feira e, depois de uma longa discussão "
            "sobre o orçamento, decidiu reparar o velho telhado da escola antes do inverno.");
        row("nl",
            "De commissie kwam donderdag opnieuw bijeen en besloot na een lange discussie over "
            "de begroting het oude dak van de school voor de winter te repareren.");
        row("ru",
            "В четверг комитет снова собрался и после долгого обсуждения бюджета решил "
            "отремонтировать старую крышу школы до наступления зимы.");
        // Shares its alphabet and much of its wording with the Russian row. The letter і, as in
        // комітет, is not used in Russian, while the ы of the Russian крышу is not used in
        // Ukrainian.
        row("uk",
            "У четвер комітет знову зібрався і після довгого обговорення бюджету вирішив "
            "відремонтувати старий дах школи ще до зими.");
        row("pl",
            "W czwartek komisja zebrała się ponownie i po długiej dyskusji o budżecie "
            "postanowiła naprawić stary dach szkoły przed zimą.");
        row("sv",
            "Kommittén sammanträdde igen på torsdagen och beslutade efter en lång diskussion "
            "om budgeten att laga skolans gamla tak före vintern.");
        row("cs",
            "Výbor se ve čtvrtek znovu sešel a po dlouhé debatě o rozpočtu se rozhodl "
            "opravit starou střechu školy ještě před zimou.");
        row("tr",
            "Komite perşembe günü yeniden toplandı ve bütçe üzerine uzun bir tartışmanın "
            "ardından okulun eski çatısını kıştan önce onarmaya karar verdi.");
        row("fi",
            "Valiokunta kokoontui uudelleen torstaina ja päätti pitkän budjettikeskustelun "
            "jälkeen korjata koulun vanhan katon ennen talvea.");
        row("el",
            "Η επιτροπή συνεδρίασε ξανά την Πέμπτη και, μετά από μακρά συζήτηση για τον "
            "προϋπολογισμό, αποφάσισε να επισκευάσει την παλιά στέγη του σχολείου πριν από "
            "τον χειμώνα.");
        // Chinese is answered as cmn, not zh. Code that compares the answer with a voice tag has
        // to allow for that; restricted() shows the same mapping on the way in.
        row("cmn",
            "委员会星期四再次开会，在对预算进行了长时间的讨论之后，决定在冬天到来之前修好学校"
            "的旧屋顶。大家都希望孩子们明年春天能在一个安全、温暖的教室里上课。");
    }
    void paragraphs() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        static const LanguageIdentifier identifier;
        // Checked before the comparison so that fingerprints that fail to load are reported with
        // their own message, not as a wrong answer in each row.
        QVERIFY2(identifier.isValid(), qPrintable(identifier.errorString()));
        QCOMPARE(identifier.identify(text), expected);
    }

    // There is no expected column, because the right answer for each of these rows is the empty
    // string.
    void unsure_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("short") << QStringLiteral("Where did you put the keys?");
        // The cut follows the constant, so the row moves with the floor. The literal has 40
        // characters and left() returns the whole string when asked for more, so a floor above 41
        // needs a longer literal to stay exactly one below.
        QTest::newRow("one below the floor")
            << QStringLiteral("The weather was fine all day long, we wa")
                   .left(LanguageIdentifier::kMinimumLength - 1);
        // This has 74 characters but EUR is its only word, so the text is refused for its content
        // and not for its length.
        QTest::newRow("numbers") << QStringLiteral(
            "12.03.2024 14:00-15:30, +49 30 1234567, "
            "0049 170 7654321, 19.99 EUR, 100 %");
        // Here 57 characters of nothing but letters and spaces must still be refused: enough
        // letters do not make a language.
        QTest::newRow("letters at random")
            << QStringLiteral("qwx zkv jjq pfft xkcd zzyzx brrr vbnm qwerty asdfgh zxcvb");
        // Words such as path, file and main look English, but a string of addresses and file names
        // must not be answered as English.
        QTest::newRow("file names") << QStringLiteral(
            "https://example.com/path/to/file.html?query=1&x=2 foo_bar.cpp main.o");
    }
    void unsure() {
        QFETCH(QString, text);
        const LanguageIdentifier identifier;
        // QString treats null and empty as equal in a comparison, so this accepts either form of
        // "no answer".
        QCOMPARE(identifier.identify(text), QString());
    }

    // Asks about the same German sentence three times, changing only its length or the floor, to
    // show that the floor alone causes the empty answer.
    void lengthFloor() {
        const LanguageIdentifier identifier;
        const QString text = QStringLiteral(
            "Die Brücke wurde im achtzehnten Jahrhundert gebaut und trägt noch heute den "
            "schweren Verkehr.");
        const QString belowFloor = text.left(LanguageIdentifier::kMinimumLength - 1);
        QCOMPARE(identifier.identify(belowFloor), QString());
        // A number as second argument replaces the default floor for this call. The text refused
        // one line above is now named, so it was its length and not its wording that held it back.
        // A string in this place is the preferred language instead, as in closeLanguages().
        QCOMPARE(identifier.identify(belowFloor, 20), QStringLiteral("de"));
        QCOMPARE(identifier.identify(text), QStringLiteral("de"));
    }

    void longParagraph() {
        // Only a prefix is classified: the language of the beginning counts.
        const LanguageIdentifier identifier;
        QString text;
        // German fills at least twice the maximum, so a prefix of that maximum lies wholly inside
        // it, even though whole sentences are appended and the end overshoots a little.
        while (text.size() < 2 * LanguageIdentifier::kMaximumLength)
            text +=
                QStringLiteral("Jeden Abend bringen die Fischer ihre Boote zurück in den Hafen. ");
        // English then brings the text to six times the maximum, about two parts English to one
        // part German. Classifying the whole text would see mostly English, so the answer de
        // depends on reading the beginning.
        while (text.size() < 6 * LanguageIdentifier::kMaximumLength)
            text += QStringLiteral("Every evening the fishermen bring their boats back. ");
        QCOMPARE(identifier.identify(text), QStringLiteral("de"));
    }

    // Voice-style tags go in and plain language tags come out. en-gb becomes en, pt-br becomes pt,
    // no becomes nb and zh becomes cmn.
    void restricted() {
        const LanguageIdentifier identifier({QStringLiteral("en-gb"), QStringLiteral("pt-br"),
                                             QStringLiteral("no"), QStringLiteral("zh"),
                                             QStringLiteral("xx-unknown")});
        // The unknown fifth tag is dropped without making the identifier invalid. That happens
        // when none of the tags can be used, as in invalid().
        QVERIFY2(identifier.isValid(), qPrintable(identifier.errorString()));
        // The list comes back in alphabetical order, not in the order requested, and holds the
        // mapped tags.
        QCOMPARE(identifier.languages(), QStringList({"cmn", "en", "nb", "pt"}));
        // Norwegian, which the full set mostly takes for Danish.
        QCOMPARE(identifier.identify(QStringLiteral(
                     "Hvis det er fint vær i morgen, går vi langs klippene bort til fyret. Jeg "
                     "tror ikke hun hørte hva du sa.")),
                 QStringLiteral("nb"));
        // The identifier was asked for pt-br, but the answer is pt: the region is not carried
        // through to the result.
        QCOMPARE(identifier.identify(QStringLiteral(
                     "Embora a estrada fosse estreita e cheia de curvas, a vista lá de cima valeu "
                     "cada minuto.")),
                 QStringLiteral("pt"));
        // A German paragraph can only be answered within the loaded languages, or not at all.
        const QString german = identifier.identify(QStringLiteral(
            "Wenn das Wetter morgen schön ist, wandern wir an den Klippen entlang bis zum "
            "Leuchtturm."));
        // Which loaded language comes nearest to German is left open, so the check accepts an
        // empty answer or a member of the list. On failure the message prints the tag that broke
        // the rule.
        QVERIFY2(german.isEmpty() || identifier.languages().contains(german), qPrintable(german));
    }

    void confusedPairs_data() {
        // Pairs whose fingerprints libexttextcat confuses, with every installed fingerprint.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // ї and і, as in їздили and літа, belong to Ukrainian and not to Russian. The next row
        // answers with ы and э, which Ukrainian does not use.
        QTest::newRow("uk") << QStringLiteral(
                                   "Минулого літа ми їздили до Львова, гуляли старим містом і пили "
                                   "каву в маленькій "
                                   "кав'ярні біля ратуші.")
                            << QStringLiteral("uk");
        QTest::newRow("ru") << QStringLiteral(
                                   "Прошлым летом мы ездили в Петербург, гуляли по набережным и "
                                   "пили кофе в маленьком "
                                   "кафе у Эрмитажа.")
                            << QStringLiteral("ru");
        // This row and the Danish one tell nearly the same story, so spelling has to separate
        // them: reiste against rejste, gikk against gik, mye against meget, noe against noget.
        QTest::newRow("nb")
            << QStringLiteral(
                   "I fjor sommer reiste vi til Bergen, gikk rundt i byen hele dagen og drakk "
                   "kaffe på "
                   "en liten kafé nede ved bryggen. Det regnet mye, men det gjorde ikke noe.")
            << QStringLiteral("nb");
        QTest::newRow("da")
            << QStringLiteral(
                   "I sidste sommer rejste vi til Aarhus, gik rundt i byen hele dagen og drak "
                   "kaffe på "
                   "en lille café nede ved havnen. Det regnede meget, men det gjorde ikke noget.")
            << QStringLiteral("da");
    }
    void confusedPairs() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        static const LanguageIdentifier identifier;
        QCOMPARE(identifier.identify(text), expected);
    }

    void closeLanguages_data() {
        // Translated software messages (the catalogue each is from), in languages whose
        // fingerprints libexttextcat confuses; with every installed fingerprint, and the
        // chosen voice's language where it is given.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("preferred");
        QTest::addColumn<QString>("expected");
        // Name and expected answer are separate here, because the name records the catalogue and
        // the point of the row. An empty preferred stands for no chosen voice, and an empty
        // expected for unsure.
        const auto row = [](const char* name, const char* text, const char* preferred,
                            const char* expected) {
            QTest::newRow(name) << QString::fromUtf8(text) << QString::fromLatin1(preferred)
                                << QString::fromLatin1(expected);
        };
        row("hr gsettings-desktop-schemas",
            "Razmjer koji se koristi za promjenu veličine prozora. Za korištenje na zaslonima "
            "visoke razlučivosti. 0 znači automatski odabir temeljen prema zaslonu.",
            "", "hr");
        // The Serbian voice must not pull Croatian text over to Serbian. A preferred language
        // helps where the text leaves the choice open, but it does not outweigh the text's own
        // evidence.
        row("hr gettext-runtime",
            "Ako se koristi --variables, standardni ulaz se ignorira, a izlaz se sastoji od "
            "onih varijabli okoline s referencijom u FORMAT-LJUSKE, po jedna po retku.",
            "sr", "hr");
        row("sl gsettings-desktop-schemas",
            "Seznam vrst x-content/*, kjer bo zagnan prednostni program, ki ga je izbral "
            "uporabnik. Program bo zagnan vsakokrat, ko bo vstavljen nosilec z ustreznimi "
            "vrstami datotek.",
            "hr", "sl");
        // The ekavian izmenu, which Croatian writes izmjenu, points to Serbian although the script
        // is Latin.
        row("sr Latin gsettings-desktop-schemas",
            "Zaustavlja korisnika od menjanja korisničkih naloga. Po osnovi, mi omogućavamo "
            "dodavanje i uklanjanje korisnika, kao i izmenu drugih korisničkih podešavanja.",
            "", "sr");
        // Serbian has one tag for both scripts, so this gives sr just as the Latin row does. The
        // Croatian voice must not matter, since Croatian is written in Latin letters.
        row("sr Cyrillic glib20",
            "Не могу да одредим адресу магистрале сесије јер није постављена променљива "
            "окружења DBUS_STARTER_BUS_TYPE",
            "hr", "sr");
        // Ijekavian with no word of Croatian's or Bosnian's own: the chosen voice decides.
        row("bs gsettings-desktop-schemas",
            "Vrijeme u milisekundama koje treba isteći između ponavljenih klikova kada se "
            "pritisne lijeva tipka miša.",
            "", "hr");
        // Same text as the row above, where no voice is given and hr is the answer. The preference
        // is the single difference, so it alone turns the result to bs.
        row("bs gsettings-desktop-schemas, Bosnian voice",
            "Vrijeme u milisekundama koje treba isteći između ponavljenih klikova kada se "
            "pritisne lijeva tipka miša.",
            "bs", "bs");
        row("da gsettings-desktop-schemas",
            "Heltalsfaktor som bruges til at skalere vinduer. Beregnet til skærme med høj "
            "dpi-opløsning. 0 betyder vælg automatisk baseret på skærm.",
            "", "da");
        // Close to the Danish findutils row further down, which puts the same kind of message into
        // Danish. The words kreves and gjelder are Norwegian spellings.
        row("nb findutils",
            "Argumenter som er kreves for lange valgnavn kreves også for tilsvarende korte "
            "valgnavn. Det samme gjelder valgfrie argumenter.",
            "", "nb");
        row("ru appstream",
            "Рассмотрите возможность использования безопасного (HTTPS) URL-адреса для ссылки "
            "на удалённую иконку.",
            "", "ru");
        // The quoted English and the Latin abbreviations must not draw the answer away from the
        // Cyrillic text around them.
        row("uk appstream",
            "У цьому записі «hardware» міститься некоректне значення. Має бути вказано "
            "Computer Hardware ID (CHID) UUID без дужок.",
            "", "uk");
        row("bg git",
            "без прескачане на файловете със зададен флаг, че са само за индекса (за "
            "прескачане на работното дърво)",
            "", "bg");
        row("es postgres-15",
            "La base de datos patrón fue creada usando la versión , pero el sistema operativo "
            "provee la versión .",
            "", "es");
        // The wording is Brazilian, as in usuários and arquivos, and the answer is still plain pt.
        row("pt gsettings-desktop-schemas",
            "Impede os usuários de escrever ou modificar arquivos em dispositivos de "
            "armazenamento removíveis (p.ex., unidades flash, telefones móveis, câmeras).",
            "", "pt");
        row("ca gsettings-desktop-schemas",
            "Especifica si les aplicacions o el sistema poden generar sons audibles. Es pot "
            "utilitzar en conjunció amb les campanes visuals per a permetre sons silenciosos.",
            "", "ca");
        row("id git",
            "Tidak dapat menyalin catatan. Catatan yang sudah ada ditemukan untuk . Gunakan "
            "'-f' untuk menimpa catatan yang sudah ada",
            "", "id");
        row("ms gsettings-desktop-schemas",
            "Tema yang menentukan penampilan sempadan tetingkap, palang tajuk, dan seterusnya. "
            "TELAH LAPUK: Kunci ini telah lapuk dan diabaikan.",
            "", "ms");
        row("cs gsettings-desktop-schemas",
            "Jestliže je zapnuto, ignoruje se volba titlebar-font a použije se standardní "
            "písmo pro záhlaví oken.",
            "", "cs");
        // The ľ in vzhľad and kľúč is a Slovak letter that Czech lacks. The dpkg row further down
        // has no such letter and must be settled by words.
        row("sk gsettings-desktop-schemas",
            "Téma určuje vzhľad okrajov okien, titulku okna, atď. ZAVRHNUTÉ: Tento kľúč je "
            "zavrhnutý a nepoužívaný.",
            "", "sk");
        row("it libapt-pkg6.0",
            "Il file Release per non è ancora valido (non valido per ). Gli aggiornamenti per "
            "questo repository non verranno applicati.",
            "", "it");
        row("sv libapt-pkg6.0",
            "Kan inte välja installerad version eller kandidatversion från paketet ” ” "
            "eftersom det inte har någon av dem",
            "", "sv");
        row("tr gsettings-desktop-schemas",
            "Bu anahtar kullanılmaz; sunucu anahtarı boş değil ve bağlantı noktası 0 değilse, "
            "HTTP vekili etkindir.",
            "", "tr");
        // Croatian says vrijeme but vremenu, so the ekavian look of this one form must not count
        // as evidence for Serbian.
        row("hr gsettings-desktop-schemas, vremenu as in Serbian",
            "Odaberite ovo kako bi zaključali proces povlačenja u kratkom vremenu kada je "
            "prst podignut na touchpadu i postavka dodirni-i-povuci je omogućena.",
            "", "hr");
        // The phrase na primer is also Serbian. It must not outweigh Slovenian words such as
        // nastavitev and dostop.
        row("sl gsettings-desktop-schemas, na primer",
            "Uporabnikom prepreči spreminjanje nastavitev tiskanja. Onemogočen je na primer "
            "dostop do pogovornega okna »Nastavitve tiskanja«.",
            "", "sl");
        // љ and њ in понављање occur in Macedonian too, so they settle nothing. The ћ in дугмићима
        // does, because Macedonian has no such letter.
        row("sr Cyrillic gsettings-desktop-schemas, not Macedonian",
            "Временски период у милисекундама пре него што почне понављање клика (на "
            "дугмићима вртешки на пример).",
            "", "sr");
        // The text opens with an English setting name. Letters such as đ and ư in được have to
        // carry the decision.
        row("vi git, with English terms",
            "core.untrackedCache được đặt là sai; xóa bỏ hay thay đổi nó, nếu bạn thực sự "
            "muốn bật bộ đệm chưa theo dõi",
            "", "vi");
        // Irish marks long vowels with an acute accent, as in chéad and líne, where Scottish
        // Gaelic now writes a grave. The stray fragments n and q must do no harm.
        row("ga tar, not Scottish Gaelic",
            "n ainm Cuir comhadainm nua ar an chéad imleabhar eile (agus gach ceann ina "
            "dhiaidh) q Tobscoir tar y nó líne nua Lean ar aghaidh",
            "", "ga");
        // This row and the next are a pair: bagi is common in Malay and dari in Indonesian, yet
        // both words occur in both languages. One such word must not tip the balance against the
        // rest of the text.
        row("id gsettings-desktop-schemas, bagi as in Malay",
            "Laju penunjuk bagi touchpad. Nilai yang diterima adalah dalam jangkauan [-1..1] "
            "(dari \"unaccelerated\" atau tak dipercepat sampai \"fast\" atau cepat). Nilai baku "
            "sistem adalah 0.",
            "", "id");
        row("ms gsettings-desktop-schemas, dari as in Indonesian",
            "Senarai kategori yang mana aplikasi diletak ke dalam folder ini secara lalai, "
            "selain dari aplikasi yang tersenarai dalam kunci aplikasi.",
            "", "ms");
        row("it postgres-15",
            "Il gestore risorse personalizzato deve essere registrato durante "
            "l'inizializzazione dei moduli in shared_preload_libraries.",
            "", "it");
        // Romanian and Vietnamese both write ă, so that letter alone must not lead to vi. The row
        // expects exactly an empty answer, so even a correct ro would fail it, and the expectation
        // has to change if Romanian is ever recognised here.
        row("ro bfd, its ă is not Vietnamese: unsure",
            "avertisment: B folosește ABI în virgulă mobilă necunoscută (definită de B), B "
            "utilizează ABI în virgulă mobilă necunoscută",
            "", "");
        // ј in појавио and ђ in прослеђен are not Russian letters. The option --null adds a little
        // Latin that must not count.
        row("sr Cyrillic findutils, ђ and ј: not Russian",
            "УПОЗОРЕЊЕ: НИШТАВАН знак се појавио у улазу. Не може бити прослеђен кроз списак "
            "аргумената. Да ли сте мислили да користите опцију „--null“?",
            "", "sr");
        row("sr Latin gsettings-desktop-schemas, prevazilazi and ikonice: not Croatian",
            "Ovaj ključ prevazilazi samostalno skrivanje ikonice stanja univerzalnog pristupa "
            "kada nema uključenih funkcija pristupačnosti.",
            "", "sr");
        // Two hints combine here. The ijekavian cijeli speaks against Serbian, and ekran speaks
        // against Croatian, whose first row above has zaslon. Together they give bs without a
        // preferred voice.
        row("bs gsettings-desktop-schemas, ijekavian ekran",
            "Uvećani prikaz ili ispunjava cijeli ekran, ili zauzima gornju polovinu, donju "
            "poloivinu, desnu polovinu ili lijevu polovinu ekrana,.",
            "", "bs");
        // Two words pull in different directions: naredbe also occurs in the Croatian gettext row,
        // while naprimjer in one word points to Bosnian. The latter has to win.
        row("bs gsettings-desktop-schemas, naprimjer against naredbe",
            "Spriječi korisnikov pristup terminalu ili navođenje izvršne naredbe. Naprimjer, "
            "ovo bi onemogućilo pristup dijalogu \"Run Application\" na panelu.",
            "", "bs");
        // The same kind of pairing as in the ekran row: zastarjelo is ijekavian and so not
        // Serbian, while korišćen has šć where Croatian writes št, as in korištenje in the first
        // row.
        row("bs gsettings-desktop-schemas, zastarjelo and korišćen",
            "Program terminala koji će biti korišćen prilikom pokretanja programa kojima je "
            "potreban terminal. . ZASTARJELO: Ovaj ključ je zastario i zanemaren. Osnovnim "
            "terminalom se rukuje u GUI-u.",
            "", "bs");
        row("it git, ricorsione",
            "run_command ha restituito un codice diverso da zero durante la ricorsione nei "
            "sottomoduli innestati di .",
            "", "it");
        // Danish has the prefix ind- where Norwegian has inn-, but individuelt starts with those
        // letters in both languages. A rule on the prefix has to leave this word out.
        row("nb gsettings-desktop-schemas, individuelt is not Danish ind-",
            "Sett til sann for å deaktivere alle eksterne programmer for miniatyrer, uavhengig "
            "av om de er individuelt aktive eller ikke.",
            "", "nb");
        // Words learned from other catalogues decide where the spelling rules did not.
        row("sk dpkg, no letter of Slovak's own",
            "Nasledovné balíky chýbajú v riadiacom súbore md5sums v databáze. Je potrebné ich "
            "znova nainštalovať:",
            "", "sk");
        row("nb libapt-pkg6.0, no word the rules know",
            "Dette må eksplisitt aksepteres før oppdateringer fra dette depoet kan tas i bruk. Se "
            "manualsiden for detaljer.",
            "", "nb");
        // Many of the words, such as obligatoriske, valgfrie and korte, are spelt alike in
        // Norwegian. That leaves tilvalg to tip the answer to Danish.
        row("da findutils, tilvalg",
            "Obligatoriske og valgfrie parametre til lange tilvalg er også obligatoriske eller "
            "valgfrie for de tilsvarende korte tilvalg.",
            "", "da");
        // Short words such as el, no, si and se exist in Catalan as well, and here they are
        // frequent. The longer Spanish words have to outweigh them.
        row("es coreutils, not Catalan",
            "El propietario no cambia si se omite. El grupo no cambia si se omite, pero cambia "
            "al grupo de login si se indica implícitamente con ':' después del PROPIETARIO "
            "simbólico. PROPIETARIO y GRUPO pueden ser numéricos o simbólicos.",
            "", "es");
        // The learned words are Latin: a few Latin terms do not decide Cyrillic text.
        row("sr Cyrillic bash, with Latin terms",
            "Извршава наредбе за сваког члана на списку. Петља `„for“ извршава низ "
            "наредбиза сваког члана на списку ставки. Ако „in WORDS ...;“ није присутно, "
            "тада се подразумева „in \"$@\"“.",
            "", "sr");
        // The earlier Bulgarian row has ъ in със and дърво. This one has none, so its letters do
        // not set it apart from other Cyrillic languages.
        row("bg git, no letter of its own",
            "КОНФЛИКТ (преименуване/преименуване): „ “ е преименуван на „ “ в клон „ “, а „ “ "
            "е преименуван на „ “ в „ “",
            "", "bg");
    }
    void closeLanguages() {
        QFETCH(QString, text);
        QFETCH(QString, preferred);
        QFETCH(QString, expected);
        static const LanguageIdentifier identifier;
        // The preferred language is passed even when it is empty, so rows with and without a
        // chosen voice go through the same call.
        QCOMPARE(identifier.identify(text, preferred), expected);
    }

    // With no usable tag at all the identifier is invalid, explains why in errorString() and lists
    // no languages. It can still be called: identify() then gives the empty answer that also means
    // unsure, so a caller who needs to tell the two apart has to ask isValid().
    void invalid() {
        const LanguageIdentifier identifier({QStringLiteral("tlh"), QStringLiteral("qya")});
        QVERIFY(!identifier.isValid());
        QVERIFY(!identifier.errorString().isEmpty());
        QVERIFY(identifier.languages().isEmpty());
        QCOMPARE(identifier.identify(QStringLiteral(
                     "The committee met again on Thursday and agreed to repair the roof.")),
                 QString());
    }
};

// These tests deal with strings alone, so a main without a graphical application is enough.
QTEST_GUILESS_MAIN(TestLanguageIdentifier)
#include "tst_language_identifier.moc"
