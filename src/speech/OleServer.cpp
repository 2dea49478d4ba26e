#include "speech/OleServer.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <mutex>

#include "platform/ErrorBoundary.h"
#include "platform/Errors.h"
#include "speech/ClassRegistry.h"

/// The component's listener on the object. The object calls it on its own threads; it
/// posts each event to the component's thread, tagged with the subscription it came from.
class OleServerEventSink final : public IDispatchSink {
public:
    OleServerEventSink(TOleServer* component, uint64_t subscription)
        : server(component), generation(subscription) {}

    void Invoke(int32_t dispId, const QVariantList& args) override {
        std::lock_guard lock(mutex);
        if (!server) return;
        TOleServer* target = server;
        const uint64_t tag = generation;
        // Posting under the lock: detach() cannot complete, so the component is alive here.
        // If it is destroyed before delivery, Qt drops the queued call with it.
        QMetaObject::invokeMethod(
            target, [target, tag, dispId, args] { target->deliverEvent(tag, dispId, args); },
            Qt::QueuedConnection);
    }

    void detach() {
        std::lock_guard lock(mutex);
        server = nullptr;
    }

private:
    std::mutex mutex;
    TOleServer* server;
    const uint64_t generation;
};

TOleServer::TOleServer(QObject* AOwner) : QObject(AOwner) {}

TOleServer::~TOleServer() {
    if (FEventDispatch) FEventDispatch->detach();
}

void TOleServer::Loaded() {
    if (AutoConnect) Connect();
}

Ref<IInterface> TOleServer::GetServer() {
    ClassRegistry& registry = ClassRegistry::instance();
    switch (ConnectKind) {
        case ckRunningOrNew:
            if (Ref<IInterface> running = registry.getActiveObject(FServerData->ClassID))
                return running;
            return registry.createInstance(FServerData->ClassID);
        case ckNewInstance:
            return registry.createInstance(FServerData->ClassID);
        case ckRunningInstance:
            if (Ref<IInterface> running = registry.getActiveObject(FServerData->ClassID))
                return running;
            throw EOleSysError(QCoreApplication::translate("Components", "Operation unavailable"));
    }
    return {};
}

namespace {
Ref<IConnectionPoint> eventsPoint(const Ref<IInterface>& obj, const QUuid& eventIid) {
    auto container = queryInterface<IConnectionPointContainer>(obj);
    return container ? container->FindConnectionPoint(eventIid) : nullptr;
}
}  // namespace

void TOleServer::ConnectEvents(const Ref<IInterface>& obj) {
    // The point is looked up again to unsubscribe: holding it would hold the object.
    Ref<IConnectionPoint> point = eventsPoint(obj, FServerData->EventIID);
    if (!point) return;
    FEventDispatch = std::make_shared<OleServerEventSink>(this, ++FEventsGeneration);
    FEventsConnection = point->Advise(FEventDispatch);
}

void TOleServer::DisconnectEvents(const Ref<IInterface>& obj) {
    if (FEventDispatch) FEventDispatch->detach();
    if (FEventsConnection != 0) {
        if (Ref<IConnectionPoint> point = eventsPoint(obj, FServerData->EventIID))
            point->Unadvise(FEventsConnection);
    }
    FEventDispatch.reset();
    FEventsConnection = 0;
    ++FEventsGeneration;
}

void TOleServer::deliverEvent(uint64_t generation, int32_t dispId, const QVariantList& params) {
    if (generation != FEventsGeneration || !FEventDispatch) return;
    // An event handler's error (or a failure the object reports) goes to the application's
    // handler here; it never unwinds into the event loop.
    try {
        InvokeEvent(dispId, params);
    } catch (...) {
        handleCurrentException();
    }
}
