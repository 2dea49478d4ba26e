#include "ui/RememberedSettings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <optional>

#include "language/LanguageTag.h"
#include "text/FileAccess.h"
#include "text/PhraseCategories.h"
#include "text/TypingEcho.h"

namespace {

const QString VoiceLanguageKey = QStringLiteral("voice/language");
const QString VoiceVariantKey = QStringLiteral("voice/variant");
const QString DetectParagraphLanguageKey = QStringLiteral("voice/detectParagraphLanguage");
const QString ClearMemoWhenSpeakKey = QStringLiteral("window/clearMemoWhenSpeak");
const QString WindowGeometryKey = QStringLiteral("window/geometry");
const QString PhraseCategoryKey = QStringLiteral("phrases/category");
const QString VoicePitchKey = QStringLiteral("voice/pitch");
const QString PreviewVoiceKey = QStringLiteral("voice/preview");
constexpr int kDefaultPitch = 50;
const QString ScanningKey = QStringLiteral("scanning/on");
const QString ScanStepModeKey = QStringLiteral("scanning/stepMode");
const QString ScanIntervalKey = QStringLiteral("scanning/intervalMs");
const QString SwitchKeyKey = QStringLiteral("scanning/switchKey");
const QString SpeakScannedItemsKey = QStringLiteral("scanning/speakItems");
const QString ZoomKey = QStringLiteral("window/zoomPercent");
constexpr int MinimumScanInterval = 500, MaximumScanInterval = 5000;
constexpr int MinimumZoom = 100, MaximumZoom = 300;
const QString KeepHistoryKey = QStringLiteral("history/keep");
const QString EchoModeKey = QStringLiteral("echo/mode");
const QString WordPredictionKey = QStringLiteral("prediction/enabled");
const QString LearnFromDocumentsKey = QStringLiteral("prediction/learnFromDocuments");

bool isLanguageTag(const QString& text) {
    return text.isEmpty() || LanguageTag::normalised(text) == text.toLower();
}

// A variant is named by its file in espeak-ng's variant folder ("m3", "Mr serious").
bool isVariantName(const QString& text) {
    if (text == u"." || text == u"..") return false;
    return std::all_of(text.cbegin(), text.cend(),
                       [](QChar c) { return c.isPrint() && c != u'/'; });
}

// Each value as QSettings' INI format reads it back, or nothing when it makes no sense. The
// format keeps no types: text comes back as a QString (or a QStringList when it holds a comma),
// true and false as text, bytes as a QByteArray.
using Reader = std::optional<QVariant> (*)(const QVariant&);

std::optional<QVariant> readText(const QVariant& value, bool (*valid)(const QString&)) {
    if (value.typeId() != QMetaType::QString || !valid(value.toString())) return {};
    return value;
}

std::optional<QVariant> readBool(const QVariant& value) {
    if (value.typeId() == QMetaType::Bool) return value;
    // QVariant's own conversion takes any text but "0" and "false" for true: a damaged "flase"
    // would turn an option on.
    if (value.typeId() == QMetaType::QString) {
        if (value.toString() == u"true") return QVariant(true);
        if (value.toString() == u"false") return QVariant(false);
    }
    return {};
}

// A whole number in [minimum, maximum]: text from the file, a number from QSettings' cache of
// a file this process wrote.
std::optional<QVariant> readInt(const QVariant& value, int minimum, int maximum) {
    if (value.typeId() != QMetaType::QString && value.typeId() != QMetaType::Int) return {};
    bool isNumber = false;
    const int number = value.toString().toInt(&isNumber);
    if (!isNumber || number < minimum || number > maximum) return {};
    return QVariant(number);
}

std::optional<QVariant> readBytes(const QVariant& value) {
    if (value.typeId() != QMetaType::QByteArray) return {};
    return value;
}

struct Setting {
    const QString& key;
    Reader read;
};

const Setting settings[] = {
    {VoiceLanguageKey, [](const QVariant& value) { return readText(value, isLanguageTag); }},
    {VoiceVariantKey, [](const QVariant& value) { return readText(value, isVariantName); }},
    {DetectParagraphLanguageKey, readBool},
    {ClearMemoWhenSpeakKey, readBool},
    {WindowGeometryKey, readBytes},
    {WordPredictionKey, readBool},
    {LearnFromDocumentsKey, readBool},
    {PhraseCategoryKey,
     [](const QVariant& value) { return readText(value, PhraseCategories::isSafeName); }},
    {VoicePitchKey, [](const QVariant& value) { return readInt(value, 0, 100); }},
    {PreviewVoiceKey, readBool},
    {ScanningKey, readBool},
    {ScanStepModeKey, readBool},
    {ScanIntervalKey,
     [](const QVariant& value) {
         return readInt(value, MinimumScanInterval, MaximumScanInterval);
     }},
    {SwitchKeyKey, [](const QVariant& value) { return readInt(value, 0, 0x7fffffff); }},
    {SpeakScannedItemsKey, readBool},
    {ZoomKey, [](const QVariant& value) { return readInt(value, MinimumZoom, MaximumZoom); }},
    {KeepHistoryKey, readBool},
    {EchoModeKey, [](const QVariant& value) { return readText(value, TypingEcho::isModeName); }},
};

void warn(const QString& message) {
    qWarning("%s", qUtf8Printable(message));
}

// Why the settings file cannot be written, in the system's words: QSettings tells only that it
// failed. Its steps are retraced: make the folders, make a new file in the last (its new
// content is written so, then renamed over the old), write the old file itself.
QString whyNotSaved(const QString& path) {
    const QFileInfo info(path);
    if (info.isDir()) return FileAccess::reasonFor(EISDIR);
    const QString folder = info.absolutePath();
    QString made;
    for (const QString& part : folder.split(u'/', Qt::SkipEmptyParts)) {
        made += u'/' + part;
        if (::mkdir(QFile::encodeName(made).constData(), 0700) == 0) continue;
        if (errno != EEXIST) return FileAccess::reasonFor(errno);
        if (!QFileInfo(made).isDir()) return FileAccess::reasonFor(ENOTDIR);
    }
    QByteArray probe = QFile::encodeName(folder + QStringLiteral("/.settings-XXXXXX"));
    const int descriptor = ::mkstemp(probe.data());
    if (descriptor < 0) return FileAccess::reasonFor(errno);
    ::close(descriptor);
    ::unlink(probe.constData());
    if (info.exists()) {
        const int file = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
        if (file < 0) return FileAccess::reasonFor(errno);
        ::close(file);
    }
    struct statvfs disk {};
    if (::statvfs(QFile::encodeName(folder).constData(), &disk) == 0 && disk.f_bavail == 0)
        return FileAccess::reasonFor(ENOSPC);
    return RememberedSettings::tr("the file cannot be written");
}

}  // namespace

RememberedSettings::RememberedSettings(const QString& filePath)
    : path(filePath.isEmpty() ? standardFilePath() : filePath) {
    read();
}

std::unique_ptr<RememberedSettings> RememberedSettings::inMemory() {
    return std::unique_ptr<RememberedSettings>(new RememberedSettings(MemoryOnly{}));
}

QString RememberedSettings::standardFilePath() {
    // The desktop's configuration folder ($XDG_CONFIG_HOME, else ~/.config), in a folder named
    // like the desktop entry. Not QSettings' default nor AppConfigLocation: both are named after
    // the application's display name, which holds spaces and may change with the caption.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/" PARLEVO_APP_ID "/settings.ini");
}

void RememberedSettings::read() {
    const QSettings file(path, QSettings::IniFormat);
    const QString where = QDir::toNativeSeparators(path);
    if (file.status() != QSettings::NoError) {
        damaged = true;
        warn(QStringLiteral("The settings file %1 could not be read whole; what could not be "
                            "read is at its default.")
                 .arg(where));
    } else if (file.allKeys().isEmpty() && QFileInfo(path).size() > 0) {
        // QSettings reads nothing, and reports nothing, from a file that is not INI text.
        damaged = true;
        warn(QStringLiteral("The settings file %1 holds no settings that can be read; the "
                            "defaults are used.")
                 .arg(where));
    }
    for (const Setting& setting : settings) {
        if (!file.contains(setting.key)) continue;
        if (const std::optional<QVariant> value = setting.read(file.value(setting.key))) {
            values.insert(setting.key, *value);
        } else {
            damaged = true;
            warn(QStringLiteral("The settings file %1 holds a value for %2 that makes no sense; "
                                "its default is used.")
                     .arg(where, setting.key));
        }
    }
}

QString RememberedSettings::voiceLanguage() const {
    return values.value(VoiceLanguageKey).toString();
}

QString RememberedSettings::voiceVariant() const {
    return values.value(VoiceVariantKey).toString();
}

bool RememberedSettings::detectParagraphLanguage() const {
    return values.value(DetectParagraphLanguageKey, false).toBool();
}

bool RememberedSettings::clearMemoWhenSpeak() const {
    return values.value(ClearMemoWhenSpeakKey, false).toBool();
}

bool RememberedSettings::wordPrediction() const {
    return values.value(WordPredictionKey, true).toBool();
}

bool RememberedSettings::learnFromDocuments() const {
    return values.value(LearnFromDocumentsKey, false).toBool();
}

QString RememberedSettings::phraseCategory() const {
    return values.value(PhraseCategoryKey, PhraseCategories::defaultName()).toString();
}

QByteArray RememberedSettings::windowGeometry() const {
    return values.value(WindowGeometryKey).toByteArray();
}

int RememberedSettings::voicePitch() const {
    return values.value(VoicePitchKey, kDefaultPitch).toInt();
}

bool RememberedSettings::previewVoice() const {
    return values.value(PreviewVoiceKey, true).toBool();
}

bool RememberedSettings::setVoicePitch(int pitch) {
    if (pitch < 0 || pitch > 100)
        return fail(tr("The pitch %1 is out of range: it must lie between 0 and 100.").arg(pitch));
    return save(VoicePitchKey, pitch);
}

bool RememberedSettings::setPreviewVoice(bool preview) {
    return save(PreviewVoiceKey, preview);
}

bool RememberedSettings::scanning() const {
    return values.value(ScanningKey, false).toBool();
}

bool RememberedSettings::scanStepMode() const {
    return values.value(ScanStepModeKey, false).toBool();
}

int RememberedSettings::scanIntervalMs() const {
    return values.value(ScanIntervalKey, 1500).toInt();
}

int RememberedSettings::switchKey() const {
    return values.value(SwitchKeyKey, 0).toInt();
}

bool RememberedSettings::speakScannedItems() const {
    return values.value(SpeakScannedItemsKey, false).toBool();
}

int RememberedSettings::zoomPercent() const {
    return values.value(ZoomKey, 100).toInt();
}

bool RememberedSettings::setScanning(bool on) {
    return save(ScanningKey, on);
}

bool RememberedSettings::setScanStepMode(bool step) {
    return save(ScanStepModeKey, step);
}

bool RememberedSettings::setScanIntervalMs(int milliseconds) {
    if (milliseconds < MinimumScanInterval || milliseconds > MaximumScanInterval)
        return fail(tr("%1 ms is not a scanning interval.").arg(milliseconds));
    return save(ScanIntervalKey, milliseconds);
}

bool RememberedSettings::setSwitchKey(int key) {
    return save(SwitchKeyKey, std::max(key, 0));
}

bool RememberedSettings::setSpeakScannedItems(bool speak) {
    return save(SpeakScannedItemsKey, speak);
}

bool RememberedSettings::setZoomPercent(int percent) {
    if (percent < MinimumZoom || percent > MaximumZoom)
        return fail(tr("%1 % is not a zoom.").arg(percent));
    return save(ZoomKey, percent);
}

bool RememberedSettings::keepHistory() const {
    return values.value(KeepHistoryKey, true).toBool();
}

QString RememberedSettings::echoMode() const {
    return values.value(EchoModeKey, TypingEcho::modeName(EchoMode::Off)).toString();
}

bool RememberedSettings::setKeepHistory(bool keep) {
    return save(KeepHistoryKey, keep);
}

bool RememberedSettings::setEchoMode(const QString& mode) {
    if (!TypingEcho::isModeName(mode)) return fail(tr("\"%1\" is no echo mode.").arg(mode));
    return save(EchoModeKey, mode);
}

bool RememberedSettings::setVoiceLanguage(const QString& tag) {
    if (!isLanguageTag(tag)) return fail(tr("\"%1\" is not a language tag.").arg(tag));
    return save(VoiceLanguageKey, tag);
}

bool RememberedSettings::setVoiceVariant(const QString& variant) {
    if (!isVariantName(variant)) return fail(tr("\"%1\" is not a voice variant.").arg(variant));
    return save(VoiceVariantKey, variant);
}

bool RememberedSettings::setDetectParagraphLanguage(bool detect) {
    return save(DetectParagraphLanguageKey, detect);
}

bool RememberedSettings::setClearMemoWhenSpeak(bool clear) {
    return save(ClearMemoWhenSpeakKey, clear);
}

bool RememberedSettings::setWordPrediction(bool on) {
    return save(WordPredictionKey, on);
}

bool RememberedSettings::setLearnFromDocuments(bool on) {
    return save(LearnFromDocumentsKey, on);
}

bool RememberedSettings::setPhraseCategory(const QString& name) {
    if (!PhraseCategories::isSafeName(name))
        return fail(tr("\"%1\" cannot name a category of phrases.").arg(name));
    return save(PhraseCategoryKey, name);
}

bool RememberedSettings::setWindowGeometry(const QByteArray& geometry) {
    return save(WindowGeometryKey, geometry);
}

bool RememberedSettings::save(const QString& key, const QVariant& value) {
    values.insert(key, value);
    error.clear();
    if (path.isEmpty()) return true;
    std::optional<QSettings> file(std::in_place, path, QSettings::IniFormat);
    // QSettings' status keeps its first error, so a file that reads badly would hide whether the
    // write worked; such a file (damaged since it was read, too) is moved aside first.
    if (file->status() != QSettings::NoError) damaged = true;
    if (damaged) {
        file.reset();
        if (!setDamagedFileAside()) return false;
        damaged = false;
        file.emplace(path, QSettings::IniFormat);
    }
    // A new file starts from what made sense in the old one; after a failed write, the values
    // that were not saved go with this one.
    const QVariantMap changes =
        file->allKeys().isEmpty() || unsaved ? values : QVariantMap{{key, value}};
    for (auto change = changes.cbegin(); change != changes.cend(); ++change)
        file->setValue(change.key(), change.value());
    // Atomic: while isAtomicSyncRequired() (true by default) QSettings writes the whole INI file
    // with QSaveFile, to a temporary file in the same folder that is renamed over the old one
    // (seen with strace on Qt 6.4), so a crash or a full disk leaves the old file whole.
    file->sync();
    unsaved = file->status() != QSettings::NoError;
    if (unsaved) {
        const QString reason = whyNotSaved(path);
        return failToSave(tr("The settings could not be saved in %1: %2.")
                              .arg(QDir::toNativeSeparators(path), reason),
                          reason);
    }
    return true;
}

bool RememberedSettings::setDamagedFileAside() {
    // A folder there makes the write fail, with its own message.
    if (!QFileInfo(path).isFile()) return true;
    // A free name, so an older damaged file is kept too.
    QString aside = path + QStringLiteral(".damaged");
    for (int number = 2; QFileInfo::exists(aside); ++number)
        aside = path + QStringLiteral(".damaged-%1").arg(number);
    QFile damagedFile(path);
    if (!damagedFile.rename(aside)) {
        return failToSave(tr("The settings could not be saved in %1: the damaged file there could "
                             "not be moved aside: %2")
                              .arg(QDir::toNativeSeparators(path), damagedFile.errorString()),
                          damagedFile.errorString());
    }
    warn(QStringLiteral("The damaged settings file was moved to %1; a new one replaces it.")
             .arg(QDir::toNativeSeparators(aside)));
    return true;
}

bool RememberedSettings::fail(const QString& message) {
    error = message;
    warn(message);
    return false;
}

bool RememberedSettings::failToSave(const QString& message, const QString& reason) {
    fail(message);
    if (onSaveFailure) onSaveFailure(tr("%1 (%2)").arg(reason, QDir::toNativeSeparators(path)));
    return false;
}
