#include "documents/DocumentReader.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include "documents/EpubReader.h"
#include "documents/MarkupReader.h"
#include "documents/OfficeReader.h"
#include "documents/PdfReader.h"
#include "platform/Errors.h"

namespace {

constexpr qsizetype headSize = 4096;

bool startsWithWord(QByteArrayView bytes, QByteArrayView word) {
    return bytes.size() >= word.size() &&
           QByteArrayView(bytes.first(word.size())).compare(word, Qt::CaseInsensitive) == 0;
}

DocumentFormat zipFormatOf(QByteArrayView head, const QString& suffix) {
    // EPUB and ODT store their mimetype uncompressed as the first entry, whose name starts at
    // byte 30 and whose content follows it.
    if (head.indexOf("mimetypeapplication/epub+zip") == 30) return DocumentFormat::Epub;
    if (head.indexOf("mimetypeapplication/vnd.oasis.opendocument.text") == 30)
        return DocumentFormat::Odt;
    if (head.contains("[Content_Types].xml") && head.contains("word/")) return DocumentFormat::Docx;
    if (suffix == u"epub") return DocumentFormat::Epub;
    if (suffix == u"odt") return DocumentFormat::Odt;
    if (suffix == u"docx") return DocumentFormat::Docx;
    return DocumentFormat::PlainText;  // another archive: the not-text question asks
}

DocumentFormat textFormatOf(QByteArrayView head, const QString& suffix) {
    if (suffix == u"html" || suffix == u"htm" || suffix == u"xhtml") return DocumentFormat::Html;
    if (suffix == u"md" || suffix == u"markdown") return DocumentFormat::Markdown;
    // A page saved without its extension.
    QByteArrayView rest = head;
    if (rest.startsWith("\xEF\xBB\xBF")) rest = rest.sliced(3);
    rest = rest.trimmed();
    if (startsWithWord(rest, "<!doctype html") || startsWithWord(rest, "<html"))
        return DocumentFormat::Html;
    return DocumentFormat::PlainText;
}

DocumentReadResult readPlainText(const DocumentReadRequest& request) {
    TextDocument document = TextFileCodec::readFile(request.path);
    DocumentReadResult result;
    result.encoding = document.encoding;
    result.verdict = document.verdict;
    request.deliver({std::move(document.text), {}});
    return result;
}

}  // namespace

namespace DocumentReader {

DocumentFormat formatOf(QByteArrayView head, const QString& fileName) {
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    // A PDF may have a few bytes of something else before its header.
    if (head.first(std::min<qsizetype>(head.size(), 1024)).contains("%PDF-"))
        return DocumentFormat::Pdf;
    if (head.startsWith("PK\x03\x04")) return zipFormatOf(head, suffix);
    return textFormatOf(head, suffix);
}

DocumentReadResult read(const DocumentReadRequest& request) {
    QFile file(request.path);
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(QCoreApplication::translate("TextFiles", "Cannot open file \"%1\". %2")
                              .arg(request.path, file.errorString()));
    const QByteArray head = file.read(headSize);
    file.close();
    const DocumentFormat format = formatOf(head, request.path);
    DocumentReadResult result;
    switch (format) {
        case DocumentFormat::PlainText:
            result = readPlainText(request);
            break;
        case DocumentFormat::Pdf:
            result = PdfReader::read(request);
            break;
        case DocumentFormat::Epub:
            result = EpubReader::read(request);
            break;
        case DocumentFormat::Docx:
        case DocumentFormat::Odt:
            result = OfficeReader::read(request, format);
            break;
        case DocumentFormat::Html:
        case DocumentFormat::Markdown:
            result = MarkupReader::read(request, format);
            break;
    }
    result.format = format;
    return result;
}

}  // namespace DocumentReader
