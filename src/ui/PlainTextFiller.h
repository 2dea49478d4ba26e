#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QPlainTextEdit;

/// Puts a long text into a text area a slice per turn of the event loop, so the window stays
/// responsive while a large document appears; more text may be appended while it fills, as a
/// document is read. The area is read-only and without undo while it fills; destroying the
/// filler stops it.
class PlainTextFiller : public QObject {
    Q_OBJECT
public:
    /// text: the first of the text, lines ending in CR LF; moreToCome: appendText() and
    /// endOfText() follow.
    PlainTextFiller(QPlainTextEdit* edit, QString text, bool moreToCome, QObject* parent);
    ~PlainTextFiller() override;

    /// Empties the area and starts filling it; finished() follows once all is in.
    void start();
    /// Text that goes after everything given before.
    void appendText(const QString& text);
    /// Nothing more is appended: finished() follows once all given is in the area.
    void endOfText();

    /// The whole text given so far, also the part not yet in the area.
    const QString& text() const { return fullText; }

signals:
    /// A slice went into the area.
    void advanced();
    void finished();

private:
    void insertSlice();
    void fillSlice();
    void scheduleSlice();
    void restoreArea();

    QPointer<QPlainTextEdit> edit;
    QString fullText;
    qsizetype position = 0;
    bool moreComing = false;
    bool sliceScheduled = false;
    bool wasReadOnly = false;
    bool restored = true;
};
