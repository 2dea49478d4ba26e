#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <stop_token>

#include "text/TextFileCodec.h"

/// The kinds of document Open Text reads. PlainText is decoded by TextFileCodec; the others
/// are turned into plain text by their reader.
enum class DocumentFormat { PlainText, Pdf, Epub, Docx, Odt, Html, Markdown };

/// A chapter of a document: its title and where it starts in the document's text.
struct DocumentChapter {
    QString title;
    /// Offset in the document's text (lines separated by '\n'), at the start of a line.
    qsizetype position = 0;
    int level = 1;  // 1 for a top-level chapter, 2 for a section in it, …

    friend bool operator==(const DocumentChapter&, const DocumentChapter&) = default;
};

/// Text read so far, handed over while a document is read so a long one can be shown and
/// spoken before its end: the text goes after everything handed over before, and the
/// chapters' positions count from the start of the whole document.
struct DocumentPiece {
    QString text;  // paragraphs one per line, a blank line between two; '\n' line breaks
    QList<DocumentChapter> chapters;
};

struct DocumentReadRequest {
    QString path;
    /// For an encrypted PDF; empty at first.
    QString password;
    /// Called on the reading thread, in order; never after readDocument has returned.
    std::function<void(DocumentPiece)> deliver;
    /// Checked between pages and parts: once stop is requested, reading ends soon, as
    /// DocumentReadOutcome::Cancelled.
    std::stop_token stop;
};

enum class DocumentReadOutcome {
    Read,            // every piece was delivered
    Cancelled,       // stop was requested; what was delivered is a beginning only
    PasswordNeeded,  // an encrypted PDF and no password: nothing was delivered
    PasswordWrong,   // the password given does not open it: nothing was delivered
};

struct DocumentReadResult {
    DocumentFormat format = DocumentFormat::PlainText;
    DocumentReadOutcome outcome = DocumentReadOutcome::Read;
    /// The document's own title, when it has one (PDF and EPUB metadata, an HTML <title>).
    QString title;
    /// For plain text only: how it was decoded, and whether it reads as text.
    TextEncoding encoding = TextEncoding::Locale;
    TextVerdict verdict = TextVerdict::Text;
};
