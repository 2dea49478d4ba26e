#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "platform/SerialWorker.h"
#include "speech/SpeechInterfaces.h"
#include "text/PronunciationFile.h"

class PronunciationDialog;
class PronunciationSource;
class QWidget;

/// The user's pronunciation dictionary as the window keeps it: read from its file off the GUI
/// thread at start (damaged lines reported in one message), handed to the speech engine as a
/// snapshot, edited in "Pronunciations…", and on OK put in use at once and saved in the
/// background.
class PronunciationBook : public QObject {
    Q_OBJECT
public:
    using CatalogSource = std::function<Ref<ISpeechVoiceCatalog>()>;
    /// Speaks a text now with the current voice.
    using Say = std::function<void(const QString&)>;

    PronunciationBook(std::shared_ptr<PronunciationSource> source, QString path, QObject* parent);
    ~PronunciationBook() override;

    /// Starts reading the file; loaded() follows.
    void load();
    bool isLoaded() const { return loaded_; }
    const QList<PronunciationEntry>& entries() const { return current; }

    /// Opens the dialog over parent; on OK the entries are used and saved.
    void edit(QWidget* parent, const CatalogSource& catalog, const Say& say);
    /// Puts entries in use (compiled in the background, then swapped in) and saves them;
    /// saved() follows.
    void use(const QList<PronunciationEntry>& entries);
    /// Speaks how entry is said, as the engine would say it.
    void sayEntry(const PronunciationEntry& entry, const Say& say);

signals:
    void loaded();
    /// The file was written (for tests); failed with the reason, or empty.
    void saved(const QString& failure);

private:
    std::shared_ptr<PronunciationSource> source;
    QString path;
    QList<PronunciationEntry> current;
    bool loaded_ = false;
    SerialWorker work;  // one thread: reading, compiling and saving, in order
};
