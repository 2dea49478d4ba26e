#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

#include "documents/Document.h"

/// What reading a document off the window's thread hands over, in order: text with its
/// chapters while it is read, and at the end the reader's result or the message of the error
/// that stopped it. Plain text comes whole with its result, so the window can ask about a file
/// that is no text before showing any of it.
struct DocumentLoadUpdate {
    QString textWithCrLf;             // follows the text handed over before; lines end in CR LF
    QList<DocumentChapter> chapters;  // positions count '\n' as one, as the text area does
    std::optional<DocumentReadResult> result;  // set on the last update only
    QString errorMessage;                      // set on the last update when reading failed
};

/// Reads one document on a thread of its own and hands its updates to the
/// window's thread as queued calls; the window never waits for it. Destroying it (or stop())
/// asks the reader to stop and drops whatever it still hands over.
class DocumentLoad : public QObject {
    Q_OBJECT
public:
    using Reader = std::function<DocumentReadResult(const DocumentReadRequest&)>;

    /// Starts reading at once, with reader (DocumentReader::read in the program).
    DocumentLoad(const QString& path, const QString& password, const Reader& reader,
                 QObject* parent);
    ~DocumentLoad() override;

    const QString& path() const { return filePath; }
    const QString& password() const { return filePassword; }

    /// Asks the reader to stop; no update arrives after this.
    void stop();

    /// How the reading thread reaches this object (DocumentLoad.cpp).
    struct Channel;

signals:
    void updated(const DocumentLoadUpdate& update);

private:
    const QString filePath;
    const QString filePassword;
    std::stop_source stopSource;
    std::shared_ptr<Channel> channel;
};
