// Open Text and Save Text. Large files are read and decoded off the window's thread.
#include <QApplication>
#include <QPlainTextEdit>
#include <QtConcurrent/QtConcurrentRun>

#include "platform/Errors.h"
#include "ui/TextFileDialog.h"
#include "ui/Unit1.h"

namespace {
TextLoadResult readTextFile(const QString& path) {
    TextLoadResult result;
    try {
        result.document = TextFileCodec::readFile(path);
    } catch (const Exception& error) {
        result.errorMessage = error.Message;
    } catch (const std::bad_alloc&) {
        result.errorMessage =
            QStringLiteral("Cannot open file \"%1\". Not enough memory").arg(path);
    }
    return result;
}
}  // namespace

void TForm1::LoadText1Click() {
    if (!OpenTextFileDialog1->Execute(this)) return;
    const QString path = OpenTextFileDialog1->FileName;
    if (textLoad) {
        // A newer choice replaces a read still under way; its result is dropped.
        textLoad->disconnect(this);
        textLoad->deleteLater();
    } else {
        QApplication::setOverrideCursor(Qt::BusyCursor);
    }
    textLoad = new QFutureWatcher<TextLoadResult>(this);
    connect(textLoad, &QFutureWatcher<TextLoadResult>::finished, this, [this] {
        QApplication::restoreOverrideCursor();
        const TextLoadResult result = textLoad->result();
        textLoad->deleteLater();
        textLoad = nullptr;
        showLoadedText(result);
    });
    textLoad->setFuture(QtConcurrent::run(readTextFile, path));
}

void TForm1::showLoadedText(const TextLoadResult& result) {
    if (!result.errorMessage.isEmpty()) {
        emit textFileLoaded();
        throw EFOpenError(result.errorMessage);  // the text area stays as it was
    }
    Memo1Encoding = result.document.encoding;
    Memo1->setPlainText(result.document.text);
    emit textFileLoaded();
}

void TForm1::SaveText1Click() {
    if (!SaveTextFileDialog1->Execute(this)) return;
    TextFileCodec::writeFile(SaveTextFileDialog1->FileName, Memo1->toPlainText(),
                             Memo1Encoding.value_or(TextEncoding::Locale));
}
