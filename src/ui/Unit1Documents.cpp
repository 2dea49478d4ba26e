// Open Text and Save Text, and the Contents of a document. A document is read off the window's
// thread and enters the text area in slices as it arrives, so its beginning can be read at
// once; it is encoded and written off the window's thread too, so the window never stalls on a
// file.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTreeWidget>

#include "documents/DocumentReader.h"
#include "platform/ErrorBoundary.h"
#include "platform/Errors.h"
#include "platform/MessageBoxes.h"
#include "speech/SpeechLib_TLB.h"
#include "ui/DocumentLoad.h"
#include "ui/PlainTextFiller.h"
#include "ui/SpeechHighlighter.h"
#include "ui/TextFileDialog.h"
#include "ui/TextSaveQueue.h"
#include "ui/Unit1.h"

namespace {

// Below this a plain text goes into the text area in one piece.
constexpr qsizetype sliceFillThreshold = 1 << 20;

const QString programTitle = QStringLiteral("Parlevo Text Reader");

}  // namespace

QList<DocumentChapter> TForm1::Memo1Chapters() const {
    QList<DocumentChapter> chapters;
    chapters.reserve(chapterMarks.size());
    for (const ChapterMark& mark : chapterMarks) {
        DocumentChapter chapter = mark.chapter;
        if (!mark.cursor.isNull()) chapter.position = mark.cursor.position();
        chapters.append(chapter);
    }
    return chapters;
}

void TForm1::setBusy(bool on) {
    if (on == busy) return;
    busy = on;
    if (on)
        QApplication::setOverrideCursor(Qt::BusyCursor);
    else
        QApplication::restoreOverrideCursor();
}

void TForm1::LoadText1Click() {
    if (!OpenTextFileDialog1->Execute(this)) return;
    OpenTextFile(OpenTextFileDialog1->FileName);
}

void TForm1::OpenTextFile(const QString& path) {
    openDocument(path, {});
}

void TForm1::openDocument(const QString& path, const QString& password) {
    // A newer choice replaces a read still under way; a document already in the text area
    // goes on arriving until the new one shows.
    dropLoad(documentOpening);
    setBusy(true);
    ++textLoadsStarted;
    auto* load = new DocumentLoad(path, password, ReadDocument, this);
    documentOpening = load;
    connect(load, &DocumentLoad::updated, this, [this, load](const DocumentLoadUpdate& update) {
        guarded([this, load, &update] { documentUpdated(load, update); })();
    });
}

void TForm1::dropLoad(DocumentLoad*& load) {
    if (!load) return;
    // Not deleted at once: its update may be the one being handled.
    load->stop();
    load->disconnect(this);
    load->deleteLater();
    load = nullptr;
}

void TForm1::documentUpdated(DocumentLoad* load, const DocumentLoadUpdate& update) {
    if (load == documentArriving) {
        // More of the document in the text area (which its filler is filling till the end).
        PlainTextFiller* filler = memo1Filler.data();
        if (!filler) return;
        if (!update.textWithCrLf.isEmpty()) filler->appendText(update.textWithCrLf);
        addChapters(update.chapters);
        if (!update.result && update.errorMessage.isEmpty()) {
            if (arrivingSpeech == ArrivingSpeech::WaitingForMore) speakArrived();
            return;
        }
        // Read to its end, or stopped by an error: what arrived stays.
        dropLoad(documentArriving);
        filler->endOfText();
        if (arrivingSpeech == ArrivingSpeech::WaitingForMore) speakArrived();
        if (!update.errorMessage.isEmpty()) throw EFOpenError(update.errorMessage);
        return;
    }
    if (load != documentOpening) return;
    const QString path = load->path();
    const auto endOpening = [this] {
        dropLoad(documentOpening);
        setBusy(memo1Filler != nullptr);
    };
    if (!update.errorMessage.isEmpty()) {
        endOpening();
        emit textFileLoaded();
        throw EFOpenError(update.errorMessage);  // the text area stays as it was
    }
    const QString name = QFileInfo(path).fileName();
    if (update.result) {
        const DocumentReadOutcome outcome = update.result->outcome;
        if (outcome == DocumentReadOutcome::PasswordNeeded ||
            outcome == DocumentReadOutcome::PasswordWrong) {
            endOpening();
            const int asked = textLoadsStarted;
            const std::optional<QString> password = askPassword(
                outcome == DocumentReadOutcome::PasswordNeeded
                    ? tr("\"%1\" is protected by a password. Enter the password to open it:")
                          .arg(name)
                    : tr("The password for \"%1\" is wrong. Enter it again:").arg(name),
                this);
            if (textLoadsStarted != asked) return;  // another file took this one's place
            if (!password) {
                emit textFileLoaded();
                return;  // the text area stays as it was
            }
            openDocument(path, *password);
            return;
        }
        if (outcome == DocumentReadOutcome::Cancelled && update.textWithCrLf.isEmpty()) {
            endOpening();
            emit textFileLoaded();
            return;
        }
        if (update.result->verdict == TextVerdict::NotText) {
            // Asked without the busy cursor; a document still entering the text area goes on.
            setBusy(memo1Filler != nullptr);
            const int asked = textLoadsStarted;
            const bool openAnyway = askQuestion(
                tr("The file \"%1\" does not look like a text file. Open it anyway?").arg(name),
                this);
            // Another file chosen while the question was open (from the file manager, say) has
            // taken this one's place.
            if (textLoadsStarted != asked) return;
            if (!openAnyway) {
                endOpening();
                emit textFileLoaded();
                return;  // the text area stays as it was
            }
            setBusy(true);
        }
    }
    showDocument(path, update);
}

void TForm1::showDocument(const QString& path, const DocumentLoadUpdate& update) {
    // The new document takes the text area: one still arriving there stops.
    dropLoad(documentArriving);
    delete memo1Filler;
    Highlighter->setFilling(false);
    arrivingSpeech = ArrivingSpeech::None;
    const bool whole = update.result.has_value();
    if (whole)
        dropLoad(documentOpening);
    else
        std::swap(documentArriving, documentOpening);
    // Plain text comes whole; a document's format is known at its end, but it is not plain text.
    const bool plainText = whole && update.result->format == DocumentFormat::PlainText;
    Memo1Encoding = plainText ? update.result->encoding : TextEncoding::Utf8;

    if (whole && update.textWithCrLf.size() < sliceFillThreshold) {
        Memo1->setPlainText(update.textWithCrLf);
        memo1TextCache = update.textWithCrLf;
    } else {
        auto* filler = new PlainTextFiller(Memo1, update.textWithCrLf, !whole, this);
        memo1Filler = filler;
        connect(filler, &PlainTextFiller::advanced, this, guarded(this, &TForm1::placeChapters));
        connect(filler, &PlainTextFiller::finished, this, guarded([this, filler] {
                    memo1TextCache = filler->text();
                    filler->deleteLater();
                    memo1Filler = nullptr;
                    Highlighter->setFilling(false);
                    placeChapters();
                    setBusy(documentOpening != nullptr);
                    emit textFileLoaded();
                }));
        Highlighter->setFilling(true);
        filler->start();
    }

    forgetDocument();
    memo1DocumentPath = path;
    memo1DocumentIsPlainText = plainText;
    const QFileInfo file(path);
    setWindowTitle(QStringLiteral("%1 – %2").arg(file.fileName(), programTitle));
    // Saving writes plain text, never into the document it was read from.
    SaveTextFileDialog1->FileName =
        plainText ? file.absoluteFilePath()
                  : file.absoluteDir().filePath(file.completeBaseName() + QStringLiteral(".txt"));
    addChapters(update.chapters);
    if (!memo1Filler) {
        setBusy(documentOpening != nullptr);
        emit textFileLoaded();
    }
}

void TForm1::stopOpening() {
    if (arrivingSpeech == ArrivingSpeech::WaitingForMore || documentArriving)
        arrivingSpeech = ArrivingSpeech::None;
    if (!documentOpening && !documentArriving && !memo1Filler) return;
    dropLoad(documentOpening);
    dropLoad(documentArriving);
    if (memo1Filler) {
        delete memo1Filler;
        Highlighter->setFilling(false);
        memo1TextCache.reset();
    }
    setBusy(false);
    emit textFileLoaded();
}

QString TForm1::Memo1DocumentName() const {
    return memo1DocumentPath.isEmpty() ? QString()
                                       : QFileInfo(memo1DocumentPath).completeBaseName();
}

void TForm1::forgetDocument() {
    chapterMarks.clear();
    chaptersPlaced = 0;
    TreeView1->clear();
    Panel15->hide();
    memo1DocumentPath.clear();
    memo1DocumentIsPlainText = true;
    setWindowTitle(programTitle);
    SaveTextFileDialog1->FileName.clear();
}

void TForm1::addChapters(const QList<DocumentChapter>& chapters) {
    if (chapters.isEmpty()) return;
    // Items nest by level under the last item of a higher level.
    QList<QTreeWidgetItem*> parents;  // the last item of each level so far
    for (QTreeWidgetItem* item = TreeView1->topLevelItem(TreeView1->topLevelItemCount() - 1); item;
         item = item->child(item->childCount() - 1))
        parents.append(item);
    for (const DocumentChapter& chapter : chapters) {
        const int level = std::max(1, chapter.level);
        while (parents.size() >= level) parents.removeLast();
        auto* item = parents.isEmpty() ? new QTreeWidgetItem(TreeView1)
                                       : new QTreeWidgetItem(parents.last());
        item->setText(0, chapter.title);
        item->setToolTip(0, chapter.title);
        item->setData(0, Qt::UserRole, chapterMarks.size());
        item->setExpanded(true);
        parents.append(item);
        chapterMarks.append({chapter, {}});
    }
    Panel15->show();
    placeChapters();
}

void TForm1::placeChapters() {
    // Chapters come in the order of the text, so the ones placed are a prefix. While text is
    // still added at the end, a chapter that starts there waits for its first character: the
    // cursor would move on with what is added.
    const int end = Memo1->document()->characterCount() - 1;
    for (; chaptersPlaced < chapterMarks.size(); ++chaptersPlaced) {
        ChapterMark& mark = chapterMarks[chaptersPlaced];
        if (mark.chapter.position > end || (memo1Filler && mark.chapter.position == end)) break;
        mark.cursor = QTextCursor(Memo1->document());
        mark.cursor.setPosition(int(mark.chapter.position));
    }
}

void TForm1::memo1ContentsChange(int position, int charsRemoved, int charsAdded) {
    // Only the filler changes the area while a document enters it.
    if (memo1Filler) return;
    // A typed edit ends reading on into what arrives; replacing the whole text (Clear, another
    // text set, typing over everything) ends the document.
    arrivingSpeech = ArrivingSpeech::None;
    if (position == 0 && charsRemoved > 0 &&
        charsAdded >= Memo1->document()->characterCount() - 1 &&
        (!chapterMarks.isEmpty() || !memo1DocumentPath.isEmpty()))
        forgetDocument();
}

void TForm1::TreeView1Click(QTreeWidgetItem* item) {
    if (!item) return;
    const qsizetype index = item->data(0, Qt::UserRole).toLongLong();
    if (index < 0 || index >= chapterMarks.size()) return;
    placeChapters();
    const ChapterMark& mark = chapterMarks[index];
    if (mark.cursor.isNull()) return;  // its text is not in the area yet: a moment later
    const int position = mark.cursor.position();
    // The chapter's heading at the top of the view: from the end, the view moves up to it.
    Memo1->verticalScrollBar()->setValue(Memo1->verticalScrollBar()->maximum());
    QTextCursor cursor(Memo1->document());
    cursor.setPosition(position);
    Memo1->setTextCursor(cursor);
    Memo1->ensureCursorVisible();
    if (Highlighter->isActive()) speakMemoFrom(position, -1);
}

void TForm1::SaveText1Click() {
    if (!SaveTextFileDialog1->Execute(this)) return;
    const QString path = SaveTextFileDialog1->FileName;
    if (!memo1DocumentIsPlainText && QFileInfo(path) == QFileInfo(memo1DocumentPath))
        throw EFCreateError(
            QCoreApplication::translate("TextFiles", "Cannot create file \"%1\". %2")
                .arg(path, tr("It is the document the text was read from; the text is saved as "
                              "plain text, into a file of its own.")));
    // The text leaves the text area here, in its CR LF form, which is kept after an open (or a
    // Speak) and so costs nothing; a document still entering the text area is saved as far as
    // it has arrived. Encoding and writing run on the save queue's thread.
    textSave->save(path, Memo1Text(), Memo1Encoding.value_or(TextEncoding::Locale));
}

void TForm1::textSaveFinished(const std::exception_ptr& error) {
    emit textFileSaved();
    if (error) std::rethrow_exception(error);  // to the application's handler
}
