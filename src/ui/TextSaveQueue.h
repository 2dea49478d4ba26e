#pragma once

#include <QObject>
#include <QString>
#include <exception>

#include "platform/SerialWorker.h"
#include "text/TextFileCodec.h"

/// Saves text documents off the window's thread, one at a time in the order asked, so a second
/// Save never races the first and the window stays usable while a large document is written.
class TextSaveQueue : public QObject {
    Q_OBJECT
public:
    explicit TextSaveQueue(QObject* parent);
    /// Waits for the saves already asked: leaving the program never loses a file being saved.
    ~TextSaveQueue() override;

    /// Replaces the file with the text, whose lines end in CR LF (as the voice receives it), in
    /// the encoding; the bytes are those TextFileCodec::writeFile writes for the same lines.
    /// The text is shared, not copied.
    void save(const QString& path, const QString& textWithCrLf, TextEncoding encoding);

    /// Saves asked whose result has not yet been delivered.
    int pending() const { return waiting; }

signals:
    /// One save has ended, on the window's thread: error is null, or holds the EFCreateError
    /// or EWriteError of TextFileCodec::writeFile to raise there.
    void finished(std::exception_ptr error);

private:
    SerialWorker worker;
    int waiting = 0;
};
