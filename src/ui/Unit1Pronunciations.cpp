// The pronunciation dictionary in the window: "Pronunciations…" in the Tools menu.
#include <QAction>
#include <QMenu>

#include "platform/ErrorBoundary.h"
#include "platform/Errors.h"
#include "speech/SpeechLib_TLB.h"
#include "ui/PronunciationBook.h"
#include "ui/Unit1.h"

// Adds a Tools menu item that starts disabled, then wraps a pronunciation source and path in a
// PronunciationBook whose loaded signal enables it. The item must be built before
// usePronunciations runs, because the signal is connected to it. A click opens the book's editor
// with two callbacks into the window.
void TForm1::buildPronunciationCommand() {
    Tools1->addSeparator();
    Pronunciations1 = new QAction(tr("Pron&unciations…"), this);
    Pronunciations1->setObjectName(QStringLiteral("Pronunciations1"));
    Pronunciations1->setEnabled(false);  // until the dictionary is read
    Tools1->addAction(Pronunciations1);
    connect(Pronunciations1, &QAction::triggered, this,
            guarded(this, &TForm1::Pronunciations1Click));
}

void TForm1::usePronunciations(std::shared_ptr<PronunciationSource> source, const QString& path) {
    Pronunciations = new PronunciationBook(std::move(source), path, this);
    Pronunciations->setObjectName(QStringLiteral("Pronunciations"));
    // Connected before load() is called, so the signal is not missed even if it is emitted during
    // that call.
    connect(Pronunciations, &PronunciationBook::loaded, Pronunciations1,
            guarded([this] { Pronunciations1->setEnabled(true); }));
    Pronunciations->load();
}

void TForm1::Pronunciations1Click() {
    if (!Pronunciations || !Pronunciations->isLoaded()) return;
    // The voice catalog is queried whenever the callback runs, not once at the click.
    Pronunciations->edit(
        this,
        [this]() -> Ref<ISpeechVoiceCatalog> {
            try {
                return queryInterface<ISpeechVoiceCatalog>(SpVoice1->DefaultInterface());
            } catch (const Exception&) {
                return nullptr;  // no voice object now: only "all" is offered
            }
        },
        [this](const QString& text) { SpeakPhrase(text); });
}
