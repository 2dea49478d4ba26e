#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QTextCursor>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "documents/Document.h"
#include "text/SpokenHistory.h"
#include "text/TextFileCodec.h"
#include "ui/PlainTextFiller.h"

class DocumentLoad;
class EchoWhileTyping;
class HistoryFileQueue;
struct HistoryFileResult;
struct DocumentLoadUpdate;

class IconGroupBox;
class PhraseFileQueue;
class PronunciationBook;
class PronunciationSource;
struct PhraseFileResult;
class QAction;
class QCheckBox;
class QComboBox;
class RememberedSettings;
class VoiceSelection;
class VoicePreview;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QSlider;
class QTabWidget;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class AudioFileFormat;
class SpeechExport;
class SpeechHighlighter;
enum class SpeechExportState;
struct SpeechExportProgress;
struct SpeechExportRequest;
class StringGrid;
class SwitchScanner;
class QDoubleSpinBox;
class WidgetZoom;
class TForm2;
class TSpVoice;
class TextFileDialog;
class TextSaveQueue;
class WordPrediction;

/// True when the last pause-or-resume action of the speaking commands was a pause. It is not
/// tied to the voice object: a new utterance does not clear it.
extern bool Paused;

/// The main window: the text to read with its speaking controls, the phrase pages, the
/// attribute panel with the volume and rate sliders, and the menu bar.
class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    /// settingsFile: where the window remembers its choices between runs; empty to remember
    /// nothing (tests).
    explicit TForm1(QWidget* parent = nullptr, const QString& settingsFile = {});
    ~TForm1() override;

    /// The About window, made by the first About1Click, then shown and hidden again, never
    /// destroyed before the main window.
    TForm2* AboutWindow = nullptr;

    // Menu bar.
    QMenuBar* MainMenu1;
    QMenu *File1, *View1, *Tools1, *Help1, *Exit1;
    QAction *SaveText1, *LoadText1, *MinimizeApplication1, *NormalApplication1,
        *MaximizeApplication1, *OpenFileLocation1, *About1, *ExitApplication1;
    QAction* SaveSpeechAs1;
    // Following the speech (Tools).
    QAction *SpeakFromCursor1, *SpeakSelection1, *PreviousSentence1, *NextSentence1;
    /// F8, anywhere in the window: says the newest utterance of the history again.
    QAction* RepeatLast1;
    /// "Pronunciations…" (Tools): the dictionary's dialog; enabled once it is read.
    QAction* Pronunciations1;
    /// Tools: forgets the words learned for prediction in the current language (asked first).
    QAction* ResetPrediction1;
    /// F10: opens the menu bar's first menu; in no menu.
    QAction* OpenMenuBar1;
    // Switch scanning of the phrases (checkable), and the zoom of the phrases and the text.
    QAction *Scanning1, *ZoomIn1, *ZoomOut1, *ResetZoom1;

    // Pages.
    QTabWidget* PageControl1;
    QWidget *TabSheet1, *TabSheet2;
    QPlainTextEdit* Memo1;
    // "Contents": the chapters of the document in Memo1, left of it; hidden without chapters.
    QFrame* Panel15;
    QLabel* Label12;
    QTreeWidget* TreeView1;
    QFrame* Panel2;
    QPushButton *BitBtn3, *BitBtn1, *BitBtn2;
    QTabWidget* PageControl2;
    QWidget *TabSheet3, *TabSheet4;

    // Custom phrase page.
    QFrame *Panel8, *Panel12, *Panel13;
    QListWidget* ListBox1;
    QLineEdit* Edit1;
    QPushButton *BitBtn7, *BitBtn11;
    StringGrid* StringGrid1;
    // The category row: the category shown (one phrase file each), and New, Rename, Delete.
    QFrame* Panel16;
    QLabel* Label13;
    QComboBox* ComboBox3;
    QPushButton *BitBtn15, *BitBtn16, *BitBtn17;
    // On the grid's selected row (its context menu and keys): Speak, Edit (F2), Delete (Del).
    QAction *SpeakPhrase1, *EditPhrase1, *DeletePhrase1;
    /// Ctrl+Z on the custom phrase page: the last phrase deleted comes back.
    QAction* UndoDelete1;
    /// Ctrl+1 to Ctrl+9, anywhere in the window: speak the category's first nine phrases.
    std::vector<QAction*> PhraseKeys;

    // The history page: what was said, newest first; a click or Enter says an entry again.
    QWidget* TabSheet5;
    QListWidget* ListBox2;
    QPushButton* BitBtn18;  // Add to Phrases
    // On the list's selected entry (its context menu): Speak, Add to Phrases.
    QAction *SpeakHistory1, *AddToPhrases1;

    // Predefined phrase board, in board order; each button's objectName is its name.
    QScrollArea* ScrollBox1;
    std::vector<QPushButton*> PhraseButtons;

    // Attribute panel, in a column that scrolls when the window is too short for it.
    QScrollArea* ScrollBox2;
    QFrame *Panel1, *Panel5, *Panel4, *Panel6, *Panel11;
    IconGroupBox *GroupBox1, *GroupBox4, *GroupBox5;
    // In "Recording:": Save Speech As, and while it runs its Cancel, progress and length;
    // once saved, what was saved and a button that opens its folder.
    QPushButton *BitBtn12, *BitBtn13;
    QProgressBar* ProgressBar1;
    QLabel* Label9;
    QLabel* Label11;
    QPushButton* BitBtn14;
    QLabel *Image1, *Image2, *Image3;
    QGroupBox *GroupBox3, *GroupBox2;
    QLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label6;
    QSlider *TrackBar1, *TrackBar2;
    QCheckBox* CheckBox1;
    // In "Settings:": Keep history, Clear History, and the echo while typing.
    QCheckBox* CheckBox3;
    QPushButton* BitBtn19;
    QLabel* Label14;
    QComboBox* ComboBox4;
    EchoWhileTyping* Echo;
    // Pitch, beside Volume and Rate; and "Preview voice on selection" under CheckBox1.
    QFrame* Panel17;
    QGroupBox* GroupBox7;
    QLabel *Label20, *Label21, *Label22;
    QSlider* TrackBar3;
    QCheckBox* CheckBox5;
    // The voice: language, variant, and a language found for each paragraph.
    QFrame* Panel14;
    IconGroupBox* GroupBox6;
    QLabel *Image4, *Label7, *Label8;
    QLabel* Label10;  // why the voice lists are empty, when the engine cannot start
    QComboBox *ComboBox1, *ComboBox2;
    QCheckBox* CheckBox2;
    VoiceSelection* Voices;
    /// Speaks a sample of the voice the lists rest on.
    VoicePreview* Preview;
    // In "Settings:": the rows of suggested words, and learning from the documents opened.
    QCheckBox *CheckBox6, *CheckBox7;
    /// The suggested words under Memo1 and Edit1, and what their model learns.
    WordPrediction* Prediction;
    /// Shows the word heard in Memo1.
    SpeechHighlighter* Highlighter;
    // In "Settings:", scanning: its mode, interval, switch key (Label19 names it) and the
    // quiet captions.
    QLabel *Label17, *Label18, *Label19;
    QComboBox* ComboBox5;
    QDoubleSpinBox* SpinEdit1;
    QPushButton* BitBtn20;
    QCheckBox* CheckBox4;

    // Components.
    TSpVoice* SpVoice1;
    TextFileDialog* OpenTextFileDialog1;
    TextFileDialog* SaveTextFileDialog1;
    /// Says the phrase scanned, quietly, when "Speak items while scanning" is on.
    TSpVoice* SpVoice2;
    SwitchScanner* Scanner;
    WidgetZoom* Zoom;

    /// The encoding of the last text file opened, used to save; none before the first open.
    std::optional<TextEncoding> Memo1Encoding;

    /// The text of Memo1 as the voice receives it: lines separated by CR LF.
    QString Memo1Text() const;
    /// The text of Memo1 exactly as typed, lines separated by '\n'.
    QString Memo1PlainText() const;

    /// The category of phrases shown ("Own Strings" is the default), named as its file is.
    QString PhraseCategory() const { return currentCategory; }

    /// Speaks one phrase with a fresh voice object and the sliders' rate and volume.
    void SpeakPhrase(const QString& phrase);

    /// The folder of the history file ("history.tsv"); set before the window is shown. Empty
    /// (the default) keeps the history in memory only.
    void setHistoryFolder(const QString& folder);
    QString historyFilePath() const;
    /// What was said, newest first.
    const SpokenHistory& History() const { return history; }
    /// Puts text in Memo1 in place of its own and speaks it, as Speak does.
    void SpeakText(const QString& text);

    /// The chapters of the document in Memo1, by their positions in Memo1's text; empty for a
    /// text without chapters.
    QList<DocumentChapter> Memo1Chapters() const;
    /// Tests give Save Speech As its chapters here; unset, it takes Memo1Chapters().
    std::function<QList<DocumentChapter>()> SpeechChapters;
    /// The name of the document in Memo1 (its file's base name), the album of its speech's
    /// files; empty for a text not opened from a file.
    QString Memo1DocumentName() const;

    /// Opens a text file or document into Memo1 as Open Text does once a file is chosen.
    void OpenTextFile(const QString& path);

    /// Reads documents for Open Text, on a reading thread: DocumentReader::read. Tests put a
    /// reader here that hands its pieces over when they say.
    std::function<DocumentReadResult(const DocumentReadRequest&)> ReadDocument;

    /// Gives the window what saves speech as audio files (the main block makes it, with the
    /// speech runtime); until then Save Speech As is disabled.
    void setSpeechExport(SpeechExport* exporter);
    /// Saves Memo1's text, or its selection, as speech in an audio file, as Save Speech As does
    /// once a file is chosen.
    void SaveSpeechTo(const QString& path, AudioFileFormat format);
    /// Saves Memo1's text as speech in one file per chapter in folder, as Save Speech As does
    /// once "One File per Chapter", the folder and the format are chosen; album (else
    /// Memo1DocumentName) tags the files.
    void SaveChaptersTo(const QString& folder, AudioFileFormat format, const QString& album = {});
    /// Gives the window the pronunciation dictionary the speech engine uses and the file it is
    /// kept in (the main block, with the speech runtime); the file is read in the background,
    /// and "Pronunciations…" is enabled once it is.
    void usePronunciations(std::shared_ptr<PronunciationSource> source, const QString& path);
    /// The dictionary, once usePronunciations was called.
    PronunciationBook* Pronunciations = nullptr;

    /// Zooms the phrases and the text to the step nearest percent, and remembers it.
    void ZoomTo(int percent);

    /// Keeps the words learned for prediction in folder (WordPredictor::defaultFolder() in
    /// the program); until then they are kept for this run only.
    void setPredictionFolder(const QString& folder);

public slots:
    void Pronunciations1Click();
    // Speaking commands.
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void TrackBar1Change();
    void TrackBar2Change();
    void TrackBar3Change();

    // Phrases.
    void Button2Click(QObject* Sender);
    void BitBtn9Click();
    void BitBtn7Click();
    void BitBtn11Click();
    void StringGrid1SelectCell(int ACol, int ARow);
    /// The grid's selected row: spoken, edited in place, or deleted (as BitBtn11 does).
    void SpeakPhrase1Click();
    void EditPhrase1Click();
    void DeletePhrase1Click();
    void StringGrid1EditCell(int ARow, const QString& text);
    void UndoDelete1Click();
    /// Speaks the phrase in that row of the grid (Ctrl+1 is row 0); nothing past the last.
    void SpeakPhraseNumber(int row);
    // Categories.
    void ComboBox3Change(int index);
    void BitBtn15Click();  // New…
    void BitBtn16Click();  // Rename…
    void BitBtn17Click();  // Delete…
    // History.
    void RepeatLast1Click();
    /// Says the history's entry in that row again; it becomes the newest.
    void SpeakHistoryEntry(int row);
    void AddToPhrases1Click();
    void CheckBox3Click(bool keep);
    void BitBtn19Click();  // Clear History…
    /// Enter in the phrase input: says its text, which stays selected.
    void Edit1Enter();

    void SaveSpeechAs1Click();

    // Following the speech.
    void SpeakFromCursor1Click();
    void SpeakSelection1Click();
    void NextSentence1Click();
    void PreviousSentence1Click();

    // Text documents.
    void LoadText1Click();
    void SaveText1Click();
    /// A chapter chosen in the Contents: Memo1's cursor goes there; while Memo1's text is
    /// read, the reading goes on from there.
    void TreeView1Click(QTreeWidgetItem* item);

    // Window commands.
    void FormShow();
    void FormResize();
    void MinimizeApplication1Click();
    void NormalApplication1Click();
    void MaximizeApplication1Click();
    void OpenFileLocation1Click();
    void About1Click();
    void ExitApplication1Click();
    void Scanning1Click(bool on);
    void ZoomIn1Click();
    void ZoomOut1Click();
    void ResetZoom1Click();
    /// Switch Key…: the next key pressed becomes the switch.
    void BitBtn18Click();

    // Word prediction.
    void ResetPrediction1Click();

signals:
    /// An Open Text has ended: the file is shown, or it failed, or a command stopped it; for
    /// tests and progress displays.
    void textFileLoaded();
    /// The phrase-file work asked so far is done and the grid shows its outcome (also after
    /// an error); for tests and benchmarks.
    void phrasesRefreshed();
    /// A Save has written its file (or failed); for tests and benchmarks.
    void textFileSaved();
    /// A Save Speech As has ended, whatever its outcome; for tests and benchmarks.
    void speechSaved();
    /// The history file work asked so far is done (read, written or removed, or failed).
    void historyFileDone();

protected:
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenu();
    void buildTextPage();
    void buildCustomPhrasePage();
    void buildPredefinedPhrasePage();
    void buildAttributePanel();
    void buildVoiceGroup();
    void buildFollowAlongCommands();
    void buildPronunciationCommand();
    void buildRecordingCommands();
    void buildScanning();
    void showSwitchKey();
    void scannedItemShown(const QString& caption);
    void speechExportProgressed(SpeechExportProgress progress);
    void speechExportFinished(SpeechExportState outcome, const QString& message);
    /// Memo1's selection, or its whole text, as Save Speech As saves it.
    QString speechExportText() const;
    /// The chapters Save Speech As sees, at their offsets in Memo1Text(); none while a
    /// selection limits the export.
    QList<DocumentChapter> speechExportChapters() const;
    /// A request with the window's voice, rate and volume.
    SpeechExportRequest speechExportRequest(const QString& text, const QString& path,
                                            AudioFileFormat format) const;
    /// Asks for a folder and a format and saves one file per chapter there.
    void saveChaptersAs(qsizetype count);
    void speechExportStarted();
    void connectFollowAlong();
    /// Speaks Memo1's text from a document position to another (-1: its end), as Speak does.
    void speakMemoFrom(int documentStart, int documentEnd);
    /// Where the sentence that holds Memo1's cursor starts.
    int cursorSentenceStart() const;
    void rememberChoices();
    /// Hands the chosen voice and the pitch to SpVoice1, after Speak with the rate and volume;
    /// a voice sample gives way.
    void applyVoice();
    void connectHandlers();
    void setTabOrder();
    void ColumnFit();
    void showPhrasePage();
    void showPhraseFileResult(const PhraseFileResult& result);
    void buildPhraseCommands();
    /// Fills ComboBox3 with the categories, the shown one chosen.
    void showCategories();
    /// The category now shown: the list, the buttons and the settings follow.
    void setCategory(const QString& name);
    /// The category's name as the list shows it (the default's in the user's language).
    QString categoryCaption(const QString& name) const;
    /// The names the user could confuse with a new name: the files' and the captions'.
    QStringList categoryNamesTaken() const;
    void openDocument(const QString& path, const QString& password);
    void documentUpdated(DocumentLoad* load, const DocumentLoadUpdate& update);
    /// The first of a document: replaces Memo1's text.
    void showDocument(const QString& path, const DocumentLoadUpdate& update);
    void dropLoad(DocumentLoad*& load);
    void setBusy(bool busy);
    /// Stops a document being opened, for commands that replace Memo1's text: a read still
    /// under way is dropped, and a document still being read or entering Memo1 stops there.
    void stopOpening();
    /// Memo1's text no longer comes from a document: no chapters, no document name.
    void forgetDocument();
    void addChapters(const QList<DocumentChapter>& chapters);
    /// Gives the chapters whose text is now in Memo1 a place that follows edits.
    void placeChapters();
    void memo1ContentsChange(int position, int charsRemoved, int charsAdded);
    /// Speaks Memo1's text from one offset in Memo1Text() to another.
    void speakMemoSpoken(const QString& text, qsizetype from, qsizetype to);
    /// Goes on reading a document that arrived after the utterance's text.
    void speakArrived();
    void textSaveFinished(const std::exception_ptr& error);
    void buildHistoryPage();
    void buildHistorySettings();
    void connectHistory();
    /// Adds an utterance to the history, and to its file when kept.
    void recordUtterance(const QString& text);
    void saveHistory();
    void showHistoryFileResult(const HistoryFileResult& result);
    void buildWordPrediction();

    std::unique_ptr<RememberedSettings> settings;
    SpeechExport* speechExport = nullptr;
    QString speechExportPath;           // the file the running or last export writes
    double speechExportSeconds = 0;     // of speech in it so far
    int speechExportFiles = 1;          // in the running or last export (one per chapter)
    QTimer* geometrySave = nullptr;     // the window's place is saved once it stops moving
    bool settingsFailureShown = false;  // settings that cannot be saved are said once a run
    bool formShown = false;
    PhraseFileQueue* phraseFile = nullptr;
    // A list from the phrase file not yet shown, because a later job was still on its way,
    // with its category.
    std::optional<QStringList> unshownPhrases;
    QString unshownCategory;
    QString currentCategory;
    QStringList categories;  // the categories in the folder, the default first
    bool fillingCategories = false;
    // The last phrase deleted, for Ctrl+Z, with its category.
    struct DeletedPhrase {
        QString category;
        QString phrase;
    };
    std::optional<DeletedPhrase> lastDeleted;
    std::vector<QPointer<QWidget>> hiddenByMinimize;
    // Opening a document: the newest open, nothing of it shown yet; and the document in Memo1
    // while the rest of it is read (its text enters through memo1Filler).
    DocumentLoad* documentOpening = nullptr;
    DocumentLoad* documentArriving = nullptr;
    int textLoadsStarted = 0;  // tells a load answered late from the newest
    QPointer<PlainTextFiller> memo1Filler;
    // The document Memo1 shows (empty for typed text), and whether it was plain text.
    QString memo1DocumentPath;
    bool memo1DocumentIsPlainText = true;
    // Its chapters; each cursor is placed once the chapter's text is in Memo1, and follows
    // edits from then on (until then the area is read-only, so the position holds).
    struct ChapterMark {
        DocumentChapter chapter;
        QTextCursor cursor;
    };
    QList<ChapterMark> chapterMarks;
    qsizetype chaptersPlaced = 0;
    // Reading a document that is still arriving: the utterance of Memo1's text runs to the end
    // of what had arrived (ToTheEnd), or has reached it and waits for more; arrivedSpokenTo
    // is where its text ended, an offset in Memo1Text().
    enum class ArrivingSpeech { None, ToTheEnd, WaitingForMore };
    ArrivingSpeech arrivingSpeech = ArrivingSpeech::None;
    qsizetype arrivedSpokenTo = 0;
    TextSaveQueue* textSave = nullptr;
    bool busy = false;
    // Memo1's text with CR LF, kept until it changes, so speaking a large document again
    // (or right after opening it) hands it over at once.
    mutable std::optional<QString> memo1TextCache;
    SpokenHistory history;
    HistoryFileQueue* historyFile = nullptr;
    QString historyFolder;
    // The file is read once at start; nothing is written before, so it is never overwritten
    // by the few utterances said while it is read.
    bool historyRead = false;
    bool historyFailureShown = false;  // a history that cannot be saved is said once a run
};
