#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QPlainTextEdit;

/// Puts a long text into a text area a slice per turn of the event loop, so the window stays
/// responsive while a large document appears. The area is read-only and without undo while
/// it fills; destroying the filler stops it.
class PlainTextFiller : public QObject {
    Q_OBJECT
public:
    PlainTextFiller(QPlainTextEdit* edit, QString text, QObject* parent);
    ~PlainTextFiller() override;

    /// Empties the area and starts filling it; finished() follows once all is in.
    void start();

    /// The whole text, also the part not yet in the area.
    const QString& text() const { return fullText; }

signals:
    void finished();

private:
    void fillSlice();
    void restoreArea();

    QPointer<QPlainTextEdit> edit;
    const QString fullText;
    qsizetype position = 0;
    bool wasReadOnly = false;
    bool restored = true;
};
