#include "ui/PronunciationBook.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QThreadPool>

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

void PronunciationBook::load() {
    QPointer<QObject> self(this);
    QThreadPool::globalInstance()->start([self, path = path, source = source] {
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
    source->replace(std::make_shared<const PronunciationMatcher>(entries));
    QPointer<QObject> self(this);
    QThreadPool::globalInstance()->start([self, path = path, entries] {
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
    // The dictionary in use plus the entry said for a mark, for this one utterance only: the
    // engine takes its snapshot when the text is handed over.
    const std::shared_ptr<const PronunciationMatcher> saved = source->current();
    QList<PronunciationEntry> preview = current;
    preview.append(PronunciationEntry{QString(QChar(kSayItMark)), entry.said, QStringLiteral("all"),
                                      false, false, false});
    source->replace(std::make_shared<const PronunciationMatcher>(preview));
    say(QString(QChar(kSayItMark)));
    source->replace(saved);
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
