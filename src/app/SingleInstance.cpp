#include "app/SingleInstance.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QTimer>

#include "platform/ErrorBoundary.h"

namespace {

const QString kInterface = QStringLiteral("org.freedesktop.Application");

// RequestName's flag and answers (as the session bus defines them).
constexpr uint kDoNotQueue = 4;
constexpr uint kPrimaryOwner = 1;
constexpr uint kAlreadyOwner = 4;

/// A call of the bus daemon itself.
QDBusMessage busDaemonCall(const QString& method) {
    return QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                          QStringLiteral("/org/freedesktop/DBus"),
                                          QStringLiteral("org.freedesktop.DBus"), method);
}

/// What the desktop gave this start to raise a window with, passed on to the running window.
QVariantMap platformDataOfThisStart() {
    QVariantMap data;
    const QString token = qEnvironmentVariable("XDG_ACTIVATION_TOKEN");
    if (!token.isEmpty()) data.insert(QStringLiteral("activation-token"), token);
    const QString startupId = qEnvironmentVariable("DESKTOP_STARTUP_ID");
    if (!startupId.isEmpty()) data.insert(QStringLiteral("desktop-startup-id"), startupId);
    return data;
}

}  // namespace

/// org.freedesktop.Application on the service's object. Each call is answered at once; its
/// work runs from the event loop.
class ApplicationAdaptor : public QDBusAbstractAdaptor, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")

public:
    explicit ApplicationAdaptor(ApplicationService* owner)
        : QDBusAbstractAdaptor(owner), service(owner) {}

public slots:
    void Activate(const QVariantMap& platformData) {
        take([platformData](const ApplicationService::Handlers& handlers) {
            handlers.activate(platformData);
        });
    }

    void Open(const QStringList& uris, const QVariantMap& platformData) {
        take([uris, platformData](const ApplicationService::Handlers& handlers) {
            handlers.open(uris, platformData);
        });
    }

    void ActivateAction(const QString& actionName, const QVariantList& parameter,
                        const QVariantMap& platformData) {
        Q_UNUSED(parameter);  // the program's actions take none
        if (actionName != QLatin1String(kReadSelectionAction) &&
            actionName != QLatin1String(kReadClipboardAction)) {
            sendErrorReply(QDBusError::InvalidArgs,
                           QStringLiteral("No such action: %1").arg(actionName));
            return;
        }
        take([actionName, platformData](const ApplicationService::Handlers& handlers) {
            handlers.activateAction(actionName, platformData);
        });
    }

private:
    /// Hands the call's work to the window. A window not yet ready refuses, so the caller runs
    /// alone rather than being lost.
    void take(std::function<void(const ApplicationService::Handlers&)> work) {
        guarded([this, &work] {
            if (!service->post(std::move(work)))
                sendErrorReply(QDBusError::Failed, QStringLiteral("The window is not ready yet"));
        })();
    }

    ApplicationService* service;
};

ApplicationService::ApplicationService(QObject* parent) : QObject(parent) {
    new ApplicationAdaptor(this);
}

ApplicationService::~ApplicationService() {
    if (!exported) return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterObject(applicationObjectPath());
    // The name goes at once, so a start from now on opens a window of its own; sent without
    // waiting for the answer.
    bus.send(busDaemonCall(QStringLiteral("ReleaseName")) << QStringLiteral(PARLEVO_APP_ID));
}

ApplicationService::Claim ApplicationService::claim(int timeoutMs) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return Claim::NoBus;
    // The object first, so that a call arriving the moment the name is ours finds it.
    exported = bus.registerObject(applicationObjectPath(), this, QDBusConnection::ExportAdaptors);
    if (!exported) return Claim::NoBus;
    // RequestName itself rather than registerService, which waits up to 25 s for a bus that
    // does not answer.
    QDBusMessage request = busDaemonCall(QStringLiteral("RequestName"));
    request << QStringLiteral(PARLEVO_APP_ID) << kDoNotQueue;
    const QDBusMessage reply = bus.call(request, QDBus::Block, timeoutMs);
    const uint answer = reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
                            ? reply.arguments().first().toUInt()
                            : 0;
    if (answer == kPrimaryOwner || answer == kAlreadyOwner) return Claim::Owned;
    bus.unregisterObject(applicationObjectPath());
    exported = false;
    return reply.type() == QDBusMessage::ReplyMessage ? Claim::HeldByAnother : Claim::NoBus;
}

void ApplicationService::setHandlers(Handlers newHandlers) {
    handlers = std::move(newHandlers);
}

bool ApplicationService::post(std::function<void(const Handlers&)> call) {
    if (!handlers.activate || !handlers.open || !handlers.activateAction) return false;
    QTimer::singleShot(0, this, guarded([this, call = std::move(call)] { call(handlers); }));
    return true;
}

bool handToRunningWindow(const StartRequest& request, int timeoutMs) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return false;
    const QVariantMap platformData = platformDataOfThisStart();
    QDBusMessage call;
    auto method = [&](const QString& name) {
        call = QDBusMessage::createMethodCall(QStringLiteral(PARLEVO_APP_ID),
                                              applicationObjectPath(), kInterface, name);
    };
    if (!request.action.isEmpty()) {
        method(QStringLiteral("ActivateAction"));
        call << request.action << QVariant::fromValue(QVariantList{}) << platformData;
    } else if (!request.uris.isEmpty()) {
        method(QStringLiteral("Open"));
        call << request.uris << platformData;
    } else {
        method(QStringLiteral("Activate"));
        call << platformData;
    }
    return bus.call(call, QDBus::Block, timeoutMs).type() == QDBusMessage::ReplyMessage;
}

QString applicationObjectPath() {
    // The name with its dots as slashes, as org.freedesktop.Application asks.
    return u'/' + QStringLiteral(PARLEVO_APP_ID).replace(u'.', u'/');
}

#include "SingleInstance.moc"
