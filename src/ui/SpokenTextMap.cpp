#include "ui/SpokenTextMap.h"

#include <algorithm>

SpokenTextMap::SpokenTextMap(QString spokenText, qsizetype utteranceStart)
    : spoken(std::move(spokenText)),
      start(std::clamp<qsizetype>(utteranceStart, 0, spoken.size())) {}

int SpokenTextMap::documentPosition(qsizetype utteranceOffset) const {
    const qsizetype offset = std::clamp<qsizetype>(start + utteranceOffset, 0, spoken.size());
    if (offset < scannedTo) {
        scannedTo = 0;  // a step back (rare): count again from the top
        crsBefore = 0;
    }
    const QChar* text = spoken.constData();
    for (qsizetype i = scannedTo; i < offset; ++i) {
        // Only a CR that opens a CR LF stands for nothing in the document: a lone CR in the
        // document's own text is kept as it is.
        if (text[i] == u'\r' && i + 1 < spoken.size() && text[i + 1] == u'\n') ++crsBefore;
    }
    scannedTo = offset;
    return int(offset - crsBefore);
}

qsizetype SpokenTextMap::spokenOffsetOf(const QString& spoken, int documentPosition) {
    // Each CR LF before the offset pushes it one further; count them until none is left.
    const QChar* text = spoken.constData();
    qsizetype offset = std::clamp<qsizetype>(documentPosition, 0, spoken.size());
    qsizetype scanned = 0;
    qsizetype crs = 0;
    while (scanned < offset) {
        for (; scanned < offset; ++scanned)
            if (text[scanned] == u'\r' && scanned + 1 < spoken.size() && text[scanned + 1] == u'\n')
                ++crs;
        offset = std::min(spoken.size(), qsizetype(documentPosition) + crs);
    }
    return offset;
}
