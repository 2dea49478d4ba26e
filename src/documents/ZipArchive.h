#pragma once

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QString>
#include <QXmlStreamReader>
#include <functional>
#include <memory>
#include <stop_token>

#include "documents/Document.h"
#include "documents/DocumentErrors.h"

class QuaZip;
class ZipPartDevice;

/// The parts of a zip document (EPUB, DOCX, ODT), read under one budget: everything unpacked
/// from the archive counts against it as it is read, whatever the headers claim. Every failure
/// throws EFOpenError with the message of DocumentErrors.
class ZipArchive {
public:
    /// Opens path; throws DocumentErrors::damaged when it is not a complete zip archive. Once
    /// stop is requested, unpacking stops and ReadingStopped is thrown.
    ZipArchive(const QString& path, std::stop_token stop);
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    const QString& path() const { return zipPath; }
    /// The part's name as stored: the name itself, or a match ignoring case; empty when none.
    QString find(const QString& name) const;
    bool contains(const QString& name) const { return !find(name).isEmpty(); }

    /// A part, or its first atMost bytes when it is longer.
    QByteArray read(const QString& name, qint64 atMost);

    /// A part read as XML, streamed: loop on reader(), then call finish(), which throws for a
    /// part that could not be unpacked, went over the budget, or is not well-formed XML.
    class XmlPart {
    public:
        XmlPart(ZipArchive& archive, const QString& name);
        ~XmlPart();
        QXmlStreamReader& reader() { return xml; }
        void finish();
        /// As finish(), but returns false for XML that is not well-formed instead of throwing.
        bool finishLeniently();

    private:
        ZipArchive& zip;
        QString partName;
        std::unique_ptr<ZipPartDevice> device;
        QXmlStreamReader xml;
    };

    /// "Cannot open file "<path>". The document is damaged: <detail>", to throw.
    EFOpenError damaged(const QString& detail) const;
    /// "… The document is damaged: its part "<name>" is not valid XML (line …)", to throw.
    EFOpenError invalidXml(const QString& name, const QXmlStreamReader& xml) const;
    /// The detail of a part that is missing.
    static QString missingPart(const QString& name);

    /// A document's parts as paths in the archive: href resolved against the folder of base
    /// (a part's name), percent-decoded, without its #fragment.
    static QString resolve(const QString& base, QStringView href);

private:
    friend class ZipPartDevice;
    void checkDevice(const ZipPartDevice& device, const QString& name) const;

    QString zipPath;
    QFile file;
    std::unique_ptr<QuaZip> zip;
    std::stop_token stopToken;
    QHash<QString, QString> namesByLowerCase;
    QSet<QString> names;
    qint64 remaining;
};

/// Thrown by ZipArchive once stop is requested; readGuarded makes it the Cancelled outcome.
struct ReadingStopped {};

/// Runs a reader's work: a stop becomes DocumentReadOutcome::Cancelled, bad_alloc a message
/// for the user; nothing but EFOpenError leaves it.
DocumentReadResult readGuarded(const QString& path, DocumentFormat format,
                               const std::function<DocumentReadResult()>& work);

/// The budget of every archive opened from now on, instead of
/// DocumentErrors::maxUnpackedBytes, so a test of the limit unpacks little; 0 restores it.
void setUnpackedBudgetForTesting(qint64 bytes);
