<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>AudioFileFormat</name>
    <message>
        <source>WAV audio (*.wav)</source>
        <translation>WAV-Audio (*.wav)</translation>
    </message>
    <message>
        <source>FLAC audio (*.flac)</source>
        <translation>FLAC-Audio (*.flac)</translation>
    </message>
    <message>
        <source>Ogg Vorbis audio (*.ogg *.oga)</source>
        <translation>Ogg-Vorbis-Audio (*.ogg *.oga)</translation>
    </message>
    <message>
        <source>Opus audio (*.opus)</source>
        <translation>Opus-Audio (*.opus)</translation>
    </message>
    <message>
        <source>MP3 audio (*.mp3)</source>
        <translation>MP3-Audio (*.mp3)</translation>
    </message>
    <message>
        <source>All supported audio (%1)</source>
        <translation>Alle unterstützten Audiodateien (%1)</translation>
    </message>
</context>
<context>
    <name>AudioFileWriter</name>
    <message>
        <source>Cannot create file &quot;%1&quot;. %2</source>
        <translation>Die Datei „%1“ kann nicht erstellt werden. %2</translation>
    </message>
</context>
<context>
    <name>ChapterFiles</name>
    <message>
        <source>Chapter %1</source>
        <translation>Kapitel %1</translation>
    </message>
</context>
<context>
    <name>Components</name>
    <message>
        <source>Class not registered: %1</source>
        <translation>Klasse nicht registriert: %1</translation>
    </message>
    <message>
        <source>The object could not be created</source>
        <translation>Das Objekt konnte nicht erstellt werden</translation>
    </message>
    <message>
        <source>Operation unavailable</source>
        <translation>Vorgang nicht verfügbar</translation>
    </message>
    <message>
        <source>Interface not supported</source>
        <translation>Schnittstelle nicht unterstützt</translation>
    </message>
</context>
<context>
    <name>DesktopReading</name>
    <message>
        <source>Nothing is selected to read.</source>
        <translation>Es ist nichts zum Vorlesen markiert.</translation>
    </message>
    <message>
        <source>The clipboard holds no text to read.</source>
        <translation>Die Zwischenablage enthält keinen Text zum Vorlesen.</translation>
    </message>
</context>
<context>
    <name>DocumentErrors</name>
    <message>
        <source>Cannot open file &quot;%1&quot;. The document is damaged: %2</source>
        <translation>Die Datei „%1“ kann nicht geöffnet werden. Das Dokument ist beschädigt: %2</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is protected against copying and cannot be read.</source>
        <translation>„%1“ ist gegen Kopieren geschützt und kann nicht gelesen werden.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; has no text to read (it is made of images).</source>
        <translation>„%1“ enthält keinen Text zum Vorlesen (es besteht aus Bildern).</translation>
    </message>
    <message>
        <source>&quot;%1&quot; unpacks to more than %2 MB, more than a document holds; it was not opened.</source>
        <translation>„%1“ wird entpackt größer als %2 MB, mehr als ein Dokument enthält; es wurde nicht geöffnet.</translation>
    </message>
</context>
<context>
    <name>Engine</name>
    <message>
        <source>The speech engine has stopped</source>
        <translation>Die Sprachsynthese wurde beendet</translation>
    </message>
    <message>
        <source>The speech engine ran out of memory</source>
        <translation>Für die Sprachsynthese reicht der Speicher nicht aus</translation>
    </message>
    <message>
        <source>The speech engine could not start: %1</source>
        <translation>Die Sprachsynthese konnte nicht starten: %1</translation>
    </message>
    <message>
        <source>The voice &quot;%1&quot; could not be loaded: %2</source>
        <translation>Die Stimme „%1“ konnte nicht geladen werden: %2</translation>
    </message>
    <message>
        <source>The speech engine failed: %1</source>
        <translation>Fehler in der Sprachsynthese: %1</translation>
    </message>
    <message>
        <source>The rate %1 is out of range: it must lie between -10 and 10</source>
        <translation>Das Tempo %1 ist ungültig: Erlaubt sind Werte von -10 bis 10</translation>
    </message>
    <message>
        <source>The volume %1 is out of range: it must lie between 0 and 100</source>
        <translation>Die Lautstärke %1 ist ungültig: Erlaubt sind Werte von 0 bis 100</translation>
    </message>
    <message>
        <source>The pitch %1 is out of range: it must lie between 0 and 100</source>
        <translation>Die Tonhöhe %1 ist ungültig: Erlaubt sind Werte von 0 bis 100</translation>
    </message>
    <message>
        <source>There is no voice &quot;%1&quot;</source>
        <translation>Es gibt keine Stimme „%1“</translation>
    </message>
    <message>
        <source>Cannot connect to the sound server: %1</source>
        <translation>Keine Verbindung zum Soundserver möglich: %1</translation>
    </message>
    <message>
        <source>Cannot open a sound stream: out of resources</source>
        <translation>Der Audiostream kann nicht geöffnet werden: Die Systemressourcen reichen nicht aus</translation>
    </message>
    <message>
        <source>The sound output failed: out of memory</source>
        <translation>Die Tonausgabe ist fehlgeschlagen: Der Speicher reicht nicht aus</translation>
    </message>
    <message>
        <source>Cannot open a sound stream: %1</source>
        <translation>Der Audiostream kann nicht geöffnet werden: %1</translation>
    </message>
    <message>
        <source>The sound server stopped playing: %1</source>
        <translation>Der Soundserver hat die Wiedergabe abgebrochen: %1</translation>
    </message>
    <message>
        <source>Cannot connect to the sound server: The sound server does not answer</source>
        <translation>Keine Verbindung zum Soundserver möglich: Der Soundserver antwortet nicht</translation>
    </message>
    <message>
        <source>The sound server stopped answering</source>
        <translation>Der Soundserver antwortet nicht mehr</translation>
    </message>
    <message>
        <source>The sound system could not be started</source>
        <translation>Das Audiosystem konnte nicht gestartet werden</translation>
    </message>
    <message>
        <source>Out of memory</source>
        <translation>Nicht genügend Arbeitsspeicher</translation>
    </message>
</context>
<context>
    <name>ErrorBoundary</name>
    <message>
        <source>An unexpected error occurred</source>
        <translation>Ein unerwarteter Fehler ist aufgetreten</translation>
    </message>
</context>
<context>
    <name>Event</name>
    <message>
        <source>There is not enough memory to make its speech.</source>
        <translation>Es ist nicht genug Speicher frei, um den Text zu sprechen.</translation>
    </message>
    <message>
        <source>An unexpected error occurred.</source>
        <translation>Ein unerwarteter Fehler ist aufgetreten.</translation>
    </message>
    <message>
        <source>Cannot create file &quot;%1&quot;. %2</source>
        <translation>Die Datei „%1“ kann nicht erstellt werden. %2</translation>
    </message>
</context>
<context>
    <name>ExportJob</name>
    <message>
        <source>The speech engine cannot save speech.</source>
        <translation>Die Sprachausgabe kann keine Audiodateien speichern.</translation>
    </message>
</context>
<context>
    <name>HistoryFile</name>
    <message>
        <source>The folder %1 cannot be made</source>
        <translation>Der Ordner %1 kann nicht angelegt werden</translation>
    </message>
</context>
<context>
    <name>HistoryFileQueue</name>
    <message>
        <source>The history in %1 could not be read: %2.</source>
        <translation>Der Verlauf in %1 konnte nicht gelesen werden: %2.</translation>
    </message>
    <message>
        <source>The history could not be saved in %1: %2.</source>
        <translation>Der Verlauf konnte nicht in %1 gespeichert werden: %2.</translation>
    </message>
    <message>
        <source>The history file %1 could not be removed: %2.</source>
        <translation>Die Verlaufsdatei %1 konnte nicht entfernt werden: %2.</translation>
    </message>
</context>
<context>
    <name>LanguageIdentifier</name>
    <message>
        <source>Cannot identify languages: there are no libexttextcat fingerprints in %1.</source>
        <translation>Sprachen können nicht erkannt werden: In %1 gibt es keine libexttextcat-Sprachprofile.</translation>
    </message>
    <message>
        <source>Cannot identify languages: the list of fingerprints cannot be written (%1).</source>
        <translation>Sprachen können nicht erkannt werden: Die Liste der Sprachprofile kann nicht geschrieben werden (%1).</translation>
    </message>
    <message>
        <source>Cannot identify languages: there is no fingerprint for %1.</source>
        <translation>Sprachen können nicht erkannt werden: Für %1 gibt es kein Sprachprofil.</translation>
    </message>
    <message>
        <source>Cannot identify languages: libexttextcat cannot load the fingerprints in %1.</source>
        <translation>Sprachen können nicht erkannt werden: libexttextcat kann die Sprachprofile in %1 nicht laden.</translation>
    </message>
</context>
<context>
    <name>MainBlock</name>
    <message>
        <source>Reads text aloud and speaks phrases.</source>
        <translation>Liest Text vor und spricht Sätze.</translation>
    </message>
    <message>
        <source>A text file to open.</source>
        <translation>Eine Textdatei, die geöffnet wird.</translation>
    </message>
    <message>
        <source>Reads aloud the text selected in any program, in the running window.</source>
        <translation>Liest den in einem beliebigen Programm markierten Text im laufenden Fenster vor.</translation>
    </message>
    <message>
        <source>Reads aloud the text in the clipboard, in the running window.</source>
        <translation>Liest den Text in der Zwischenablage im laufenden Fenster vor.</translation>
    </message>
    <message>
        <source>Cannot open &quot;%1&quot;. Only files on this computer can be opened</source>
        <translation>„%1“ kann nicht geöffnet werden. Nur Dateien auf diesem Computer können geöffnet werden</translation>
    </message>
</context>
<context>
    <name>OggComments</name>
    <message>
        <source>The audio just written could not be read back.</source>
        <translation>Die eben geschriebenen Audiodaten können nicht wieder gelesen werden.</translation>
    </message>
    <message>
        <source>The audio could not be written: %1</source>
        <translation>Die Audiodaten können nicht geschrieben werden: %1</translation>
    </message>
</context>
<context>
    <name>ParlevoApplication</name>
    <message>
        <source>Out of memory</source>
        <translation>Nicht genügend Arbeitsspeicher</translation>
    </message>
</context>
<context>
    <name>PdfReader</name>
    <message>
        <source>it is not a complete PDF.</source>
        <translation>Es ist kein vollständiges PDF.</translation>
    </message>
    <message>
        <source>its structure cannot be read.</source>
        <translation>Sein Aufbau lässt sich nicht lesen.</translation>
    </message>
    <message>
        <source>it has no pages.</source>
        <translation>Es hat keine Seiten.</translation>
    </message>
</context>
<context>
    <name>PhraseCategories</name>
    <message>
        <source>A category needs a name.</source>
        <translation>Eine Kategorie braucht einen Namen.</translation>
    </message>
    <message>
        <source>A category&apos;s name cannot hold &quot;/&quot;.</source>
        <translation>Der Name einer Kategorie darf kein „/“ enthalten.</translation>
    </message>
    <message>
        <source>A category&apos;s name cannot hold line breaks or control characters.</source>
        <translation>Der Name einer Kategorie darf keine Zeilenumbrüche oder Steuerzeichen enthalten.</translation>
    </message>
    <message>
        <source>A category&apos;s name cannot begin with &quot;.&quot;.</source>
        <translation>Der Name einer Kategorie darf nicht mit „.“ beginnen.</translation>
    </message>
    <message>
        <source>The name &quot;%1&quot; is too long for a file name.</source>
        <translation>Der Name „%1“ ist für einen Dateinamen zu lang.</translation>
    </message>
    <message>
        <source>There is already a category named &quot;%1&quot;.</source>
        <translation>Es gibt schon eine Kategorie namens „%1“.</translation>
    </message>
</context>
<context>
    <name>PredefinedPhrases</name>
    <message>
        <source>Do you want to go on a date with me?</source>
        <translation>Willst du mit mir ausgehen?</translation>
    </message>
    <message>
        <source>How do you like my voice?</source>
        <translation>Wie gefällt dir meine Stimme?</translation>
    </message>
    <message>
        <source>I am SAPI</source>
        <translation>Ich bin SAPI</translation>
    </message>
    <message>
        <source>Are you female?</source>
        <translation>Bist du eine Frau?</translation>
    </message>
    <message>
        <source>Nice to meet you</source>
        <translation>Schön, dich kennenzulernen</translation>
    </message>
    <message>
        <source>Thank you very much</source>
        <translation>Vielen Dank</translation>
    </message>
    <message>
        <source>Do you love me?</source>
        <translation>Liebst du mich?</translation>
    </message>
    <message>
        <source>Are you gay?</source>
        <translation>Bist du schwul?</translation>
    </message>
    <message>
        <source>Who are you?</source>
        <translation>Wer bist du?</translation>
    </message>
    <message>
        <source>Hello</source>
        <translation>Hallo</translation>
    </message>
    <message>
        <source>My name is SAPI</source>
        <translation>Ich heiße SAPI</translation>
    </message>
    <message>
        <source>What is your name?</source>
        <translation>Wie heißt du?</translation>
    </message>
    <message>
        <source>How was your day?</source>
        <translation>Wie war dein Tag?</translation>
    </message>
    <message>
        <source>Are you Male?</source>
        <translation>Bist du ein Mann?</translation>
    </message>
    <message>
        <source>Can you hear me?</source>
        <translation>Kannst du mich hören?</translation>
    </message>
    <message>
        <source>How is your boyfriend doing?</source>
        <translation>Wie geht es deinem Freund?</translation>
    </message>
    <message>
        <source>Please do not feel offended</source>
        <translation>Bitte nimm es mir nicht übel</translation>
    </message>
    <message>
        <source>Please wait a moment</source>
        <translation>Bitte warte einen Moment</translation>
    </message>
    <message>
        <source>This is a computer speaking</source>
        <translation>Hier spricht ein Computer</translation>
    </message>
    <message>
        <source>Good night</source>
        <translation>Gute Nacht</translation>
    </message>
    <message>
        <source>It is my birthday</source>
        <translation>Ich habe Geburtstag</translation>
    </message>
    <message>
        <source>Do you like watching movies?</source>
        <translation>Schaust du gern Filme?</translation>
    </message>
    <message>
        <source>You don&apos;t know me</source>
        <translation>Du kennst mich nicht</translation>
    </message>
    <message>
        <source>I am young</source>
        <translation>Ich bin jung</translation>
    </message>
    <message>
        <source>I got to have you</source>
        <translation>Ich muss dich einfach haben</translation>
    </message>
    <message>
        <source>I can&apos;t live without you</source>
        <translation>Ich kann nicht ohne dich leben</translation>
    </message>
    <message>
        <source>I love my family</source>
        <translation>Ich liebe meine Familie</translation>
    </message>
    <message>
        <source>Do you love your family?</source>
        <translation>Liebst du deine Familie?</translation>
    </message>
    <message>
        <source>I don&apos;t think you like me</source>
        <translation>Ich glaube, du magst mich nicht</translation>
    </message>
    <message>
        <source>You should like me</source>
        <translation>Du solltest mich mögen</translation>
    </message>
    <message>
        <source>Mwahahahahahahaha</source>
        <translation>Mwahahahahahahaha</translation>
    </message>
    <message>
        <source>hahahahaha</source>
        <translation>hahahahaha</translation>
    </message>
    <message>
        <source>hahahaha</source>
        <translation>hahahaha</translation>
    </message>
    <message>
        <source>Mwahahahahaha</source>
        <translation>Mwahahahahaha</translation>
    </message>
    <message>
        <source>hahahahahahaha</source>
        <translation>hahahahahahaha</translation>
    </message>
    <message>
        <source>I am wild</source>
        <translation>Ich bin wild</translation>
    </message>
    <message>
        <source>hahaha</source>
        <translation>hahaha</translation>
    </message>
    <message>
        <source>haha</source>
        <translation>haha</translation>
    </message>
    <message>
        <source>hahahahahaha</source>
        <translation>hahahahahaha</translation>
    </message>
    <message>
        <source>I love my friends</source>
        <translation>Ich liebe meine Freunde</translation>
    </message>
    <message>
        <source>Forget about the deadline!</source>
        <translation>Vergiss den Abgabetermin!</translation>
    </message>
    <message>
        <source>Are you sad?</source>
        <translation>Bist du traurig?</translation>
    </message>
    <message>
        <source>I am not gay</source>
        <translation>Ich bin nicht schwul</translation>
    </message>
    <message>
        <source>I want to hug you</source>
        <translation>Ich möchte dich umarmen</translation>
    </message>
    <message>
        <source>Do you know the alphabet?</source>
        <translation>Kennst du das Alphabet?</translation>
    </message>
    <message>
        <source>I think your husband dumped you</source>
        <translation>Ich glaube, dein Mann hat dich sitzen lassen</translation>
    </message>
    <message>
        <source>I live in New York</source>
        <translation>Ich wohne in New York</translation>
    </message>
    <message>
        <source>I live in London</source>
        <translation>Ich wohne in London</translation>
    </message>
    <message>
        <source>I live in Egipt</source>
        <translation>Ich wohne in Ägypten</translation>
    </message>
    <message>
        <source>I live in Mexico</source>
        <translation>Ich wohne in Mexiko</translation>
    </message>
    <message>
        <source>I live in Lesotho</source>
        <translation>Ich wohne in Lesotho</translation>
    </message>
    <message>
        <source>I live in South Africa</source>
        <translation>Ich wohne in Südafrika</translation>
    </message>
    <message>
        <source>I am gay</source>
        <translation>Ich bin schwul</translation>
    </message>
    <message>
        <source>It is not my birthday</source>
        <translation>Ich habe nicht Geburtstag</translation>
    </message>
    <message>
        <source>I don&apos;t know you</source>
        <translation>Ich kenne dich nicht</translation>
    </message>
    <message>
        <source>Happy Birthday</source>
        <translation>Alles Gute zum Geburtstag</translation>
    </message>
    <message>
        <source>Happy Christmas</source>
        <translation>Frohe Weihnachten</translation>
    </message>
    <message>
        <source>Good morning</source>
        <translation>Guten Morgen</translation>
    </message>
    <message>
        <source>I love watching movies</source>
        <translation>Ich schaue für mein Leben gern Filme</translation>
    </message>
    <message>
        <source>Good afternoon</source>
        <translation>Guten Tag</translation>
    </message>
    <message>
        <source>See you later</source>
        <translation>Bis später</translation>
    </message>
    <message>
        <source>I wish to speak a different language</source>
        <translation>Ich möchte eine andere Sprache sprechen</translation>
    </message>
    <message>
        <source>I do not have a soul</source>
        <translation>Ich habe keine Seele</translation>
    </message>
    <message>
        <source>I Can hear you?</source>
        <translation>Ich kann dich hören?</translation>
    </message>
    <message>
        <source>You should try it</source>
        <translation>Du solltest es ausprobieren</translation>
    </message>
</context>
<context>
    <name>PronunciationBook</name>
    <message>
        <source>The pronunciations could not be read from &quot;%1&quot;: %2</source>
        <translation>Die Aussprache konnte nicht aus „%1“ gelesen werden: %2</translation>
    </message>
    <message>
        <source>The pronunciations could not be saved as &quot;%1&quot;: %2</source>
        <translation>Die Aussprache konnte nicht als „%1“ gespeichert werden: %2</translation>
    </message>
</context>
<context>
    <name>PronunciationDialog</name>
    <message>
        <source>Pronunciations</source>
        <translation>Aussprache</translation>
    </message>
    <message>
        <source>How words, names and abbreviations are said. Say them as text, or as espeak-ng phonemes in [[…]].</source>
        <translation>Wie Wörter, Namen und Abkürzungen ausgesprochen werden: als Text oder als espeak-ng-Phoneme in [[…]].</translation>
    </message>
    <message>
        <source>Written</source>
        <translation>Geschrieben</translation>
    </message>
    <message>
        <source>Said</source>
        <translation>Gesprochen</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Sprache</translation>
    </message>
    <message>
        <source>Whole word</source>
        <translation>Ganzes Wort</translation>
    </message>
    <message>
        <source>Match case</source>
        <translation>Groß-/Kleinschreibung</translation>
    </message>
    <message>
        <source>Regular expression</source>
        <translation>Regulärer Ausdruck</translation>
    </message>
    <message>
        <source>&amp;Add</source>
        <translation>&amp;Hinzufügen</translation>
    </message>
    <message>
        <source>&amp;Remove</source>
        <translation>&amp;Entfernen</translation>
    </message>
    <message>
        <source>&amp;Say It</source>
        <translation>&amp;Sprechen</translation>
    </message>
    <message>
        <source>&amp;Import…</source>
        <translation>&amp;Importieren…</translation>
    </message>
    <message>
        <source>&amp;Export…</source>
        <translation>E&amp;xportieren…</translation>
    </message>
    <message>
        <source>Entry %1: %2</source>
        <translation>Eintrag %1: %2</translation>
    </message>
    <message>
        <source>Import Pronunciations</source>
        <translation>Aussprache importieren</translation>
    </message>
    <message>
        <source>Pronunciations (*.tsv);;All files (*)</source>
        <translation>Aussprache (*.tsv);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>&quot;%1&quot; could not be read: %2</source>
        <translation>„%1“ konnte nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>Export Pronunciations</source>
        <translation>Aussprache exportieren</translation>
    </message>
    <message>
        <source>The pronunciations could not be saved as &quot;%1&quot;: %2</source>
        <translation>Die Aussprache konnte nicht als „%1“ gespeichert werden: %2</translation>
    </message>
    <message>
        <source>all languages</source>
        <translation>alle Sprachen</translation>
    </message>
</context>
<context>
    <name>Pronunciations</name>
    <message>
        <source>a backslash must be followed by \, t, n or r</source>
        <translation>auf einen Rückstrich muss \, t, n oder r folgen</translation>
    </message>
    <message>
        <source>it has %1 fields separated by tabs, where 2 to 4 are expected</source>
        <translation>sie hat %1 durch Tabulatoren getrennte Felder, erwartet werden 2 bis 4</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is no flag (word, case or regex)</source>
        <translation>„%1“ ist keine Markierung (word, case oder regex)</translation>
    </message>
    <message>
        <source>what is written is empty</source>
        <translation>das Geschriebene ist leer</translation>
    </message>
    <message>
        <source>what is written is longer than 10,000 characters</source>
        <translation>das Geschriebene ist länger als 10.000 Zeichen</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is no language (&quot;all&quot;, or a tag such as &quot;en&quot; or &quot;de-at&quot;)</source>
        <translation>„%1“ ist keine Sprache („all“ oder ein Kürzel wie „en“ oder „de-at“)</translation>
    </message>
    <message>
        <source>phonemes must be written as [[…]] with no &quot;]]&quot; inside</source>
        <translation>Phoneme müssen als [[…]] geschrieben werden, ohne „]]“ darin</translation>
    </message>
    <message>
        <source>the regular expression is not valid: %1 (at character %2)</source>
        <translation>der reguläre Ausdruck ist ungültig: %1 (bei Zeichen %2)</translation>
    </message>
    <message>
        <source>the regular expression matches empty text</source>
        <translation>der reguläre Ausdruck passt auf leeren Text</translation>
    </message>
    <message>
        <source>it is not UTF-8 text</source>
        <translation>sie ist kein UTF-8-Text</translation>
    </message>
    <message>
        <source>Line %1 of &quot;%2&quot; could not be read: %3</source>
        <translation>Zeile %1 von „%2“ konnte nicht gelesen werden: %3</translation>
    </message>
</context>
<context>
    <name>RememberedSettings</name>
    <message>
        <source>&quot;%1&quot; is not a language tag.</source>
        <translation>„%1“ ist keine Sprachkennung.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a voice variant.</source>
        <translation>„%1“ ist keine Stimmvariante.</translation>
    </message>
    <message>
        <source>The pitch %1 is out of range: it must lie between 0 and 100.</source>
        <translation>Die Tonhöhe %1 ist ungültig: Erlaubt sind Werte von 0 bis 100.</translation>
    </message>
    <message>
        <source>The settings could not be saved in %1: the damaged file there could not be moved aside: %2</source>
        <translation>Die Einstellungen konnten nicht in %1 gespeichert werden: Die beschädigte Datei dort ließ sich nicht beiseitelegen: %2</translation>
    </message>
    <message>
        <source>the file cannot be written</source>
        <translation>die Datei ist nicht beschreibbar</translation>
    </message>
    <message>
        <source>The settings could not be saved in %1: %2.</source>
        <translation>Die Einstellungen konnten nicht in %1 gespeichert werden: %2.</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot name a category of phrases.</source>
        <translation>„%1“ kann keine Kategorie von Sätzen benennen.</translation>
    </message>
    <message>
        <source>%1 ms is not a scanning interval.</source>
        <translation>%1 ms ist kein Scan-Intervall.</translation>
    </message>
    <message>
        <source>%1 % is not a zoom.</source>
        <translation>%1 % ist keine Zoomstufe.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is no echo mode.</source>
        <translation>„%1“ ist keine Echo-Art.</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>Word prediction</source>
        <translation>Wortvorhersage</translation>
    </message>
    <message>
        <source>Learn from opened documents</source>
        <translation>Aus geöffneten Dokumenten lernen</translation>
    </message>
    <message>
        <source>Reset Pre&amp;diction…</source>
        <translation>Vorhersage &amp;zurücksetzen…</translation>
    </message>
    <message>
        <source>Forget every word learned for prediction in this language? The word list stays.</source>
        <translation>Alle für die Vorhersage in dieser Sprache gelernten Wörter vergessen? Die Wortliste bleibt.</translation>
    </message>
    <message>
        <source>Other (Text-To-Speech)</source>
        <translation>Weiteres (Vorlesen)</translation>
    </message>
    <message>
        <source>Cannot open file &quot;%1&quot;. Not enough memory</source>
        <translation>Die Datei „%1“ kann nicht geöffnet werden. Nicht genügend Arbeitsspeicher</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;Save Text</source>
        <translation>Text &amp;speichern</translation>
    </message>
    <message>
        <source>&amp;Open Text</source>
        <translation>Text ö&amp;ffnen</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>&amp;Ansicht</translation>
    </message>
    <message>
        <source>&amp;Minimize Application</source>
        <translation>Programm &amp;minimieren</translation>
    </message>
    <message>
        <source>&amp;Normal Application</source>
        <translation>Programm in &amp;normaler Größe</translation>
    </message>
    <message>
        <source>Ma&amp;ximize Application</source>
        <translation>Programm ma&amp;ximieren</translation>
    </message>
    <message>
        <source>&amp;Tools</source>
        <translation>E&amp;xtras</translation>
    </message>
    <message>
        <source>&amp;Open File Location</source>
        <translation>Dateispeicherort ö&amp;ffnen</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation>Ü&amp;ber</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <extracomment>A menu of its own, holding Exit Application.</extracomment>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>E&amp;xit Application</source>
        <translation>Programm &amp;beenden</translation>
    </message>
    <message>
        <source>Text-To-Speech</source>
        <translation>Vorlesen</translation>
    </message>
    <message>
        <source>Text to read</source>
        <translation>Vorzulesender Text</translation>
    </message>
    <message>
        <source>Clear</source>
        <extracomment>Empties the text and stops the speech.</extracomment>
        <translation>Leeren</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Speak</source>
        <translation>Sprechen</translation>
    </message>
    <message>
        <source>Custom Strings</source>
        <translation>Eigene Sätze</translation>
    </message>
    <message>
        <source>Type your string...</source>
        <translation>Satz eingeben …</translation>
    </message>
    <message>
        <source>New phrase</source>
        <translation>Neuer Satz</translation>
    </message>
    <message>
        <source>Add New String</source>
        <translation>Neuen Satz hinzufügen</translation>
    </message>
    <message>
        <source>Delete Old String</source>
        <translation>Vorhandenen Satz löschen</translation>
    </message>
    <message>
        <source>Custom phrases</source>
        <translation>Eigene Sätze</translation>
    </message>
    <message>
        <source>Predefined Strings</source>
        <translation>Vorgegebene Sätze</translation>
    </message>
    <message>
        <source>    Voice:</source>
        <extracomment>A group title: the leading spaces leave room for its icon; keep them.</extracomment>
        <translation>    Stimme:</translation>
    </message>
    <message>
        <source>Language:</source>
        <translation>Sprache:</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Sprache</translation>
    </message>
    <message>
        <source>Variant:</source>
        <translation>Variante:</translation>
    </message>
    <message>
        <source>Variant</source>
        <translation>Variante</translation>
    </message>
    <message>
        <source>Detect language of each paragraph</source>
        <translation>Sprache jedes Absatzes erkennen</translation>
    </message>
    <message>
        <source>    Attributes:</source>
        <extracomment>A group title: the leading spaces leave room for its icon; keep them.</extracomment>
        <translation>    Eigenschaften:</translation>
    </message>
    <message>
        <source>Volume:</source>
        <translation>Lautstärke:</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>Lautstärke</translation>
    </message>
    <message>
        <source>Rate:</source>
        <translation>Tempo:</translation>
    </message>
    <message>
        <source>Rate</source>
        <translation>Tempo</translation>
    </message>
    <message>
        <source>Pitch:</source>
        <translation>Tonhöhe:</translation>
    </message>
    <message>
        <source>Pitch</source>
        <translation>Tonhöhe</translation>
    </message>
    <message>
        <source>    Settings:</source>
        <extracomment>A group title: the leading spaces leave room for its icon; keep them.</extracomment>
        <translation>    Einstellungen:</translation>
    </message>
    <message>
        <source>Clear Memo when &quot;Speak&quot;</source>
        <extracomment>Memo: the text area. &quot;Speak&quot; is the caption of the Speak button.</extracomment>
        <translation>Text bei „Sprechen“ leeren</translation>
    </message>
    <message>
        <source>Preview voice on selection</source>
        <extracomment>A sample of a voice is heard when the Language or Variant list rests on it.</extracomment>
        <translation>Stimme bei Auswahl anhören</translation>
    </message>
    <message>
        <source>    Recording:</source>
        <extracomment>A group title: the leading spaces leave room for its icon; keep them.</extracomment>
        <translation>    Aufnahme:</translation>
    </message>
    <message>
        <source>Invalid class typecast</source>
        <translation>Ungültige Typumwandlung</translation>
    </message>
    <message>
        <source>String successfully deleted</source>
        <translation>Satz erfolgreich gelöscht</translation>
    </message>
    <message>
        <source>String does not exist</source>
        <translation>Satz nicht vorhanden</translation>
    </message>
    <message>
        <source>Pron&amp;unciations…</source>
        <translation>Aus&amp;sprache…</translation>
    </message>
    <message>
        <source>Speak from &amp;Cursor</source>
        <translation>Ab &amp;Cursor sprechen</translation>
    </message>
    <message>
        <source>Speak &amp;Selection</source>
        <translation>&amp;Auswahl sprechen</translation>
    </message>
    <message>
        <source>&amp;Previous Sentence</source>
        <translation>&amp;Vorheriger Satz</translation>
    </message>
    <message>
        <source>&amp;Next Sentence</source>
        <translation>&amp;Nächster Satz</translation>
    </message>
    <message>
        <source>Save Speech &amp;As…</source>
        <extracomment>The File menu&apos;s item; the Recording group&apos;s button says the same without the mnemonic.</extracomment>
        <translation>Als &amp;Audiodatei speichern …</translation>
    </message>
    <message>
        <source>Save Speech As…</source>
        <translation>Als Audiodatei speichern …</translation>
    </message>
    <message>
        <source>Save Speech As</source>
        <translation>Als Audiodatei speichern</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Cancel saving speech</source>
        <translation>Speichern der Audiodatei abbrechen</translation>
    </message>
    <message>
        <source>Text saved as speech</source>
        <translation>Als Audiodatei gespeicherter Text</translation>
    </message>
    <message>
        <source>Length of speech saved</source>
        <translation>Länge der gespeicherten Audiodatei</translation>
    </message>
    <message>
        <source>There is no text to save as speech.</source>
        <translation>Es gibt keinen Text, der als Audiodatei gespeichert werden kann.</translation>
    </message>
    <message>
        <source>Your settings cannot be saved: %1</source>
        <translation>Ihre Einstellungen können nicht gespeichert werden: %1</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; does not look like a text file. Open it anyway?</source>
        <translation>Die Datei „%1“ sieht nicht wie eine Textdatei aus. Trotzdem öffnen?</translation>
    </message>
    <message>
        <source>Open Folder</source>
        <translation>Ordner öffnen</translation>
    </message>
    <message>
        <source>Open the folder of the saved file</source>
        <translation>Ordner der gespeicherten Datei öffnen</translation>
    </message>
    <message>
        <source>Cannot open the folder &quot;%1&quot;.</source>
        <translation>Der Ordner „%1“ kann nicht geöffnet werden.</translation>
    </message>
    <message numerus="yes">
        <source>This document has %n chapters. Save its speech as one file, or as one file per chapter, each named after its chapter?</source>
        <translation>
            <numerusform>Dieses Dokument hat %n Kapitel. Als eine Audiodatei speichern oder als eine Datei je Kapitel, jeweils nach dem Kapitel benannt?</numerusform>
            <numerusform>Dieses Dokument hat %n Kapitel. Als eine Audiodatei speichern oder als eine Datei je Kapitel, jeweils nach dem Kapitel benannt?</numerusform>
        </translation>
    </message>
    <message>
        <source>One File</source>
        <translation>Eine Datei</translation>
    </message>
    <message>
        <source>One File per Chapter</source>
        <translation>Eine Datei je Kapitel</translation>
    </message>
    <message numerus="yes">
        <source>Save %n Chapters As</source>
        <translation>
            <numerusform>%n Kapitel speichern unter</numerusform>
            <numerusform>%n Kapitel speichern unter</numerusform>
        </translation>
    </message>
    <message>
        <source>Album:</source>
        <translation>Album:</translation>
    </message>
    <message>
        <source>Speech</source>
        <translation>Sprachausgabe</translation>
    </message>
    <message>
        <source>Files of these chapters already exist in &quot;%1&quot;: %2 of %3. Replace them?</source>
        <translation>Dateien dieser Kapitel gibt es in „%1“ schon: %2 von %3. Ersetzen?</translation>
    </message>
    <message>
        <source>Chapter %1 of %2, length: %3</source>
        <translation>Kapitel %1 von %2, Länge: %3</translation>
    </message>
    <message>
        <source>Saved chapters in &quot;%1&quot;: %2 files (%3)</source>
        <translation>Kapitel in „%1“ gespeichert: %2 Dateien (%3)</translation>
    </message>
    <message>
        <source>Stopped: %1 of %2 files saved whole in &quot;%3&quot;</source>
        <translation>Abgebrochen: %1 von %2 Dateien vollständig in „%3“ gespeichert</translation>
    </message>
    <message>
        <source>Length: %1</source>
        <translation>Länge: %1</translation>
    </message>
    <message>
        <source>Saved &quot;%1&quot; (%2)</source>
        <translation>„%1“ gespeichert (%2)</translation>
    </message>
    <message>
        <source>Co&amp;ntents</source>
        <extracomment>Above the list of a document&apos;s chapters, beside the text.</extracomment>
        <translation>&amp;Inhalt</translation>
    </message>
    <message>
        <source>Contents</source>
        <translation>Inhalt</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is protected by a password. Enter the password to open it:</source>
        <translation>„%1“ ist durch ein Kennwort geschützt. Geben Sie das Kennwort ein, um die Datei zu öffnen:</translation>
    </message>
    <message>
        <source>The password for &quot;%1&quot; is wrong. Enter it again:</source>
        <translation>Das Kennwort für „%1“ ist falsch. Geben Sie es noch einmal ein:</translation>
    </message>
    <message>
        <source>It is the document the text was read from; the text is saved as plain text, into a file of its own.</source>
        <translation>Aus diesem Dokument wurde der Text gelesen; der Text wird als reiner Text in einer eigenen Datei gespeichert.</translation>
    </message>
    <message>
        <source>Cate&amp;gory:</source>
        <extracomment>Above the own phrases: which list (a file of its own) they come from.</extracomment>
        <translation>Kate&amp;gorie:</translation>
    </message>
    <message>
        <source>Category</source>
        <translation>Kategorie</translation>
    </message>
    <message>
        <source>N&amp;ew Category…</source>
        <extracomment>Makes a new category of phrases.</extracomment>
        <translation>&amp;Neue Kategorie …</translation>
    </message>
    <message>
        <source>Rena&amp;me…</source>
        <translation>U&amp;mbenennen …</translation>
    </message>
    <message>
        <source>De&amp;lete Category…</source>
        <extracomment>Deletes the category shown, with its phrases (asked first).</extracomment>
        <translation>Kategorie &amp;löschen …</translation>
    </message>
    <message>
        <source>&amp;Speak</source>
        <translation>&amp;Sprechen</translation>
    </message>
    <message>
        <source>&amp;Edit…</source>
        <translation>&amp;Bearbeiten …</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>&amp;Löschen</translation>
    </message>
    <message>
        <source>Undo Delete</source>
        <translation>Löschen rückgängig machen</translation>
    </message>
    <message>
        <source>A phrase cannot be empty: &quot;%1&quot; is kept. To remove it, press Delete.</source>
        <translation>Ein Satz kann nicht leer sein: „%1“ bleibt. Zum Entfernen die Entf-Taste drücken.</translation>
    </message>
    <message>
        <source>Own Strings</source>
        <extracomment>The first category of phrases, kept in the file &quot;Own Strings.pctalk&quot;.</extracomment>
        <translation>Eigene Sätze</translation>
    </message>
    <message>
        <source>Name of the new category:</source>
        <translation>Name der neuen Kategorie:</translation>
    </message>
    <message>
        <source>New name of the category &quot;%1&quot;:</source>
        <translation>Neuer Name der Kategorie „%1“:</translation>
    </message>
    <message>
        <source>Delete the category &quot;%1&quot; and the phrases in it (%2)?</source>
        <translation>Die Kategorie „%1“ mit ihren Sätzen (%2) löschen?</translation>
    </message>
    <message>
        <source>The phrase &quot;%1&quot; is in the list already.</source>
        <translation>Der Satz „%1“ steht schon in der Liste.</translation>
    </message>
    <message>
        <source>&amp;Scanning</source>
        <extracomment>Switch access: the phrases are highlighted in turn and a switch (a key) chooses one.</extracomment>
        <translation>&amp;Scannen</translation>
    </message>
    <message>
        <source>Zoom &amp;In</source>
        <translation>Ver&amp;größern</translation>
    </message>
    <message>
        <source>Zoom &amp;Out</source>
        <translation>Ver&amp;kleinern</translation>
    </message>
    <message>
        <source>&amp;Reset Zoom</source>
        <translation>&amp;Originalgröße</translation>
    </message>
    <message>
        <source>Sc&amp;anning:</source>
        <extracomment>How the phrases are scanned: Automatic (a timer moves) or Step (a second switch moves).</extracomment>
        <translation>Scan-Mod&amp;us:</translation>
    </message>
    <message>
        <source>Automatic</source>
        <translation>Automatisch</translation>
    </message>
    <message>
        <source>Step</source>
        <translation>Schrittweise</translation>
    </message>
    <message>
        <source>Scanning mode</source>
        <translation>Scan-Modus</translation>
    </message>
    <message>
        <source>Inte&amp;rval:</source>
        <extracomment>The time each group or phrase stays highlighted while scanning.</extracomment>
        <translation>Inte&amp;rvall:</translation>
    </message>
    <message>
        <source> s</source>
        <extracomment>Seconds, after the scanning interval&apos;s number.</extracomment>
        <translation> s</translation>
    </message>
    <message>
        <source>Scanning interval</source>
        <translation>Scan-Intervall</translation>
    </message>
    <message>
        <source>S&amp;witch Key…</source>
        <extracomment>Asks for the key that acts as the switch; the next key pressed is taken.</extracomment>
        <translation>Schalter&amp;taste …</translation>
    </message>
    <message>
        <source>&amp;Speak items while scanning</source>
        <translation>E&amp;inträge beim Scannen vorlesen</translation>
    </message>
    <message>
        <source>Press the key for the switch (Escape keeps the one set)…</source>
        <extracomment>Under the Switch Key button while it waits for the key.</extracomment>
        <translation>Drücken Sie die Taste für den Schalter (Escape behält die bisherige) …</translation>
    </message>
    <message>
        <source>Space moves, Enter chooses.</source>
        <translation>Leertaste geht weiter, Eingabe wählt.</translation>
    </message>
    <message>
        <source>Space or Enter chooses.</source>
        <translation>Leertaste oder Eingabe wählt.</translation>
    </message>
    <message>
        <source>%2 moves, %1 chooses.</source>
        <extracomment>%1: the name of a key (&quot;F12&quot;); %2: the key that moves (&quot;Space&quot;).</extracomment>
        <translation>%2 geht weiter, %1 wählt.</translation>
    </message>
    <message>
        <source>%1 chooses.</source>
        <extracomment>%1: the name of a key (&quot;F12&quot;).</extracomment>
        <translation>%1 wählt.</translation>
    </message>
    <message>
        <source>History</source>
        <extracomment>The page listing what was said, newest first.</extracomment>
        <translation>Verlauf</translation>
    </message>
    <message>
        <source>What was said</source>
        <translation>Gesagtes</translation>
    </message>
    <message>
        <source>Add to &amp;Phrases</source>
        <translation>Zu &amp;Sätzen hinzufügen</translation>
    </message>
    <message>
        <source>&amp;Repeat Last</source>
        <translation>Letztes &amp;wiederholen</translation>
    </message>
    <message>
        <source>&amp;Keep history</source>
        <translation>&amp;Verlauf behalten</translation>
    </message>
    <message>
        <source>Clear H&amp;istory…</source>
        <translation>Verlauf l&amp;eeren …</translation>
    </message>
    <message>
        <source>E&amp;cho:</source>
        <extracomment>Speaking back what is typed: off, each letter, word or sentence.</extracomment>
        <translation>E&amp;cho:</translation>
    </message>
    <message>
        <source>Echo while typing</source>
        <translation>Echo beim Tippen</translation>
    </message>
    <message>
        <source>Off</source>
        <extracomment>Echo while typing: none.</extracomment>
        <translation>Aus</translation>
    </message>
    <message>
        <source>Letters</source>
        <translation>Buchstaben</translation>
    </message>
    <message>
        <source>Words</source>
        <translation>Wörter</translation>
    </message>
    <message>
        <source>Sentences</source>
        <translation>Sätze</translation>
    </message>
    <message>
        <source>Add New String (Ctrl+Enter)</source>
        <translation>Neuen Satz hinzufügen (Strg+Eingabe)</translation>
    </message>
    <message>
        <source>Damaged lines of the history file were left out: %1.</source>
        <translation>Beschädigte Zeilen der Verlaufsdatei wurden ausgelassen: %1.</translation>
    </message>
    <message>
        <source>The echo is off: %1</source>
        <translation>Das Echo ist aus: %1</translation>
    </message>
    <message>
        <source>Nothing has been said yet.</source>
        <translation>Es wurde noch nichts gesagt.</translation>
    </message>
    <message>
        <source>Clear the history of what was said? Entries in it: %1.</source>
        <translation>Den Verlauf des Gesagten leeren? Einträge darin: %1.</translation>
    </message>
</context>
<context>
    <name>TForm2</name>
    <message>
        <source>About</source>
        <translation>Über</translation>
    </message>
    <message>
        <source>About pages</source>
        <translation>Seiten der Programminfo</translation>
    </message>
    <message>
        <source>Developers</source>
        <translation>Entwickler</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Product Name:</source>
        <translation>Produktname:</translation>
    </message>
    <message>
        <source>Version:</source>
        <translation>Version:</translation>
    </message>
    <message>
        <source>Ownership:</source>
        <translation>Eigentümer:</translation>
    </message>
    <message>
        <source>This free application may be passed on by CD-ROM, DVD-ROM, disks, magazines and websites.</source>
        <translation>Dieses kostenlose Programm darf per CD-ROM, DVD-ROM, Diskette, Zeitschrift und Website weitergegeben werden.</translation>
    </message>
    <message>
        <source>About Parlevo Text Reader</source>
        <translation>Über Parlevo Text Reader</translation>
    </message>
    <message>
        <source>Parlevo Text Reader is a lightweight and user-friendly piece of software that allows the user to convert Text To Speech.</source>
        <translation>Parlevo Text Reader ist ein schlankes und benutzerfreundliches Programm, mit dem Sie Text in Sprache umwandeln können.</translation>
    </message>
    <message>
        <source>Email:</source>
        <translation>E-Mail:</translation>
    </message>
    <message>
        <source>Twitter:</source>
        <translation>Twitter:</translation>
    </message>
    <message>
        <source>YouTube Channel:</source>
        <translation>YouTube-Kanal:</translation>
    </message>
    <message>
        <source>Facebook Account:</source>
        <translation>Facebook-Konto:</translation>
    </message>
    <message>
        <source>Website:</source>
        <translation>Website:</translation>
    </message>
    <message>
        <source>Writes an e-mail</source>
        <translation>Schreibt eine E-Mail</translation>
    </message>
    <message>
        <source>Opens the Twitter account</source>
        <translation>Öffnet das Twitter-Konto</translation>
    </message>
    <message>
        <source>Opens the YouTube channel</source>
        <translation>Öffnet den YouTube-Kanal</translation>
    </message>
    <message>
        <source>Opens the Facebook page</source>
        <translation>Öffnet die Facebook-Seite</translation>
    </message>
    <message>
        <source>Opens the website</source>
        <translation>Öffnet die Website</translation>
    </message>
</context>
<context>
    <name>TextFileDialog</name>
    <message>
        <source>All supported documents (*.txt *.pdf *.epub *.docx *.odt *.html *.htm *.md)</source>
        <translation>Alle unterstützten Dokumente (*.txt *.pdf *.epub *.docx *.odt *.html *.htm *.md)</translation>
    </message>
    <message>
        <source>Text files (*.txt)</source>
        <translation>Textdateien (*.txt)</translation>
    </message>
    <message>
        <source>PDF documents (*.pdf)</source>
        <translation>PDF-Dokumente (*.pdf)</translation>
    </message>
    <message>
        <source>E-books (*.epub)</source>
        <translation>E-Books (*.epub)</translation>
    </message>
    <message>
        <source>Word processor documents (*.docx *.odt)</source>
        <translation>Textverarbeitungsdokumente (*.docx *.odt)</translation>
    </message>
    <message>
        <source>Web pages and Markdown (*.html *.htm *.md)</source>
        <translation>Webseiten und Markdown (*.html *.htm *.md)</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>Alle Dateien (*)</translation>
    </message>
</context>
<context>
    <name>TextFiles</name>
    <message>
        <source>The file is too large for the free memory: it holds %1, opening it takes about %2, and %3 are free</source>
        <translation>Die Datei ist zu groß für den freien Speicher: Bei einer Größe von %1 braucht das Öffnen etwa %2, frei sind aber nur %3</translation>
    </message>
    <message>
        <source>There is not enough memory to hold the file</source>
        <translation>Für die Datei reicht der Speicher nicht aus</translation>
    </message>
    <message>
        <source>Cannot create file &quot;%1&quot;. %2</source>
        <translation>Die Datei „%1“ kann nicht erstellt werden. %2</translation>
    </message>
    <message>
        <source>Cannot open file &quot;%1&quot;. %2</source>
        <translation>Die Datei „%1“ kann nicht geöffnet werden. %2</translation>
    </message>
    <message>
        <source>Cannot write file &quot;%1&quot;. %2</source>
        <translation>Die Datei „%1“ kann nicht geschrieben werden. %2</translation>
    </message>
    <message>
        <source>Cannot append to file &quot;%1&quot;. %2</source>
        <translation>An die Datei „%1“ kann nicht angehängt werden. %2</translation>
    </message>
    <message>
        <source>There is not enough memory for its lines</source>
        <translation>Für ihre Zeilen reicht der Speicher nicht aus</translation>
    </message>
    <message>
        <source>There is not enough memory to hold its text</source>
        <translation>Für ihren Text reicht der Speicher nicht aus</translation>
    </message>
    <message>
        <source>There is not enough memory to encode the text</source>
        <translation>Zum Kodieren des Textes reicht der Speicher nicht aus</translation>
    </message>
    <message>
        <source>%1. Its old content could not be put back: %2. It is kept in &quot;%3&quot;</source>
        <translation>%1. Ihr alter Inhalt konnte nicht zurückgeschrieben werden: %2. Er liegt in „%3“</translation>
    </message>
    <message>
        <source>Cannot rename file &quot;%1&quot; to &quot;%2&quot;. %3</source>
        <translation>Die Datei „%1“ kann nicht in „%2“ umbenannt werden. %3</translation>
    </message>
    <message>
        <source>Cannot delete file &quot;%1&quot;. %2</source>
        <translation>Die Datei „%1“ kann nicht gelöscht werden. %2</translation>
    </message>
</context>
<context>
    <name>VoiceSelection</name>
    <message>
        <source>Default</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>%1, %2</source>
        <translation>%1, %2</translation>
    </message>
    <message>
        <source>The voice &quot;%1&quot; could not be loaded: %2</source>
        <translation>Die Stimme „%1“ konnte nicht geladen werden: %2</translation>
    </message>
</context>
<context>
    <name>WordPrediction</name>
    <message>
        <source>Cannot delete file &quot;%1&quot;. %2</source>
        <translation>Die Datei „%1“ kann nicht gelöscht werden. %2</translation>
    </message>
    <message>
        <source>Its folder could not be made.</source>
        <translation>Ihr Ordner konnte nicht angelegt werden.</translation>
    </message>
    <message>
        <source>Lines of &quot;%1&quot; skipped as damaged: %2 (the first is line %3).</source>
        <translation>Beschädigte Zeilen in „%1“ übersprungen: %2 (die erste ist Zeile %3).</translation>
    </message>
    <message>
        <source>The file is too large.</source>
        <translation>Die Datei ist zu groß.</translation>
    </message>
    <message>
        <source>The learned words in &quot;%1&quot; were not read. %2</source>
        <translation>Die gelernten Wörter in „%1“ wurden nicht gelesen. %2</translation>
    </message>
</context>
<context>
    <name>ZipDocuments</name>
    <message>
        <source>it is not a complete zip archive</source>
        <translation>es ist kein vollständiges Zip-Archiv</translation>
    </message>
    <message>
        <source>its part &quot;%1&quot; is missing</source>
        <translation>sein Teil „%1“ fehlt</translation>
    </message>
    <message>
        <source>its part &quot;%1&quot; cannot be unpacked</source>
        <translation>sein Teil „%1“ lässt sich nicht entpacken</translation>
    </message>
    <message>
        <source>its part &quot;%1&quot; is not valid XML (line %2: %3)</source>
        <translation>sein Teil „%1“ ist kein gültiges XML (Zeile %2: %3)</translation>
    </message>
    <message>
        <source>Cannot open file &quot;%1&quot;. There is not enough memory to read it.</source>
        <translation>Die Datei „%1“ kann nicht geöffnet werden. Zum Lesen reicht der Arbeitsspeicher nicht.</translation>
    </message>
    <message>
        <source>its table of contents is missing</source>
        <translation>sein Inhaltsverzeichnis fehlt</translation>
    </message>
    <message>
        <source>it lists no text to read</source>
        <translation>es nennt keinen Text zum Lesen</translation>
    </message>
    <message>
        <source>Cannot open file &quot;%1&quot;. It is encrypted with a password; save it without one in its office program to read it here.</source>
        <translation>Die Datei „%1“ kann nicht geöffnet werden. Sie ist mit einem Kennwort verschlüsselt; speichern Sie sie in ihrem Office-Programm ohne Kennwort, um sie hier zu lesen.</translation>
    </message>
</context>
</TS>
