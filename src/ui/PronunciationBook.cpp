#include "ui/PronunciationBook.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>

#include "platform/ErrorBoundary.h"
#include "platform/MessageBoxes.h"
#include "text/PronunciationMatcher.h"
#include "ui/PronunciationDialog.h"

namespace {

template <class Work>
void onGuiThread(const QPointer<QObject>& receiver, Work work) {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [receiver, work = std::move(work)]() mutable {
            if (receiver) guarded(std::move(work))();
        },
        Qt::QueuedConnection);
}

/// Stands for the text said in "Say it": a private-use character no text is read for.
constexpr char16_t kSayItMark = 0xE000;

}  // namespace

PronunciationBook::PronunciationBook(std::shared_ptr<PronunciationSource> pronunciations,
                                     QString file, QObject* parent)
    : QObject(parent), source(std::move(pronunciations)), path(std::move(file)) {}

PronunciationBook::~PronunciationBook() {
    // A save still running finishes: the file is never left half-written by leaving.
    work.waitForDone();
}

void PronunciationBook::load() {
    QPointer<QObject> self(this);
    work.post([self, path = path, source = source] {
        auto content = std::make_shared<PronunciationFileContent>();
        const QString failure = PronunciationFile::read(path, *content);
        // Compiled here too, so the GUI thread never waits for a large dictionary.
        source->replace(std::make_shared<const PronunciationMatcher>(content->entries));
        onGuiThread(self, [self, path, content, failure] {
            auto* book = static_cast<PronunciationBook*>(self.data());
            book->current = content->entries;
            book->loaded_ = true;
            emit book->loaded();
            if (!failure.isEmpty())
                showErrorMessage(
                    tr("The pronunciations could not be read from \"%1\": %2").arg(path, failure));
            else if (!content->damagedLines.isEmpty())
                showErrorMessage(content->damagedLines.join(u'\n'));
        });
    });
}

void PronunciationBook::use(const QList<PronunciationEntry>& entries) {
    current = entries;
    QPointer<QObject> self(this);
    // Compiling 10,000 entries takes some 20 ms: off this thread, then in use at once; the
    // file follows. One thread, so a later save never lands before an earlier one.
    work.post([self, path = path, entries, source = source] {
        source->replace(std::make_shared<const PronunciationMatcher>(entries));
        const QString failure = PronunciationFile::write(path, entries);
        onGuiThread(self, [self, path, failure] {
            if (!failure.isEmpty())
                showErrorMessage(
                    tr("The pronunciations could not be saved as \"%1\": %2").arg(path, failure));
            emit static_cast<PronunciationBook*>(self.data())->saved(failure);
        });
    });
}

void PronunciationBook::sayEntry(const PronunciationEntry& entry, const Say& say) {
    // The entry said for a mark, seen only by this thread while it hands the mark over: the
    // engine takes its dictionary then.
    const PronunciationSource::Override preview(
        std::make_shared<const PronunciationMatcher>(QList<PronunciationEntry>{PronunciationEntry{
            QString(QChar(kSayItMark)), entry.said, QStringLiteral("all"), false, false, false}}));
    say(QString(QChar(kSayItMark)));
}

void PronunciationBook::edit(QWidget* parent, const CatalogSource& catalog, const Say& say) {
    PronunciationDialog dialog(current, parent);
    connect(
        &dialog, &PronunciationDialog::sayRequested, this,
        [this, say](const PronunciationEntry& entry) { guarded([&] { sayEntry(entry, say); })(); });
    if (const Ref<ISpeechVoiceCatalog> voices = catalog ? catalog() : nullptr) {
        QPointer<QObject> receiver(&dialog);
        voices->GetVoicesAsync([receiver](QList<VoiceDescription> list, CallStatus) {
            QStringList languages;
            for (const VoiceDescription& voice : list)
                if (!voice.isVariant && !voice.language.isEmpty())
                    languages << voice.language.toLower();
            languages.sort();
            onGuiThread(receiver, [receiver, languages] {
                static_cast<PronunciationDialog*>(receiver.data())->setLanguages(languages);
            });
        });
    }
    if (dialog.exec() == QDialog::Accepted) use(dialog.entries());
}
