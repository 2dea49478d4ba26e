/*
 * Opens a zip archive, finds its parts by name and unpacks them, either whole into bytes or as a
 * stream under an XML reader. Both ways go through one device class, which charges a budget shared
 * by all the archive's parts and records a failure instead of throwing it. The archive turns that
 * record into an exception once the reading loop is over, so an XML part has to be ended with
 * finish or finishLeniently for its failure to be seen. The guard at the end of the file turns a
 * stop into a cancelled result and lack of memory into an open error.
 */
#include "documents/ZipArchive.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

#include <QCoreApplication>
#include <QDir>
#include <QIODevice>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <new>
#include <stdexcept>

/// One part as it is unpacked: counts every byte against the archive's budget and stops
/// at the first failure, which the archive then reports (an exception must not cross
/// QXmlStreamReader, which calls readData).
class ZipPartDevice : public QIODevice {
public:
    enum class Failure { None, Unpack, Budget, Stopped };

    // Reads whichever file is current in zip, so the caller selects the part first. The budget is
    // a reference to the archive's own count, so the archive must outlive the device.
    ZipPartDevice(QuaZip* zip, qint64& remaining, std::stop_token stopToken)
        : file(zip), budget(remaining), stop(std::move(stopToken)) {}

    bool start() {
        if (!file.open(QIODevice::ReadOnly)) {
            failure = Failure::Unpack;
            return false;
        }
        return open(QIODevice::ReadOnly);
    }
    // Unpacking only runs forward, so QIODevice must not try to seek or rely on a size.
    bool isSequential() const override { return true; }
    /// Reads what is left, so the part's checksum is checked at its end.
    void drain() {
        char buffer[16384];
        // These reads pass through readData, so the budget and the stop token hold for the rest of
        // the part too.
        while (read(buffer, sizeof buffer) > 0) {
        }
    }

    Failure failure = Failure::None;

protected:
    // Returns -1 both at the part's end and on failure; only the failure field tells them apart.
    // Either state is final, and later calls no longer touch the file.
    qint64 readData(char* data, qint64 maxSize) override {
        if (failure != Failure::None || ended) return -1;
        if (maxSize <= 0) return 0;  // QIODevice asks for nothing at times
        // Checked here too, as one token of a huge part may take seconds to parse.
        if (stop.stop_requested()) {
            failure = Failure::Stopped;
            return -1;
        }
        const qint64 count = file.read(data, maxSize);
        if (count < 0) {
            failure = Failure::Unpack;
            return -1;
        }
        if (count == 0) {
            ended = true;
            file.close();  // checks the checksum
            if (file.getZipError() != UNZ_OK) failure = Failure::Unpack;
            return -1;
        }
        // Charged after each read across all parts: with 10 bytes left, a read of 6 leaves 4 and
        // another 6 gives -2, which fails. Using up exactly the last byte is still allowed.
        budget -= count;
        if (budget < 0) {
            failure = Failure::Budget;
            return -1;
        }
        return count;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QuaZipFile file;
    qint64& budget;
    std::stop_token stop;
    bool ended = false;
};

namespace {

// Zero means that the normal limit applies.
std::atomic<qint64> testingBudget{0};

QString notComplete() {
    return QCoreApplication::translate("ZipDocuments", "it is not a complete zip archive");
}

}  // namespace

// Read when an archive is constructed, so it affects only archives opened later; zero or less
// selects the normal limit.
void setUnpackedBudgetForTesting(qint64 bytes) {
    testingBudget = bytes;
}

ZipArchive::ZipArchive(const QString& path, std::stop_token stop)
    : zipPath(path),
      file(path),
      zip(std::make_unique<QuaZip>(&file)),
      stopToken(std::move(stop)),
      remaining(testingBudget > 0 ? testingBudget.load() : DocumentErrors::maxUnpackedBytes) {
    // Names without the UTF-8 flag are read as UTF-8 too: what EPUB requires, and what
    // office programs write.
    zip->setFileNameCodec("UTF-8");
    // Unbuffered: unzip seeks before most of its reads, and each seek would throw away a
    // buffer of 16 KiB read for a header of a few bytes.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw EFOpenError(QCoreApplication::translate("TextFiles", "Cannot open file \"%1\". %2")
                              .arg(path, file.errorString()));
    if (!zip->open(QuaZip::mdUnzip)) throw damaged(notComplete());
    // The error is checked after listing as well, since a damaged directory may show only while
    // its entries are walked.
    const QStringList list = zip->getFileNameList();
    if (zip->getZipError() != UNZ_OK) throw damaged(notComplete());
    for (const QString& name : list) {
        names.insert(name);
        // Of two names that differ only in case, the later one in the list wins this lookup; the
        // exact lookup still finds both.
        namesByLowerCase.insert(name.toLower(), name);
    }
}

ZipArchive::~ZipArchive() = default;

// Prefers the exact name and falls back to one that differs in case. Returns the spelling stored
// in the archive, which is why callers can then select the part case-sensitively, or an empty
// string if there is none.
QString ZipArchive::find(const QString& name) const {
    if (names.contains(name)) return name;
    return namesByLowerCase.value(name.toLower());
}

EFOpenError ZipArchive::damaged(const QString& detail) const {
    return DocumentErrors::damaged(zipPath, detail);
}

QString ZipArchive::missingPart(const QString& name) {
    return QCoreApplication::translate("ZipDocuments", "its part \"%1\" is missing").arg(name);
}

// Called from the archive's own code after the reader has returned, where throwing is possible
// again.
void ZipArchive::checkDevice(const ZipPartDevice& device, const QString& name) const {
    switch (device.failure) {
        case ZipPartDevice::Failure::None:
            return;
        case ZipPartDevice::Failure::Stopped:
            throw ReadingStopped();
        case ZipPartDevice::Failure::Budget:
            throw DocumentErrors::tooLargeUnpacked(zipPath);
        case ZipPartDevice::Failure::Unpack:
            throw damaged(
                QCoreApplication::translate("ZipDocuments", "its part \"%1\" cannot be unpacked")
                    .arg(name));
    }
}

// Returns at most atMost bytes. A read cut off by that limit does not reach the part's end, so its
// checksum is not checked.
QByteArray ZipArchive::read(const QString& name, qint64 atMost) {
    const QString stored = find(name);
    if (stored.isEmpty() || !zip->setCurrentFile(stored, QuaZip::csSensitive))
        throw damaged(missingPart(name));
    ZipPartDevice device(zip.get(), remaining, stopToken);
    // The result needs no test: after a failed start the loop gets no bytes, and checkDevice
    // throws for the recorded failure.
    device.start();
    QByteArray bytes;
    char buffer[16384];
    // The last request shrinks to fit: with atMost at 20000, the first asks for 16384 bytes and,
    // if that is filled, the next for 3616.
    for (qint64 count;
         bytes.size() < atMost &&
         (count = device.read(buffer, std::min<qint64>(sizeof buffer, atMost - bytes.size()))) > 0;)
        bytes.append(buffer, count);
    checkDevice(device, name);
    return bytes;
}

// The reader pulls from the device, which uses the archive's zip and budget, so the archive must
// outlive this object.
ZipArchive::XmlPart::XmlPart(ZipArchive& archive, const QString& name)
    : zip(archive), partName(name) {
    const QString stored = archive.find(name);
    if (stored.isEmpty() || !archive.zip->setCurrentFile(stored, QuaZip::csSensitive))
        throw archive.damaged(missingPart(name));
    device =
        std::make_unique<ZipPartDevice>(archive.zip.get(), archive.remaining, archive.stopToken);
    if (!device->start()) archive.checkDevice(*device, name);
    xml.setDevice(device.get());
}

ZipArchive::XmlPart::~XmlPart() = default;

// Returns false for invalid XML, leaving the caller to accept what was read, but still throws if
// unpacking failed, was stopped or ran over the budget.
bool ZipArchive::XmlPart::finishLeniently() {
    if (!xml.hasError()) device->drain();
    // Comes before the XML result is judged, because a device that fails midway looks to the
    // parser like a document that ends too early.
    zip.checkDevice(*device, partName);
    return !xml.hasError();
}

void ZipArchive::XmlPart::finish() {
    if (!finishLeniently()) throw zip.invalidXml(partName, xml);
}

EFOpenError ZipArchive::invalidXml(const QString& name, const QXmlStreamReader& xml) const {
    return damaged(QCoreApplication::translate("ZipDocuments",
                                               "its part \"%1\" is not valid XML (line %2: %3)")
                       .arg(name)
                       .arg(xml.lineNumber())
                       .arg(xml.errorString()));
}

// Gives the archive name an href in part base points to: from "text/ch1.xhtml",
// "../img/a%20b.png#x" becomes "img/a b.png". A bare "#x" gives base itself, and a leading slash
// counts from the archive's root.
QString ZipArchive::resolve(const QString& base, QStringView href) {
    QStringView target = href;
    // Cut before decoding, so that an encoded %23 or %3F stays part of the file name.
    if (const qsizetype cut = target.indexOf(u'#'); cut >= 0) target = target.first(cut);
    if (const qsizetype cut = target.indexOf(u'?'); cut >= 0) target = target.first(cut);
    const QString decoded = QUrl::fromPercentEncoding(target.toUtf8());
    if (decoded.isEmpty()) return base;
    if (decoded.startsWith(u'/')) return QDir::cleanPath(decoded.mid(1));
    const qsizetype slash = base.lastIndexOf(u'/');
    return QDir::cleanPath(base.first(slash + 1) + decoded);
}

// Exceptions other than the three caught here pass through to the caller unchanged.
DocumentReadResult readGuarded(const QString& path, DocumentFormat format,
                               const std::function<DocumentReadResult()>& work) {
    try {
        return work();
    } catch (const ReadingStopped&) {
        DocumentReadResult result;
        result.format = format;
        result.outcome = DocumentReadOutcome::Cancelled;
        return result;
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    // Reached only from the two empty handlers above; a length_error means a container was asked
    // for more than it can ever hold.
    throw EFOpenError(
        QCoreApplication::translate("ZipDocuments",
                                    "Cannot open file \"%1\". There is not enough memory "
                                    "to read it.")
            .arg(path));
}
