#!/usr/bin/env python3
"""Writes corpus.tsv, the paragraphs of language_bench: tag<TAB>paragraph, one a line.

Each language has a pool of 28 natural sentences written for this benchmark (no corpus was
downloaded): the same everyday content in each language (travel, weather, a garden, a bridge,
a letter, prices), said as a native speaker would, not word for word. A paragraph is a run of
consecutive sentences from a random start; for the short length buckets the run is cut at a
word boundary, as a heading or the first words of a line would be. Every language gets the
same number of paragraphs in each length bucket. The output is deterministic: run
`python3 make_corpus.py` again after changing the sentences.
"""
import os
import random

# Length buckets in characters (code points), lower bound inclusive, upper bound inclusive.
BUCKETS = [(20, 29), (30, 39), (40, 49), (50, 74), (75, 99),
           (100, 149), (150, 199), (200, 299), (300, 449), (450, 600)]
# More paragraphs where accuracy changes fastest, the short ones.
PER_BUCKET = {20: 8, 30: 8, 40: 8, 50: 8, 75: 8}
SEED = 20240607

SENTENCES = {
"en": """
The train to the coast leaves every hour from the second platform.
We should have taken the earlier bus, but nobody wanted to get up at six.
Could you tell me where the nearest pharmacy is?
My grandmother kept a small garden behind the house, full of beans, potatoes and roses.
It rained all afternoon, so we stayed inside and played cards by the window.
The museum is closed on Mondays.
After the meeting, the committee agreed to postpone the decision until the spring.
He has been working on the same novel for almost ten years.
Please remember to switch off the lights when you leave the office.
The bridge was built in the eighteenth century and still carries heavy traffic today.
I don't think she heard what you said.
Most of the children in the village learned to swim in the river.
The soup needs a little more salt and a handful of fresh parsley.
Although the road was narrow and winding, the view from the top was worth every minute.
Thank you for your letter, which arrived this morning.
The library will stay open until nine o'clock during the exam period.
Nobody knows exactly why the old mill was abandoned.
She bought a second-hand bicycle and now rides to work every day, even in winter.
The doctor told him to rest for a week and drink plenty of water.
Our neighbours are moving to another city next month.
If the weather is fine tomorrow, we will walk along the cliffs to the lighthouse.
The report shows that prices have risen faster than wages over the last three years.
Where did you put the keys?
The orchestra played so quietly that you could hear the rain on the roof.
Every evening the fishermen bring their boats back into the harbour.
I would rather read a good book than watch television.
The new school opens in September, with room for four hundred pupils.
They argued about money for hours and still could not agree.
""",
"de": """
Der Zug in die Stadt fährt jeden Morgen um halb acht vom Hauptbahnhof ab.
Wir hätten früher losfahren sollen, aber niemand wollte so zeitig aufstehen.
Können Sie mir sagen, wo die nächste Apotheke ist?
Meine Großmutter hatte hinter dem Haus einen kleinen Garten mit Bohnen, Kartoffeln und Rosen.
Es hat den ganzen Nachmittag geregnet, deshalb sind wir drinnen geblieben und haben Karten gespielt.
Das Museum ist montags geschlossen.
Nach der Sitzung beschloss der Ausschuss, die Entscheidung auf das Frühjahr zu verschieben.
Er arbeitet seit fast zehn Jahren an demselben Roman.
Bitte denken Sie daran, das Licht auszuschalten, wenn Sie das Büro verlassen.
Die Brücke wurde im achtzehnten Jahrhundert gebaut und trägt noch heute den schweren Verkehr.
Ich glaube nicht, dass sie gehört hat, was du gesagt hast.
Die meisten Kinder im Dorf haben im Fluss schwimmen gelernt.
Die Suppe braucht noch etwas Salz und eine Handvoll frische Petersilie.
Obwohl die Straße schmal und kurvig war, hat sich die Aussicht vom Gipfel gelohnt.
Vielen Dank für Ihren Brief, der heute Morgen angekommen ist.
Während der Prüfungszeit bleibt die Bibliothek bis neun Uhr abends geöffnet.
Niemand weiß genau, warum die alte Mühle aufgegeben wurde.
Sie hat sich ein gebrauchtes Fahrrad gekauft und fährt jetzt jeden Tag damit zur Arbeit, sogar im Winter.
Der Arzt sagte ihm, er solle sich eine Woche lang ausruhen und viel Wasser trinken.
Unsere Nachbarn ziehen nächsten Monat in eine andere Stadt.
Wenn das Wetter morgen schön ist, wandern wir an den Klippen entlang bis zum Leuchtturm.
Der Bericht zeigt, dass die Preise in den letzten drei Jahren schneller gestiegen sind als die Löhne.
Wo hast du die Schlüssel hingelegt?
Das Orchester spielte so leise, dass man den Regen auf dem Dach hören konnte.
Jeden Abend bringen die Fischer ihre Boote zurück in den Hafen.
Ich lese lieber ein gutes Buch, als fernzusehen.
Die neue Schule wird im September eröffnet und bietet Platz für vierhundert Schüler.
Sie haben stundenlang über Geld gestritten und konnten sich trotzdem nicht einigen.
""",
"fr": """
Le train pour la côte part toutes les heures du deuxième quai.
Nous aurions dû prendre le bus précédent, mais personne ne voulait se lever à six heures.
Pourriez-vous me dire où se trouve la pharmacie la plus proche ?
Ma grand-mère avait un petit jardin derrière la maison, plein de haricots, de pommes de terre et de roses.
Il a plu tout l'après-midi, alors nous sommes restés à l'intérieur et nous avons joué aux cartes près de la fenêtre.
Le musée est fermé le lundi.
Après la réunion, le comité a décidé de reporter sa décision au printemps.
Il travaille sur le même roman depuis presque dix ans.
N'oubliez pas d'éteindre la lumière en quittant le bureau.
Le pont a été construit au dix-huitième siècle et supporte encore aujourd'hui une circulation importante.
Je ne crois pas qu'elle ait entendu ce que tu as dit.
La plupart des enfants du village ont appris à nager dans la rivière.
La soupe a besoin d'un peu plus de sel et d'une poignée de persil frais.
Bien que la route soit étroite et sinueuse, la vue depuis le sommet valait vraiment le détour.
Merci pour votre lettre, qui est arrivée ce matin.
Pendant la période des examens, la bibliothèque reste ouverte jusqu'à vingt et une heures.
Personne ne sait exactement pourquoi le vieux moulin a été abandonné.
Elle s'est acheté un vélo d'occasion et elle va maintenant au travail à vélo tous les jours, même en hiver.
Le médecin lui a conseillé de se reposer pendant une semaine et de boire beaucoup d'eau.
Nos voisins déménagent dans une autre ville le mois prochain.
S'il fait beau demain, nous marcherons le long des falaises jusqu'au phare.
Le rapport montre que les prix ont augmenté plus vite que les salaires au cours des trois dernières années.
Où as-tu mis les clés ?
L'orchestre jouait si doucement qu'on entendait la pluie sur le toit.
Chaque soir, les pêcheurs ramènent leurs bateaux au port.
Je préfère lire un bon livre plutôt que regarder la télévision.
La nouvelle école ouvrira en septembre et pourra accueillir quatre cents élèves.
Ils se sont disputés pendant des heures à propos de l'argent sans parvenir à s'entendre.
""",
"es": """
El tren a la costa sale cada hora desde el segundo andén.
Deberíamos haber tomado el autobús anterior, pero nadie quería levantarse a las seis.
¿Podría decirme dónde está la farmacia más cercana?
Mi abuela tenía un pequeño huerto detrás de la casa, lleno de judías, patatas y rosas.
Llovió toda la tarde, así que nos quedamos en casa jugando a las cartas junto a la ventana.
El museo cierra los lunes.
Después de la reunión, el comité acordó aplazar la decisión hasta la primavera.
Lleva casi diez años trabajando en la misma novela.
Por favor, acuérdese de apagar las luces cuando salga de la oficina.
El puente se construyó en el siglo dieciocho y todavía hoy soporta un tráfico intenso.
No creo que ella haya oído lo que dijiste.
La mayoría de los niños del pueblo aprendieron a nadar en el río.
A la sopa le falta un poco de sal y un puñado de perejil fresco.
Aunque la carretera era estrecha y llena de curvas, la vista desde la cumbre merecía la pena.
Gracias por su carta, que llegó esta mañana.
Durante la época de exámenes, la biblioteca permanece abierta hasta las nueve de la noche.
Nadie sabe exactamente por qué se abandonó el viejo molino.
Se compró una bicicleta de segunda mano y ahora va al trabajo en ella todos los días, incluso en invierno.
El médico le dijo que descansara una semana y que bebiera mucha agua.
Nuestros vecinos se mudan a otra ciudad el mes que viene.
Si mañana hace buen tiempo, caminaremos por los acantilados hasta el faro.
El informe muestra que los precios han subido más deprisa que los salarios en los últimos tres años.
¿Dónde has puesto las llaves?
La orquesta tocaba tan bajito que se oía la lluvia sobre el tejado.
Cada tarde los pescadores vuelven al puerto con sus barcas.
Prefiero leer un buen libro que ver la televisión.
La nueva escuela abrirá en septiembre y tendrá plazas para cuatrocientos alumnos.
Discutieron sobre dinero durante horas y aun así no consiguieron ponerse de acuerdo.
""",
"it": """
Il treno per la costa parte ogni ora dal secondo binario.
Avremmo dovuto prendere l'autobus prima, ma nessuno voleva alzarsi alle sei.
Mi saprebbe dire dov'è la farmacia più vicina?
Mia nonna aveva un piccolo orto dietro casa, pieno di fagioli, patate e rose.
Ha piovuto tutto il pomeriggio, così siamo rimasti in casa a giocare a carte vicino alla finestra.
Il museo è chiuso il lunedì.
Dopo la riunione, il comitato ha deciso di rimandare la decisione alla primavera.
Lavora allo stesso romanzo da quasi dieci anni.
Per favore, si ricordi di spegnere le luci quando esce dall'ufficio.
Il ponte fu costruito nel Settecento e ancora oggi sostiene un traffico molto intenso.
Non credo che lei abbia sentito quello che hai detto.
Quasi tutti i bambini del paese hanno imparato a nuotare nel fiume.
Alla minestra manca un po' di sale e una manciata di prezzemolo fresco.
Anche se la strada era stretta e piena di curve, la vista dalla cima valeva ogni minuto.
Grazie per la sua lettera, che è arrivata stamattina.
Durante la sessione d'esami la biblioteca resta aperta fino alle nove di sera.
Nessuno sa esattamente perché il vecchio mulino sia stato abbandonato.
Si è comprata una bicicletta usata e adesso va al lavoro in bici tutti i giorni, anche d'inverno.
Il medico gli ha detto di riposare per una settimana e di bere molta acqua.
I nostri vicini si trasferiscono in un'altra città il mese prossimo.
Se domani fa bel tempo, cammineremo lungo le scogliere fino al faro.
Il rapporto mostra che negli ultimi tre anni i prezzi sono cresciuti più in fretta degli stipendi.
Dove hai messo le chiavi?
L'orchestra suonava così piano che si sentiva la pioggia sul tetto.
Ogni sera i pescatori riportano le loro barche nel porto.
Preferisco leggere un buon libro piuttosto che guardare la televisione.
La nuova scuola aprirà a settembre e potrà accogliere quattrocento alunni.
Hanno litigato per ore sui soldi e non sono comunque riusciti a mettersi d'accordo.
""",
"pt": """
O comboio para a costa parte de hora a hora da segunda plataforma.
Devíamos ter apanhado o autocarro anterior, mas ninguém queria levantar-se às seis.
Podia dizer-me onde fica a farmácia mais próxima?
A minha avó tinha uma pequena horta atrás de casa, cheia de feijão, batatas e rosas.
Choveu a tarde inteira, por isso ficámos em casa a jogar às cartas junto à janela.
O museu está fechado às segundas-feiras.
Depois da reunião, a comissão decidiu adiar a decisão para a primavera.
Ele está a trabalhar no mesmo romance há quase dez anos.
Por favor, não se esqueça de apagar as luzes quando sair do escritório.
A ponte foi construída no século dezoito e ainda hoje suporta um trânsito intenso.
Não acho que ela tenha ouvido o que disseste.
A maior parte das crianças da aldeia aprendeu a nadar no rio.
A sopa precisa de um pouco mais de sal e de um punhado de salsa fresca.
Embora a estrada fosse estreita e cheia de curvas, a vista lá de cima valeu cada minuto.
Obrigado pela sua carta, que chegou esta manhã.
Durante a época de exames, a biblioteca fica aberta até às nove da noite.
Ninguém sabe ao certo por que razão o velho moinho foi abandonado.
Ela comprou uma bicicleta em segunda mão e agora vai para o trabalho de bicicleta todos os dias, mesmo no inverno.
O médico disse-lhe para descansar durante uma semana e beber muita água.
Os nossos vizinhos vão mudar-se para outra cidade no próximo mês.
Se amanhã estiver bom tempo, vamos caminhar ao longo das falésias até ao farol.
O relatório mostra que os preços subiram mais depressa do que os salários nos últimos três anos.
Onde é que puseste as chaves?
A orquestra tocava tão baixinho que se ouvia a chuva no telhado.
Todas as tardes os pescadores trazem os seus barcos de volta ao porto.
Prefiro ler um bom livro a ver televisão.
A nova escola abre em setembro e terá lugar para quatrocentos alunos.
Discutiram sobre dinheiro durante horas e mesmo assim não chegaram a acordo.
""",
"nl": """
De trein naar de kust vertrekt elk uur van het tweede perron.
We hadden de eerdere bus moeten nemen, maar niemand wilde om zes uur opstaan.
Kunt u mij vertellen waar de dichtstbijzijnde apotheek is?
Mijn grootmoeder had achter het huis een kleine moestuin vol bonen, aardappelen en rozen.
Het heeft de hele middag geregend, dus we zijn binnen gebleven en hebben bij het raam kaart gespeeld.
Het museum is op maandag gesloten.
Na de vergadering besloot de commissie het besluit uit te stellen tot het voorjaar.
Hij werkt al bijna tien jaar aan dezelfde roman.
Vergeet alstublieft niet het licht uit te doen als u het kantoor verlaat.
De brug werd in de achttiende eeuw gebouwd en draagt vandaag nog steeds druk verkeer.
Ik denk niet dat ze gehoord heeft wat je zei.
De meeste kinderen in het dorp hebben in de rivier leren zwemmen.
De soep heeft nog wat zout nodig en een handvol verse peterselie.
Hoewel de weg smal en bochtig was, was het uitzicht vanaf de top elke minuut waard.
Hartelijk dank voor uw brief, die vanochtend is aangekomen.
Tijdens de tentamenperiode blijft de bibliotheek tot negen uur 's avonds open.
Niemand weet precies waarom de oude molen werd verlaten.
Ze heeft een tweedehands fiets gekocht en fietst nu elke dag naar haar werk, zelfs in de winter.
De dokter zei dat hij een week moest rusten en veel water moest drinken.
Onze buren verhuizen volgende maand naar een andere stad.
Als het morgen mooi weer is, lopen we langs de kliffen naar de vuurtoren.
Uit het rapport blijkt dat de prijzen de afgelopen drie jaar sneller zijn gestegen dan de lonen.
Waar heb je de sleutels gelegd?
Het orkest speelde zo zacht dat je de regen op het dak kon horen.
Elke avond brengen de vissers hun boten terug naar de haven.
Ik lees liever een goed boek dan dat ik televisie kijk.
De nieuwe school gaat in september open en biedt plaats aan vierhonderd leerlingen.
Ze hebben urenlang over geld geruzied en konden het toch niet eens worden.
""",
"ru": """
Поезд к морю отправляется каждый час со второй платформы.
Нам надо было сесть на более ранний автобус, но никто не хотел вставать в шесть утра.
Не подскажете, где ближайшая аптека?
У моей бабушки за домом был маленький огород, где росли фасоль, картошка и розы.
Весь день шёл дождь, поэтому мы остались дома и играли в карты у окна.
По понедельникам музей закрыт.
После заседания комиссия решила отложить решение до весны.
Он пишет один и тот же роман уже почти десять лет.
Пожалуйста, не забудьте выключить свет, когда будете уходить из офиса.
Мост был построен в восемнадцатом веке и до сих пор выдерживает интенсивное движение.
Не думаю, что она услышала, что ты сказал.
Почти все дети в деревне научились плавать в реке.
В суп нужно добавить немного соли и горсть свежей петрушки.
Хотя дорога была узкой и извилистой, вид с вершины стоил каждой минуты.
Спасибо за ваше письмо, которое пришло сегодня утром.
Во время сессии библиотека работает до девяти часов вечера.
Никто точно не знает, почему старую мельницу забросили.
Она купила подержанный велосипед и теперь каждый день ездит на нём на работу, даже зимой.
Врач велел ему неделю отдыхать и пить побольше воды.
Наши соседи в следующем месяце переезжают в другой город.
Если завтра будет хорошая погода, мы пройдём вдоль скал до самого маяка.
Из доклада следует, что за последние три года цены росли быстрее, чем зарплаты.
Куда ты положил ключи?
Оркестр играл так тихо, что было слышно, как дождь стучит по крыше.
Каждый вечер рыбаки приводят свои лодки обратно в гавань.
Я лучше почитаю хорошую книгу, чем буду смотреть телевизор.
Новая школа откроется в сентябре и рассчитана на четыреста учеников.
Они несколько часов спорили о деньгах, но так и не смогли договориться.
""",
"pl": """
Pociąg nad morze odjeżdża co godzinę z drugiego peronu.
Powinniśmy byli pojechać wcześniejszym autobusem, ale nikt nie chciał wstawać o szóstej.
Czy mógłby mi pan powiedzieć, gdzie jest najbliższa apteka?
Moja babcia miała za domem mały ogródek pełen fasoli, ziemniaków i róż.
Przez całe popołudnie padał deszcz, więc zostaliśmy w domu i graliśmy w karty przy oknie.
Muzeum jest nieczynne w poniedziałki.
Po zebraniu komisja postanowiła odłożyć decyzję do wiosny.
Od prawie dziesięciu lat pisze tę samą powieść.
Proszę pamiętać o wyłączeniu światła przy wychodzeniu z biura.
Most zbudowano w osiemnastym wieku i do dziś przejeżdża po nim mnóstwo samochodów.
Nie sądzę, żeby usłyszała, co powiedziałeś.
Większość dzieci ze wsi nauczyła się pływać w rzece.
Zupie brakuje trochę soli i garści świeżej pietruszki.
Chociaż droga była wąska i kręta, widok ze szczytu był wart każdej minuty.
Dziękuję za pański list, który przyszedł dziś rano.
W czasie sesji egzaminacyjnej biblioteka jest otwarta do dziewiątej wieczorem.
Nikt dokładnie nie wie, dlaczego stary młyn został opuszczony.
Kupiła używany rower i teraz codziennie jeździ nim do pracy, nawet zimą.
Lekarz kazał mu odpoczywać przez tydzień i pić dużo wody.
Nasi sąsiedzi w przyszłym miesiącu przeprowadzają się do innego miasta.
Jeśli jutro będzie ładna pogoda, pójdziemy wzdłuż klifów aż do latarni morskiej.
Z raportu wynika, że w ciągu ostatnich trzech lat ceny rosły szybciej niż płace.
Gdzie położyłeś klucze?
Orkiestra grała tak cicho, że słychać było deszcz bębniący o dach.
Każdego wieczoru rybacy sprowadzają swoje łodzie z powrotem do portu.
Wolę przeczytać dobrą książkę niż oglądać telewizję.
Nowa szkoła zostanie otwarta we wrześniu i pomieści czterystu uczniów.
Kłócili się o pieniądze przez kilka godzin i mimo to nie doszli do porozumienia.
""",
"sv": """
Tåget till kusten går varje timme från spår två.
Vi borde ha tagit den tidigare bussen, men ingen ville gå upp klockan sex.
Kan du säga var närmaste apotek ligger?
Min mormor hade en liten trädgård bakom huset, full av bönor, potatis och rosor.
Det regnade hela eftermiddagen, så vi stannade inne och spelade kort vid fönstret.
Museet är stängt på måndagar.
Efter mötet bestämde kommittén att skjuta upp beslutet till våren.
Han har arbetat på samma roman i nästan tio år.
Kom ihåg att släcka lyset när du går från kontoret.
Bron byggdes på artonhundratalet och bär fortfarande tung trafik i dag.
Jag tror inte att hon hörde vad du sa.
De flesta barnen i byn lärde sig simma i älven.
Soppan behöver lite mer salt och en näve färsk persilja.
Även om vägen var smal och slingrig var utsikten från toppen värd varje minut.
Tack för ditt brev, som kom i morse.
Under tentaperioden har biblioteket öppet till klockan nio på kvällen.
Ingen vet riktigt varför den gamla kvarnen övergavs.
Hon köpte en begagnad cykel och cyklar nu till jobbet varje dag, även på vintern.
Läkaren sa åt honom att vila en vecka och dricka mycket vatten.
Våra grannar flyttar till en annan stad nästa månad.
Om det är fint väder i morgon går vi längs klipporna bort till fyren.
Rapporten visar att priserna har stigit snabbare än lönerna under de senaste tre åren.
Var lade du nycklarna?
Orkestern spelade så tyst att man kunde höra regnet mot taket.
Varje kväll tar fiskarna sina båtar tillbaka in i hamnen.
Jag läser hellre en bra bok än tittar på tv.
Den nya skolan öppnar i september och har plats för fyrahundra elever.
De grälade om pengar i flera timmar och kunde ändå inte komma överens.
""",
"cs": """
Vlak k moři odjíždí každou hodinu z druhého nástupiště.
Měli jsme jet dřívějším autobusem, ale nikomu se nechtělo vstávat v šest.
Mohl byste mi říct, kde je nejbližší lékárna?
Moje babička měla za domem malou zahrádku plnou fazolí, brambor a růží.
Celé odpoledne pršelo, takže jsme zůstali doma a hráli u okna karty.
Muzeum je v pondělí zavřené.
Po schůzi se výbor rozhodl odložit rozhodnutí až na jaro.
Na stejném románu pracuje už skoro deset let.
Nezapomeňte prosím zhasnout světlo, až budete odcházet z kanceláře.
Most byl postaven v osmnáctém století a dodnes po něm jezdí spousta aut.
Nemyslím si, že slyšela, co jsi říkal.
Většina dětí z vesnice se naučila plavat v řece.
Polévka potřebuje ještě trochu soli a hrst čerstvé petrželky.
I když byla silnice úzká a klikatá, výhled z vrcholu stál za každou minutu.
Děkuji za váš dopis, který přišel dnes ráno.
Během zkouškového období má knihovna otevřeno až do devíti večer.
Nikdo přesně neví, proč byl starý mlýn opuštěn.
Koupila si ojeté kolo a teď na něm každý den jezdí do práce, dokonce i v zimě.
Lékař mu řekl, aby týden odpočíval a pil hodně vody.
Naši sousedé se příští měsíc stěhují do jiného města.
Jestli bude zítra hezky, půjdeme podél útesů až k majáku.
Ze zprávy vyplývá, že za poslední tři roky rostly ceny rychleji než mzdy.
Kam jsi dal klíče?
Orchestr hrál tak potichu, že bylo slyšet déšť na střeše.
Každý večer přivádějí rybáři své lodě zpátky do přístavu.
Radši si přečtu dobrou knihu, než abych se díval na televizi.
Nová škola se otevře v září a bude mít místo pro čtyři sta žáků.
Několik hodin se hádali o peníze, a stejně se nedohodli.
""",
"tr": """
Sahile giden tren her saat ikinci perondan kalkıyor.
Daha erken otobüse binmeliydik ama kimse saat altıda kalkmak istemedi.
En yakın eczanenin nerede olduğunu söyleyebilir misiniz?
Babaannemin evin arkasında fasulye, patates ve güllerle dolu küçük bir bahçesi vardı.
Bütün öğleden sonra yağmur yağdı, bu yüzden evde kalıp pencerenin yanında kâğıt oynadık.
Müze pazartesi günleri kapalıdır.
Toplantıdan sonra komite kararı bahara ertelemeye karar verdi.
Neredeyse on yıldır aynı roman üzerinde çalışıyor.
Lütfen ofisten çıkarken ışıkları kapatmayı unutmayın.
Köprü on sekizinci yüzyılda yapıldı ve bugün hâlâ yoğun trafiği taşıyor.
Söylediklerini duyduğunu sanmıyorum.
Köydeki çocukların çoğu nehirde yüzmeyi öğrendi.
Çorbaya biraz daha tuz ve bir avuç taze maydanoz lazım.
Yol dar ve virajlı olsa da tepeden görünen manzara her dakikaya değdi.
Bu sabah gelen mektubunuz için teşekkür ederim.
Sınav döneminde kütüphane akşam dokuza kadar açık kalıyor.
Eski değirmenin neden terk edildiğini kimse tam olarak bilmiyor.
İkinci el bir bisiklet aldı ve artık kışın bile her gün işe bisikletle gidiyor.
Doktor ona bir hafta dinlenmesini ve bol su içmesini söyledi.
Komşularımız gelecek ay başka bir şehre taşınıyor.
Yarın hava güzel olursa kayalıklar boyunca deniz fenerine kadar yürüyeceğiz.
Rapor, son üç yılda fiyatların maaşlardan daha hızlı arttığını gösteriyor.
Anahtarları nereye koydun?
Orkestra o kadar sessiz çalıyordu ki çatıya düşen yağmur duyulabiliyordu.
Balıkçılar her akşam teknelerini limana geri getiriyor.
Televizyon izlemektense iyi bir kitap okumayı tercih ederim.
Yeni okul eylülde açılacak ve dört yüz öğrenciye yer olacak.
Saatlerce para yüzünden tartıştılar ama yine de anlaşamadılar.
""",
"da": """
Toget til kysten kører hver time fra spor to.
Vi skulle have taget den tidligere bus, men ingen ville stå op klokken seks.
Kan du sige mig, hvor det nærmeste apotek ligger?
Min mormor havde en lille have bag huset, fuld af bønner, kartofler og roser.
Det regnede hele eftermiddagen, så vi blev indenfor og spillede kort ved vinduet.
Museet er lukket om mandagen.
Efter mødet besluttede udvalget at udskyde beslutningen til foråret.
Han har arbejdet på den samme roman i næsten ti år.
Husk venligst at slukke lyset, når du går fra kontoret.
Broen blev bygget i det attende århundrede og bærer stadig tung trafik i dag.
Jeg tror ikke, at hun hørte, hvad du sagde.
De fleste børn i landsbyen lærte at svømme i åen.
Suppen mangler lidt mere salt og en håndfuld frisk persille.
Selv om vejen var smal og snoet, var udsigten fra toppen hvert minut værd.
Tak for dit brev, som kom i morges.
I eksamensperioden har biblioteket åbent til klokken ni om aftenen.
Ingen ved præcis, hvorfor den gamle mølle blev forladt.
Hun købte en brugt cykel og cykler nu på arbejde hver dag, selv om vinteren.
Lægen sagde, at han skulle hvile sig i en uge og drikke masser af vand.
Vores naboer flytter til en anden by i næste måned.
Hvis vejret er godt i morgen, går vi langs klinterne ud til fyret.
Rapporten viser, at priserne er steget hurtigere end lønningerne i de sidste tre år.
Hvor har du lagt nøglerne?
Orkestret spillede så stille, at man kunne høre regnen på taget.
Hver aften sejler fiskerne deres både tilbage i havnen.
Jeg vil hellere læse en god bog end se fjernsyn.
Den nye skole åbner i september og får plads til fire hundrede elever.
De skændtes om penge i flere timer og kunne stadig ikke blive enige.
""",
"nb": """
Toget til kysten går hver time fra spor to.
Vi burde ha tatt den tidligere bussen, men ingen ville stå opp klokka seks.
Kan du si meg hvor det nærmeste apoteket ligger?
Bestemora mi hadde en liten hage bak huset, full av bønner, poteter og roser.
Det regnet hele ettermiddagen, så vi ble inne og spilte kort ved vinduet.
Museet er stengt på mandager.
Etter møtet bestemte komiteen seg for å utsette avgjørelsen til våren.
Han har jobbet med den samme romanen i nesten ti år.
Husk å slå av lyset når du går fra kontoret.
Brua ble bygd på sytten hundre tallet og bærer fortsatt tung trafikk i dag.
Jeg tror ikke hun hørte hva du sa.
De fleste barna i bygda lærte å svømme i elva.
Suppa trenger litt mer salt og en neve fersk persille.
Selv om veien var smal og svingete, var utsikten fra toppen verdt hvert minutt.
Takk for brevet ditt, som kom i morges.
I eksamensperioden holder biblioteket åpent til klokka ni om kvelden.
Ingen vet helt sikkert hvorfor den gamle mølla ble forlatt.
Hun kjøpte en brukt sykkel og sykler nå til jobben hver dag, også om vinteren.
Legen sa at han skulle hvile i en uke og drikke mye vann.
Naboene våre flytter til en annen by neste måned.
Hvis det er fint vær i morgen, går vi langs klippene bort til fyret.
Rapporten viser at prisene har steget raskere enn lønningene de siste tre årene.
Hvor la du nøklene?
Orkesteret spilte så stille at man kunne høre regnet på taket.
Hver kveld tar fiskerne båtene sine tilbake til havna.
Jeg leser heller en god bok enn å se på tv.
Den nye skolen åpner i september og får plass til fire hundre elever.
De kranglet om penger i flere timer og klarte likevel ikke å bli enige.
""",
"uk": """
Потяг до моря вирушає щогодини з другої платформи.
Нам треба було сісти на раніший автобус, але ніхто не хотів вставати о шостій.
Чи не підкажете, де найближча аптека?
У моєї бабусі за хатою був невеликий город, де росли квасоля, картопля й троянди.
Увесь день ішов дощ, тому ми лишилися вдома й грали в карти біля вікна.
По понеділках музей зачинений.
Після засідання комісія вирішила відкласти рішення до весни.
Він пише той самий роман уже майже десять років.
Будь ласка, не забудьте вимкнути світло, коли йтимете з офісу.
Міст збудували у вісімнадцятому столітті, і він досі витримує жвавий рух.
Не думаю, що вона почула, що ти сказав.
Майже всі діти в селі навчилися плавати в річці.
До супу треба додати трохи солі та жменю свіжої петрушки.
Хоча дорога була вузька й звивиста, краєвид із вершини був вартий кожної хвилини.
Дякую за ваш лист, який надійшов сьогодні вранці.
Під час сесії бібліотека працює до дев'ятої вечора.
Ніхто точно не знає, чому старий млин покинули.
Вона купила вживаний велосипед і тепер щодня їздить ним на роботу, навіть узимку.
Лікар сказав йому тиждень відпочивати й пити багато води.
Наші сусіди наступного місяця переїжджають до іншого міста.
Якщо завтра буде гарна погода, ми підемо вздовж скель аж до маяка.
Зі звіту випливає, що за останні три роки ціни зростали швидше, ніж зарплати.
Куди ти поклав ключі?
Оркестр грав так тихо, що було чути, як дощ стукає по даху.
Щовечора рибалки повертають свої човни до гавані.
Я краще почитаю добру книжку, ніж дивитимусь телевізор.
Нова школа відкриється у вересні й розрахована на чотириста учнів.
Вони кілька годин сперечалися про гроші, але так і не змогли домовитися.
""",
}


def paragraph(sentences, low, high, rng):
    """A run of consecutive sentences of low..high characters, cut at a word if need be."""
    for _ in range(1000):
        start = rng.randrange(len(sentences))
        text = sentences[start]
        index = start
        while len(text) < low:
            index = (index + 1) % len(sentences)
            text += " " + sentences[index]
        # Going on past the low mark: a random length within the bucket.
        target = rng.randint(low, high)
        while len(text) < target:
            index = (index + 1) % len(sentences)
            longer = text + " " + sentences[index]
            if len(longer) > high:
                break
            text = longer
        if len(text) > high:
            cut = text.rfind(" ", 0, high + 1)
            while cut >= low and text[cut - 1] in ",;:-":
                cut = text.rfind(" ", 0, cut)
            if cut < low:
                continue
            text = text[:cut]
        if low <= len(text) <= high:
            return text
    raise RuntimeError(f"no paragraph of {low}..{high} characters")


def main():
    rng = random.Random(SEED)
    lines = []
    for tag, block in SENTENCES.items():
        sentences = [line.strip() for line in block.strip().splitlines() if line.strip()]
        for low, high in BUCKETS:
            for _ in range(PER_BUCKET.get(low, 4)):
                lines.append(f"{tag}\t{paragraph(sentences, low, high, rng)}")
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus.tsv")
    with open(path, "w", encoding="utf-8") as out:
        out.write("\n".join(lines) + "\n")
    print(f"{len(lines)} paragraphs in {len(SENTENCES)} languages -> {path}")


if __name__ == "__main__":
    main()
