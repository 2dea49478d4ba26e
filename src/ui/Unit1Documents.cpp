// Open Text and Save Text. A document is read and decoded off the window's thread, and a
// large one enters the text area in slices; it is encoded and written off it too, so the window
// never stalls on a file.
#include <QApplication>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QtConcurrent/QtConcurrentRun>

#include "platform/ErrorBoundary.h"
#include "platform/Errors.h"
#include "platform/MessageBoxes.h"
#include "text/LineBreaks.h"
#include "ui/PlainTextFiller.h"
#include "ui/TextFileDialog.h"
#include "ui/TextSaveQueue.h"
#include "ui/Unit1.h"

namespace {

// Below this a document goes into the text area in one piece.
constexpr qsizetype sliceFillThreshold = 1 << 20;

TextLoadResult readTextFile(const QString& path) {
    TextLoadResult result;
    result.path = path;
    try {
        TextDocument document = TextFileCodec::readFile(path);
        result.encoding = document.encoding;
        result.verdict = document.verdict;
        result.textWithCrLf = LineBreaks::withCrLf(document.text);
    } catch (const Exception& error) {
        result.errorMessage = error.Message;
    } catch (const std::bad_alloc&) {
        // On a worker thread, where QCoreApplication::translate is safe to call.
        result.errorMessage =
            QCoreApplication::translate("TForm1", "Cannot open file \"%1\". Not enough memory")
                .arg(path);
    }
    return result;
}

}  // namespace

QList<DocumentChapter> TForm1::Memo1Chapters() const {
    return {};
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
    // A newer choice replaces a read still under way; a document still entering the text
    // area goes on until the new one has been read.
    if (textLoad) {
        textLoad->disconnect(this);
        textLoad->deleteLater();
    }
    setBusy(true);
    ++textLoadsStarted;
    textLoad = new QFutureWatcher<TextLoadResult>(this);
    connect(textLoad, &QFutureWatcher<TextLoadResult>::finished, this, guarded([this] {
                const TextLoadResult result = textLoad->result();
                textLoad->deleteLater();
                textLoad = nullptr;
                showLoadedText(result);
            }));
    textLoad->setFuture(QtConcurrent::run(readTextFile, path));
}

void TForm1::showLoadedText(const TextLoadResult& result) {
    if (!result.errorMessage.isEmpty()) {
        setBusy(memo1Filler != nullptr);
        emit textFileLoaded();
        throw EFOpenError(result.errorMessage);  // the text area stays as it was
    }
    if (result.verdict == TextVerdict::NotText) {
        // Asked without the busy cursor; a document still entering the text area goes on.
        setBusy(memo1Filler != nullptr);
        const int asked = textLoadsStarted;
        const bool openAnyway =
            askQuestion(tr("The file \"%1\" does not look like a text file. Open it anyway?")
                            .arg(QFileInfo(result.path).fileName()),
                        this);
        // Another file chosen while the question was open (from the file manager, say) has
        // taken this one's place.
        if (textLoadsStarted != asked) return;
        if (!openAnyway) {
            emit textFileLoaded();
            return;  // the text area stays as it was
        }
        setBusy(true);
    }
    delete memo1Filler;
    Memo1Encoding = result.encoding;
    Memo1DocumentName = QFileInfo(result.path).completeBaseName();
    if (result.textWithCrLf.size() < sliceFillThreshold) {
        Memo1->setPlainText(result.textWithCrLf);
        memo1TextCache = result.textWithCrLf;
        setBusy(false);
        emit textFileLoaded();
        return;
    }
    memo1Filler = new PlainTextFiller(Memo1, result.textWithCrLf, this);
    memo1TextCache = result.textWithCrLf;
    connect(memo1Filler, &PlainTextFiller::finished, this, guarded([this] {
                memo1Filler->deleteLater();
                memo1Filler = nullptr;
                setBusy(false);
                emit textFileLoaded();
            }));
    memo1Filler->start();
}

void TForm1::stopOpening() {
    if (!textLoad && !memo1Filler) return;
    if (textLoad) {
        // The read goes on to its end on its thread; what it reads is dropped.
        textLoad->disconnect(this);
        textLoad->deleteLater();
        textLoad = nullptr;
    }
    if (memo1Filler) {
        delete memo1Filler;
        memo1TextCache.reset();
    }
    setBusy(false);
    emit textFileLoaded();
}

void TForm1::SaveText1Click() {
    if (!SaveTextFileDialog1->Execute(this)) return;
    // The text leaves the text area here, in its CR LF form, which is kept after an open (or a
    // Speak) and so costs nothing; a document still entering the text area is saved whole.
    // Encoding and writing run on the save queue's thread.
    // Read once, so the check and the use see the same object.
    const PlainTextFiller* filler = memo1Filler.data();
    const QString text = filler ? filler->text() : Memo1Text();
    textSave->save(SaveTextFileDialog1->FileName, text,
                   Memo1Encoding.value_or(TextEncoding::Locale));
}

void TForm1::textSaveFinished(const std::exception_ptr& error) {
    emit textFileSaved();
    if (error) std::rethrow_exception(error);  // to the application's handler
}
