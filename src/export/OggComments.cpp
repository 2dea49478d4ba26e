#include "export/OggComments.h"

#include <ogg/ogg.h>

#include <QCoreApplication>
#include <QIODevice>
#include <cmath>
#include <cstring>
#include <optional>

namespace {

constexpr long kReadBytes = 64 * 1024;

QString damaged() {
    return QCoreApplication::translate("OggComments",
                                       "The audio just written could not be read back.");
}

/// Pages of a device, one at a time, through libogg's sync layer.
class PageReader {
public:
    explicit PageReader(QIODevice& device) : in(device) { ogg_sync_init(&sync); }
    ~PageReader() { ogg_sync_clear(&sync); }
    PageReader(const PageReader&) = delete;
    PageReader& operator=(const PageReader&) = delete;

    /// 1 with the next page, 0 at the end, -1 when the stream is damaged or cannot be read.
    int next(ogg_page& page) {
        while (true) {
            const int got = ogg_sync_pageout(&sync, &page);
            if (got == 1) return 1;
            if (got < 0) return -1;  // bytes skipped: our own file never has any
            char* buffer = ogg_sync_buffer(&sync, kReadBytes);
            if (!buffer) return -1;
            const qint64 read = in.read(buffer, kReadBytes);
            if (read < 0) return -1;
            if (read == 0) return sync.fill > sync.returned ? -1 : 0;  // a cut-off page
            ogg_sync_wrote(&sync, long(read));
        }
    }

private:
    QIODevice& in;
    ogg_sync_state sync;
};

/// A logical stream's state, cleared on every path.
class Stream {
public:
    explicit Stream(int serial) { ogg_stream_init(&state, serial); }
    ~Stream() { ogg_stream_clear(&state); }
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;
    ogg_stream_state state;
};

bool writePage(QIODevice& out, const ogg_page& page) {
    return out.write(reinterpret_cast<const char*>(page.header), page.header_len) ==
               page.header_len &&
           out.write(reinterpret_cast<const char*>(page.body), page.body_len) == page.body_len;
}

uint32_t readLe32(const QByteArray& data, qsizetype at) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | uint8_t(data[at + i]);
    return value;
}

void appendLe32(QByteArray& data, uint32_t value) {
    for (int i = 0; i < 4; ++i) data.append(char((value >> (8 * i)) & 0xff));
}

/// The comment packet with `added` after its own comments; none when it is malformed.
/// Vorbis: "\x03vorbis", vendor, count, comments, framing bit. Opus: "OpusTags", vendor, count,
/// comments, and data of its own after them, kept as it is.
std::optional<QByteArray> withComments(const QByteArray& packet, qsizetype magicLength,
                                       const QList<QByteArray>& added) {
    qsizetype at = magicLength;
    const auto has = [&](qsizetype bytes) { return bytes >= 0 && packet.size() - at >= bytes; };
    if (!has(4)) return std::nullopt;
    at += 4 + qsizetype(readLe32(packet, at));  // the vendor
    if (!has(4)) return std::nullopt;
    const qsizetype countAt = at;
    const uint32_t count = readLe32(packet, at);
    at += 4;
    for (uint32_t i = 0; i < count; ++i) {
        if (!has(4)) return std::nullopt;
        const qsizetype length = readLe32(packet, at);
        at += 4;
        if (!has(length)) return std::nullopt;
        at += length;
    }
    QByteArray result = packet.left(countAt);
    appendLe32(result, count + uint32_t(added.size()));
    result.append(packet.mid(countAt + 4, at - countAt - 4));
    for (const QByteArray& comment : added) {
        appendLe32(result, uint32_t(comment.size()));
        result.append(comment);
    }
    result.append(packet.mid(at));
    return result;
}

void setPageNumber(ogg_page& page, long number) {
    // Bytes 18 to 21 of a page header (RFC 3533); libogg then sets the checksum again.
    for (int i = 0; i < 4; ++i) page.header[18 + i] = static_cast<unsigned char>(number >> (8 * i));
    ogg_page_checksum_set(&page);
}

}  // namespace

QList<QByteArray> chapterComments(const QList<ChapterMark>& marks) {
    QList<QByteArray> comments;
    for (qsizetype i = 0; i < marks.size(); ++i) {
        const qint64 ms = std::llround(std::max(0.0, marks[i].seconds) * 1000);
        const QString time = QStringLiteral("%1:%2:%3.%4")
                                 .arg(ms / 3600000, 2, 10, QLatin1Char('0'))
                                 .arg(ms / 60000 % 60, 2, 10, QLatin1Char('0'))
                                 .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'))
                                 .arg(ms % 1000, 3, 10, QLatin1Char('0'));
        const QByteArray key =
            QByteArrayLiteral("CHAPTER") + QByteArray::number(i + 1).rightJustified(3, '0');
        comments.append(key + '=' + time.toLatin1());
        comments.append(key + "NAME=" + marks[i].title.toUtf8());
    }
    return comments;
}

QString copyOggWithComments(QIODevice& in, QIODevice& out, const QList<QByteArray>& comments) {
    PageReader reader(in);
    ogg_page page;
    if (reader.next(page) != 1 || !ogg_page_bos(&page)) return damaged();
    const int serial = ogg_page_serialno(&page);
    Stream source(serial);

    // The header packets, which libsndfile ends on a page of their own, as both codecs ask.
    QList<QByteArray> headers;
    int headerCount = 0;
    qsizetype magicLength = 0;
    long headerPages = 0;
    bool more = true;
    while (headerCount == 0 || headers.size() < headerCount) {
        if (!more || ogg_page_serialno(&page) != serial ||
            ogg_stream_pagein(&source.state, &page) != 0)
            return damaged();
        ++headerPages;
        ogg_packet packet;
        while (ogg_stream_packetout(&source.state, &packet) == 1) {
            headers.append(
                QByteArray(reinterpret_cast<const char*>(packet.packet), qsizetype(packet.bytes)));
            if (headers.size() == 1) {
                if (headers[0].startsWith("\x01vorbis")) {
                    headerCount = 3;
                    magicLength = 7;
                } else if (headers[0].startsWith("OpusHead")) {
                    headerCount = 2;
                    magicLength = 8;
                } else {
                    return damaged();
                }
            }
        }
        if (headerCount == 0 || headers.size() < headerCount) more = reader.next(page) == 1;
    }
    // Audio sharing the last header page would have to be paged anew; it never does.
    if (headers.size() != headerCount) return damaged();
    const std::optional<QByteArray> comment = withComments(headers[1], magicLength, comments);
    if (!comment) return damaged();
    headers[1] = *comment;

    const QString cannotWrite =
        QCoreApplication::translate("OggComments", "The audio could not be written: %1");
    Stream target(serial);
    long pagesWritten = 0;
    for (qsizetype i = 0; i < headers.size(); ++i) {
        ogg_packet packet{};
        packet.packet = reinterpret_cast<unsigned char*>(headers[i].data());
        packet.bytes = long(headers[i].size());
        packet.b_o_s = i == 0;
        packet.granulepos = 0;
        packet.packetno = i;
        if (ogg_stream_packetin(&target.state, &packet) != 0) return damaged();
        // The identification header alone on the first page; the others end on a page too.
        if (i == 0 || i == headers.size() - 1) {
            while (ogg_stream_flush(&target.state, &page) != 0) {
                if (!writePage(out, page)) return cannotWrite.arg(out.errorString());
                ++pagesWritten;
            }
        }
    }

    const long shift = pagesWritten - headerPages;
    int got;
    while ((got = reader.next(page)) == 1) {
        if (shift != 0 && ogg_page_serialno(&page) == serial)
            setPageNumber(page, ogg_page_pageno(&page) + shift);
        if (!writePage(out, page)) return cannotWrite.arg(out.errorString());
    }
    return got == 0 ? QString() : damaged();
}
