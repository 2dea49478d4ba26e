#pragma once

// A book written with Qt's PDF writer, for the PDF reader's tests and benchmark: paragraphs
// laid out line by line (the first line indented) over as many pages as they take, a running
// header that carries the page number, and the page number in roman numerals at the foot.
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QRandomGenerator>
#include <QStringList>

namespace PdfBook {

inline QString romanNumeral(int number) {
    static const std::pair<int, const char*> digits[] = {
        {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
        {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},    {4, "iv"},  {1, "i"}};
    QString out;
    for (const auto& [value, text] : digits)
        for (; number >= value; number -= value) out += QLatin1String(text);
    return out;
}

/// Writes about `pages` pages to path and returns the paragraphs as a reader should give
/// them back. The same seed gives the same book.
inline QStringList write(const QString& path, int pages, quint32 seed = 1) {
    static const char* const words[] = {
        "the",   "reader", "speaks", "every",  "line",  "of",       "this",     "long",
        "text",  "aloud",  "café",   "naïve",  "and",   "then",     "stops",    "when",
        "asked", "Größe",  "Köln",   "Łódź",   "river", "mountain", "Besançon", "quietly",
        "over",  "a",      "bridge", "train,", "night", "morning.", "window",   "letters"};
    QPdfWriter writer(path);
    writer.setTitle(QStringLiteral("A Long Journey"));
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(72);
    QPainter painter(&writer);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    const double margin = 60, top = 70, bottom = 842 - 70, width = 595 - 2 * margin;
    const double indent = 20, pitch = metrics.lineSpacing();

    int page = 1;
    double y = top;
    const auto frame = [&] {
        painter.drawText(QPointF(margin, 36),
                         QStringLiteral("A Long Journey \u2014 page %1").arg(page));
        const QString number = romanNumeral(page);
        painter.drawText(QPointF(595 / 2.0 - metrics.horizontalAdvance(number) / 2, 820), number);
    };
    frame();
    QRandomGenerator random(seed);
    QStringList paragraphs;
    while (page <= pages) {
        QStringList paragraph;
        const int count = 40 + int(random.bounded(80));
        for (int i = 0; i < count; ++i)
            paragraph << QString::fromUtf8(words[random.bounded(int(std::size(words)))]);
        paragraph.front()[0] = paragraph.front()[0].toUpper();
        paragraphs << paragraph.join(u' ');
        qsizetype next = 0;
        bool first = true;
        while (next < paragraph.size()) {
            const double left = margin + (first ? indent : 0);
            QString line = paragraph[next++];
            while (next < paragraph.size() &&
                   metrics.horizontalAdvance(line + u' ' + paragraph[next]) <=
                       width - (left - margin))
                line += u' ' + paragraph[next++];
            if (y + pitch > bottom) {
                writer.newPage();
                ++page;
                frame();
                y = top;
            }
            y += pitch;
            painter.drawText(QPointF(left, y), line);
            first = false;
        }
        y += pitch / 3;
    }
    return paragraphs;
}

}  // namespace PdfBook
