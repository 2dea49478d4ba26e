#pragma once

#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <functional>

// One running window per desktop session. The first start owns the name PARLEVO_APP_ID on the
// session bus and answers org.freedesktop.Application there; a later start hands its command
// line to it and ends. Without a session bus, or when the running window does not answer in
// time, a start runs as a window of its own.

/// What a start asks the window to do, from its command line.
struct StartRequest {
    /// Files to open, as file:// URIs made from absolute paths.
    QStringList uris;
    /// An action to run ("read-selection", "read-clipboard"), or empty.
    QString action;
};

/// The actions a start can ask for, by their names on the bus.
inline constexpr char kReadSelectionAction[] = "read-selection";
inline constexpr char kReadClipboardAction[] = "read-clipboard";

/// The running window's side: exports org.freedesktop.Application and claims the name. The
/// handlers run later from the event loop, through guarded(), so a call is answered at once and
/// never waits for a question the handler may ask.
class ApplicationService : public QObject {
    Q_OBJECT
public:
    struct Handlers {
        std::function<void(const QVariantMap& platformData)> activate;
        std::function<void(const QStringList& uris, const QVariantMap& platformData)> open;
        std::function<void(const QString& action, const QVariantMap& platformData)> activateAction;
    };

    enum class Claim {
        Owned,          // this process answers for the program now
        HeldByAnother,  // a running window owns the name: hand the request to it
        NoBus,          // no session bus, or it did not answer in time: run alone
    };

    explicit ApplicationService(QObject* parent = nullptr);
    ~ApplicationService() override;

    /// Exports the interface and asks for the name, waiting at most timeoutMs for the bus.
    Claim claim(int timeoutMs);
    /// What the calls do; until set, a call is refused (the caller then runs alone).
    void setHandlers(Handlers handlers);

    /// For the adaptor: runs a call's handler from the event loop. False when not ready.
    bool post(std::function<void(const Handlers&)> call);

private:
    Handlers handlers;
    bool exported = false;
};

/// The later start's side: hands request to the window that owns the name, as Open (files),
/// ActivateAction (an action) or Activate (neither). True when that window took it within
/// timeoutMs; false without a session bus, without an owner, or when the call failed.
bool handToRunningWindow(const StartRequest& request, int timeoutMs);

/// The object path of org.freedesktop.Application for the name: "/io/github/parlevo/TextReader".
QString applicationObjectPath();
