// The word prediction model file's reader (src/prediction) under fuzzing: whatever the file
// holds, reading it never crashes, reports at most one problem, suggests at most five
// non-empty words, and what it kept is written back as a file that reads without a problem
// and writes the same bytes again.
#include <QFile>

#include "FuzzChecks.h"
#include "prediction/LanguageModel.h"
#include "prediction/ModelFile.h"
#include "prediction/WordPredictor.h"

namespace FuzzChecks {

QString checkPredictionModel(QByteArrayView input, const QString& folder) {
    const QString language = QStringLiteral("en");
    WordPredictor predictor(folder, [](const QString&) { return QStringList{"seed", "seeds"}; });
    {
        QFile file(predictor.filePath(language));
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(input.data(), input.size()) != input.size())
            return QStringLiteral("cannot write the input");
    }
    for (const QString& before : {QString(), QStringLiteral("s"), QStringLiteral("The a ")}) {
        const QStringList shown = predictor.suggest(before, language);
        if (shown.size() > 5) return QStringLiteral("more than five suggestions");
        for (const QString& word : shown)
            if (word.isEmpty()) return QStringLiteral("an empty suggestion");
    }
    if (predictor.takeProblems().size() > 1) return QStringLiteral("more than one problem");

    const QByteArray written = ModelFile::write(predictor.model(language));
    LanguageModel again;
    const ModelFile::ReadReport report = ModelFile::read(written, again);
    if (report.skipped != 0)
        return QStringLiteral("a written file has %1 damaged lines, the first %2")
            .arg(report.skipped)
            .arg(report.firstSkipped);
    if (ModelFile::write(again) != written) return QStringLiteral("written twice, not the same");
    QFile::remove(predictor.filePath(language));
    return {};
}

}  // namespace FuzzChecks
