#include "documents/PdfReader.h"

#include <poppler-qt6.h>

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <deque>
#include <exception>
#include <new>
#include <optional>
#include <thread>
#include <vector>

#include "documents/DocumentErrors.h"
#include "documents/PlainTextBuilder.h"

namespace {

// Pages on each side a header or footer is compared with: two, so that the alternating
// headers of left and right pages are found too.
constexpr int neighbourPages = 2;
// A piece goes out after the first page, then every few pages.
constexpr int pagesPerPiece = 8;
// Outlines are trees read from the file: bounded, so a damaged one cannot run away.
constexpr int maxOutlineDepth = 32;
constexpr int maxOutlineItems = 100000;

void quiet(const QString&, const QVariant&) {}

// Poppler reports every oddity of a damaged file on stderr unless told otherwise; the
// reader says what matters itself.
void silencePoppler() {
    static const bool silenced = [] {
        Poppler::setDebugErrorFunction(quiet, QVariant());
        return true;
    }();
    Q_UNUSED(silenced);
}

// A line of text as poppler laid it out: its words in reading order, joined.
struct Line {
    QString text;
    QRectF box;
    double base = 0;       // bottom of its first word: steadier than the box's
    double firstWord = 0;  // width of its first word
    // The edges of the column the line is in, over the lines of its page.
    double left = 0;
    double right = 0;

    double height() const { return box.height(); }
};

// Pages read before the first piece can go, and in each later turn.
constexpr int kFirstBatch = 4;
constexpr int kBatch = 16;

struct Page {
    int index = 0;
    double height = 0;
    std::vector<Line> lines;  // reading order
    // The lines that may be a header (at the top) or a footer (at the bottom), with the
    // text they are compared by.
    struct Edge {
        size_t line;
        QString key;
    };
    std::vector<Edge> top, bottom;
};

struct OutlineEntry {
    QString title;
    int page = 0;  // 0-based
    int level = 1;
};

// A paragraph being gathered; it may go on over the next page.
struct Paragraph {
    QString text;
    int startPage = 0;
    QList<OutlineEntry> chapters;
    Line last;
};

QString keyOf(QStringView text) {
    return text.toString().simplified().toCaseFolded();
}

// The same line on every page whatever its page number: digits are one mark.
QString repeatKeyOf(const QString& text) {
    static const QRegularExpression digits(QStringLiteral("\\d+"));
    return keyOf(QString(text).replace(digits, QStringLiteral("#")));
}

// "3", "- 3 -", "Page 3", "3 / 120", "iv", "Seite 3 von 9".
bool isPageNumber(const QString& text) {
    static const QRegularExpression number(
        QStringLiteral("^[-–—\\[(]?\\s*(?:(?:page|p\\.|pg\\.|seite|s\\.)\\s*)?"
                       "(?:\\d{1,6}|(?=[ivxlcdm])m{0,4}(?:cm|cd|d?c{0,3})(?:xc|xl|l?x{0,3})"
                       "(?:ix|iv|v?i{0,3}))"
                       "(?:\\s*(?:/|of|von|de|sur)\\s*\\d{1,6})?\\s*[-–—\\])]?$"),
        QRegularExpression::CaseInsensitiveOption);
    return number.match(text.trimmed()).hasMatch();
}

bool isLetterHyphen(QStringView text) {
    if (text.size() < 2) return false;
    const QChar end = text.back();
    return (end == u'-' || end == u'\u2010' || end == QChar::SoftHyphen) &&
           text[text.size() - 2].isLetter();
}

// Joins the next line to a paragraph: a word hyphenated at the line's end is made whole
// again; a hyphen before a capital is kept, as in "Jean-Paul".
void appendLine(QString& paragraph, const QString& line) {
    if (paragraph.isEmpty()) {
        paragraph = line;
        return;
    }
    if (isLetterHyphen(paragraph) && !line.isEmpty()) {
        if (paragraph.back() == QChar::SoftHyphen || line.front().isLower()) paragraph.chop(1);
        paragraph += line;
        return;
    }
    paragraph += u' ';
    paragraph += line;
}

std::vector<Line> linesOf(const Poppler::Page& page) {
    std::vector<Line> lines;
    const auto words = page.textList();
    const Poppler::TextBox* previous = nullptr;
    for (const auto& word : words) {
        const QRectF box = word->boundingBox();
        // poppler links the words of one line; a word no one points to starts a line.
        if (!previous || previous->nextWord() != word.get()) {
            lines.emplace_back();
            Line& line = lines.back();
            line.box = box;
            line.base = box.bottom();
            line.firstWord = box.width();
        } else {
            if (previous->hasSpaceAfter()) lines.back().text += u' ';
            lines.back().box |= box;
        }
        lines.back().text += word->text();
        previous = word.get();
    }
    std::erase_if(lines, [](const Line& line) { return line.text.trimmed().isEmpty(); });
    return lines;
}

Page readPage(const Poppler::Document& document, int index) {
    Page page;
    page.index = index;
    const std::unique_ptr<Poppler::Page> source = document.page(index);
    if (!source) return page;
    page.height = source->pageSizeF().height();
    page.lines = linesOf(*source);

    // Headers and footers: the two lines nearest the top and the bottom, within a fifth of
    // the page's height from its edge.
    std::vector<size_t> byTop(page.lines.size());
    for (size_t i = 0; i < byTop.size(); ++i) byTop[i] = i;
    std::stable_sort(byTop.begin(), byTop.end(), [&](size_t a, size_t b) {
        return page.lines[a].box.top() < page.lines[b].box.top();
    });
    const double band = page.height / 5;
    for (size_t i = 0; i < byTop.size() && page.top.size() < 2; ++i)
        if (page.lines[byTop[i]].box.bottom() < band)
            page.top.push_back({byTop[i], repeatKeyOf(page.lines[byTop[i]].text)});
    for (size_t i = byTop.size(); i > 0 && page.bottom.size() < 2; --i)
        if (page.lines[byTop[i - 1]].box.top() > page.height - band)
            page.bottom.push_back({byTop[i - 1], repeatKeyOf(page.lines[byTop[i - 1]].text)});
    return page;
}

void flattenOutline(const QVector<Poppler::OutlineItem>& items, int level,
                    QList<OutlineEntry>& entries, int pages) {
    if (level > maxOutlineDepth) return;
    for (const Poppler::OutlineItem& item : items) {
        if (entries.size() >= maxOutlineItems) return;
        const QSharedPointer<const Poppler::LinkDestination> destination = item.destination();
        const QString title = item.name().simplified();
        if (destination && item.externalFileName().isEmpty() && !title.isEmpty()) {
            const int page = destination->pageNumber() - 1;
            if (page >= 0 && page < pages) entries.append({title, page, level});
        }
        if (item.hasChildren()) flattenOutline(item.children(), level + 1, entries, pages);
    }
}

// Turns pages into paragraphs and paragraphs into pieces, a page at a time once the pages
// around it are known.
class PageFlow {
public:
    PageFlow(const DocumentReadRequest& readRequest, QList<OutlineEntry> outline)
        : request(readRequest), chapters(std::move(outline)) {
        // Chapters in the order of their pages; those of one page in the outline's order.
        std::stable_sort(
            chapters.begin(), chapters.end(),
            [](const OutlineEntry& a, const OutlineEntry& b) { return a.page < b.page; });
    }

    /// A page read: every page whose neighbours are now known is finished.
    void add(Page page) {
        window.push_back(std::move(page));
        while (finished + 1 + neighbourPages <= window.back().index) {
            finishPage(finished + 1);
            trimWindow();
        }
    }

    /// The last page was read: the rest goes out.
    void finish() {
        while (finished + 1 <= (window.empty() ? finished : window.back().index)) {
            finishPage(finished + 1);
            trimWindow();
        }
        closeParagraph();
        deliver();
    }

    bool anyText() const { return position() > 0; }

private:
    qsizetype position() const { return taken + text.pendingSize(); }

    void trimWindow() {
        while (!window.empty() && window.front().index < finished + 1 - neighbourPages)
            window.pop_front();
    }

    const Page* pageAt(int index) const {
        for (const Page& page : window)
            if (page.index == index) return &page;
        return nullptr;
    }

    bool isChapterTitle(const Line& line, int page) const {
        const QString key = keyOf(line.text);
        for (const OutlineEntry& chapter : chapters)
            if (chapter.page == page && keyOf(chapter.title) == key) return true;
        return false;
    }

    // Whether the same line stands at the same edge of a neighbouring page.
    bool repeats(const Page& page, const QString& key, bool atTop) const {
        for (int other = page.index - neighbourPages; other <= page.index + neighbourPages;
             ++other) {
            const Page* neighbour = other == page.index ? nullptr : pageAt(other);
            if (!neighbour) continue;
            for (const Page::Edge& edge : atTop ? neighbour->top : neighbour->bottom)
                if (edge.key == key) return true;
        }
        return false;
    }

    std::vector<Line> bodyOf(const Page& page) const {
        std::vector<bool> dropped(page.lines.size(), false);
        for (const bool atTop : {true, false})
            for (const Page::Edge& edge : atTop ? page.top : page.bottom)
                if (!isChapterTitle(page.lines[edge.line], page.index) &&
                    (isPageNumber(page.lines[edge.line].text) || repeats(page, edge.key, atTop)))
                    dropped[edge.line] = true;
        std::vector<Line> body;
        for (size_t i = 0; i < page.lines.size(); ++i)
            if (!dropped[i]) body.push_back(page.lines[i]);
        return body;
    }

    // The edges of each line's column: the lines beside it that share most of its width.
    static void measureColumns(std::vector<Line>& lines) {
        for (Line& line : lines) {
            line.left = line.box.left();
            line.right = line.box.right();
            for (const Line& other : lines) {
                const double shared = std::min(line.box.right(), other.box.right()) -
                                      std::max(line.box.left(), other.box.left());
                if (shared <= 0.5 * std::min(line.box.width(), other.box.width())) continue;
                line.left = std::min(line.left, other.box.left());
                line.right = std::max(line.right, other.box.right());
            }
        }
    }

    // The usual distance between the baselines of two lines of one paragraph, as a share of
    // their height: a low quantile, so that the wider gaps between paragraphs stand out.
    static double usualPitch(const std::vector<Line>& lines) {
        std::vector<double> pitches;
        for (size_t i = 1; i < lines.size(); ++i) {
            const Line &above = lines[i - 1], &below = lines[i];
            const double height = std::max(above.height(), below.height());
            if (height <= 0 || !similarHeight(above, below)) continue;
            const double pitch = below.base - above.base;
            if (pitch > 0.5 * height) pitches.push_back(pitch / height);
        }
        if (pitches.size() < 2) return 0;
        std::sort(pitches.begin(), pitches.end());
        return pitches[pitches.size() / 4];
    }

    static bool similarHeight(const Line& a, const Line& b) {
        const double low = std::min(a.height(), b.height()),
                     high = std::max(a.height(), b.height());
        return high <= 1.2 * low;
    }

    // Whether the first word of next would have fitted at the end of line: then the line
    // ended where its paragraph did. A hyphenated end always goes on.
    static bool endsShort(const Line& line, const Line& next) {
        if (isLetterHyphen(line.text)) return false;
        const double room = line.right - line.box.right();
        return room > next.firstWord + 0.5 * line.height();
    }

    static bool indented(const Line& line, const Line& previous) {
        const double em = line.height();
        return line.box.left() > line.left + 0.6 * em &&
               previous.box.left() < line.box.left() - 0.6 * em;
    }

    static bool startsParagraph(const Line& previous, const Line& line, double pitch) {
        if (!similarHeight(previous, line)) return true;
        const double height = std::max(previous.height(), line.height());
        if (line.box.top() > previous.box.top() + 0.2 * height) {
            // Below the line before: a wider gap than usual parts two paragraphs.
            const double gap = (line.base - previous.base) / height;
            if (pitch > 0 ? gap > 1.25 * pitch + 0.05 : gap > 1.6) return true;
            if (indented(line, previous)) return true;
        }
        // Otherwise a new column or block: the paragraph goes on there when its line was full.
        return endsShort(previous, line);
    }

    // The first line of a page after the last one of the paragraph before it.
    static bool startsParagraphOverPage(const Line& previous, const Line& line) {
        if (!similarHeight(previous, line)) return true;
        if (line.box.left() > line.left + 0.6 * line.height()) return true;
        return endsShort(previous, line);
    }

    void finishPage(int index) {
        finished = index;
        const Page* page = pageAt(index);
        std::vector<Line> body = page ? bodyOf(*page) : std::vector<Line>{};
        measureColumns(body);
        const double pitch = usualPitch(body);
        const bool chapterHere =
            std::any_of(chapters.begin(), chapters.end(),
                        [&](const OutlineEntry& c) { return c.page == index; });

        std::deque<Paragraph> closed;
        for (size_t i = 0; i < body.size(); ++i) {
            const Line& line = body[i];
            bool starts = true;
            if (open) {
                starts = i == 0 ? chapterHere || startsParagraphOverPage(open->last, line)
                                : startsParagraph(open->last, line, pitch);
            }
            if (starts) {
                if (open) closed.push_back(std::move(*open));
                open = Paragraph{};
                open->startPage = index;
            }
            appendLine(open->text, line.text);
            open->last = line;
        }
        placeChapters(index, closed);
        for (const Paragraph& paragraph : closed) put(paragraph);
        ++pagesSincePiece;
        if (index == 0 || pagesSincePiece >= pagesPerPiece) deliver();
    }

    // Gives each chapter of this page to the paragraph that starts with its title, or else
    // to the first paragraph that starts on the page.
    void placeChapters(int index, std::deque<Paragraph>& closed) {
        std::vector<Paragraph*> started;
        for (Paragraph& paragraph : closed)
            if (paragraph.startPage == index) started.push_back(&paragraph);
        if (open && open->startPage == index) started.push_back(&*open);
        QList<OutlineEntry> here;
        for (const OutlineEntry& chapter : chapters)
            if (chapter.page == index) here.append(chapter);
        if (started.empty()) {
            carried += here;
            return;
        }
        started.front()->chapters += carried;
        carried.clear();
        size_t at = 0;
        for (const OutlineEntry& chapter : here) {
            const QString title = keyOf(chapter.title);
            for (size_t i = at; i < started.size(); ++i)
                if (keyOf(QStringView(started[i]->text).left(title.size() * 2 + 16))
                        .startsWith(title)) {
                    at = i;
                    break;
                }
            started[at]->chapters.append(chapter);
        }
    }

    void put(const Paragraph& paragraph) {
        const qsizetype before = position();
        text.addParagraph(paragraph.text);
        const qsizetype after = position();
        QList<OutlineEntry> marks = paragraph.chapters;
        if (after == before) {
            // Nothing to read in it: its chapters start at the next one.
            carried = marks + carried;
            return;
        }
        const qsizetype start = before == 0 ? 0 : before + 2;
        for (const OutlineEntry& chapter : marks)
            pendingChapters.append({chapter.title, start, chapter.level});
    }

    // Chapters still carried point at pages after the last paragraph's start, with no text
    // of their own: they are left out.
    void closeParagraph() {
        if (!open) return;
        put(*open);
        open.reset();
    }

    void deliver() {
        pagesSincePiece = 0;
        if (text.pendingSize() == 0 && pendingChapters.isEmpty()) return;
        DocumentPiece piece = text.take();
        taken += piece.text.size();
        piece.chapters = std::move(pendingChapters);
        pendingChapters = {};
        request.deliver(std::move(piece));
    }

    const DocumentReadRequest& request;
    QList<OutlineEntry> chapters;
    std::deque<Page> window;
    int finished = -1;  // the last page finished
    int pagesSincePiece = 0;
    std::optional<Paragraph> open;
    QList<OutlineEntry> carried;  // chapters waiting for a paragraph to start
    PlainTextBuilder text;
    qsizetype taken = 0;
    QList<DocumentChapter> pendingChapters;
};

// Whether the file ends as a PDF does; a file cut short loses its end marker, and poppler
// would read what it can of it without a word.
bool endsComplete(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(QCoreApplication::translate("TextFiles", "Cannot open file \"%1\". %2")
                              .arg(path, file.errorString()));
    const qint64 tail = 1024;
    if (file.size() > tail) file.seek(file.size() - tail);
    return file.read(tail).contains("%%EOF");
}

DocumentReadResult readPdf(const DocumentReadRequest& request) {
    silencePoppler();
    if (!endsComplete(request.path))
        throw DocumentErrors::damaged(
            request.path, QCoreApplication::translate("PdfReader", "it is not a complete PDF."));
    std::unique_ptr<Poppler::Document> document = Poppler::Document::load(request.path);
    QByteArray password;  // the one that unlocked it, for a second copy
    if (!document)
        throw DocumentErrors::damaged(
            request.path,
            QCoreApplication::translate("PdfReader", "its structure cannot be read."));

    DocumentReadResult result;
    result.format = DocumentFormat::Pdf;
    if (document->isLocked()) {
        if (request.password.isEmpty()) {
            result.outcome = DocumentReadOutcome::PasswordNeeded;
            return result;
        }
        // Passwords are Latin-1 in older PDFs and UTF-8 in those of AES-256.
        const QByteArray latin1 = request.password.toLatin1();
        const QByteArray utf8 = request.password.toUtf8();
        password = latin1;
        document->unlock(latin1, latin1);
        if (document->isLocked() && utf8 != latin1) {
            password = utf8;
            document->unlock(utf8, utf8);
        }
        if (document->isLocked()) {
            result.outcome = DocumentReadOutcome::PasswordWrong;
            return result;
        }
    }
    const int pages = document->numPages();
    if (pages <= 0)
        throw DocumentErrors::damaged(request.path,
                                      QCoreApplication::translate("PdfReader", "it has no pages."));
    result.title = document->info(QStringLiteral("Title")).simplified();

    QList<OutlineEntry> outline;
    flattenOutline(document->outline(), 1, outline, pages);
    PageFlow flow(request, std::move(outline));
    // A long document is read by two threads, each with a copy of the document of its own (a
    // poppler document is used by one thread at a time): the pages of a batch are split
    // between them and handed on in order. The first batch is small, so the first text comes
    // at once.
    std::unique_ptr<Poppler::Document> copy;
    if (pages >= 2 * kFirstBatch && std::thread::hardware_concurrency() > 1) {
        copy = Poppler::Document::load(request.path, password, password);
        if (copy && copy->isLocked()) copy.reset();
    }
    for (int first = 0; first < pages;) {
        if (request.stop.stop_requested()) {
            result.outcome = DocumentReadOutcome::Cancelled;
            return result;
        }
        const int end = std::min(pages, first + (first == 0 ? kFirstBatch : kBatch));
        std::vector<Page> batch(size_t(end - first));
        const int split = copy ? first + (end - first) / 2 : end;
        std::exception_ptr helperFailed;
        std::thread helper;
        if (split < end)
            helper = std::thread([&] {
                try {
                    for (int index = split; index < end; ++index)
                        batch[size_t(index - first)] = readPage(*copy, index);
                } catch (...) {
                    helperFailed = std::current_exception();
                }
            });
        std::exception_ptr failed;
        try {
            for (int index = first; index < split; ++index)
                batch[size_t(index - first)] = readPage(*document, index);
        } catch (...) {
            failed = std::current_exception();
        }
        if (helper.joinable()) helper.join();
        if (failed) std::rethrow_exception(failed);
        if (helperFailed) std::rethrow_exception(helperFailed);
        for (Page& page : batch) flow.add(std::move(page));
        first = end;
    }
    flow.finish();
    if (!flow.anyText()) throw DocumentErrors::onlyImages(request.path);
    return result;
}

}  // namespace

namespace PdfReader {

DocumentReadResult read(const DocumentReadRequest& request) {
    try {
        return readPdf(request);
    } catch (const std::bad_alloc&) {
        throw EFOpenError(
            QCoreApplication::translate("TextFiles", "Cannot open file \"%1\". %2")
                .arg(request.path,
                     QCoreApplication::translate("TextFiles",
                                                 "There is not enough memory to hold the file")));
    }
}

}  // namespace PdfReader
