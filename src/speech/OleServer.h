#pragma once

#include <QObject>
#include <QUuid>
#include <QVariantList>
#include <atomic>

#include "speech/ComObject.h"
#include "speech/SpeechInterfaces.h"

/// What a server component knows of the class it wraps; one record per component class.
struct TServerData {
    QUuid ClassID;
    QUuid IntfIID;
    QUuid EventIID;
    QString LicenseKey;
    int32_t Version = 0;
    std::atomic<int32_t> InstanceCount{0};
};

/// How GetServer finds the object.
enum TConnectKind {
    ckRunningOrNew,    // a running object of the class, else a new one
    ckNewInstance,     // always a new one
    ckRunningInstance  // only a running one
};

class OleServerEventSink;

/// Base of components that wrap one automation object: it finds or creates the object,
/// subscribes to its events and relays them on the thread that owns the component.
class TOleServer : public QObject {
    Q_OBJECT
public:
    explicit TOleServer(QObject* AOwner);
    ~TOleServer() override;

    virtual void Connect() = 0;
    virtual void Disconnect() = 0;

    /// Runs once the owner has set the component up: connects when AutoConnect is set.
    void Loaded();

    bool AutoConnect = false;
    TConnectKind ConnectKind = ckRunningOrNew;

protected:
    virtual void InitServerData() = 0;
    /// Finds or creates the object according to ConnectKind; throws when it cannot.
    virtual Ref<IInterface> GetServer();
    /// Handles one event, on the component's thread.
    virtual void InvokeEvent(int32_t DispID, const QVariantList& Params) = 0;

    /// Subscribes to the object's events for FServerData->EventIID, if it offers them.
    void ConnectEvents(const Ref<IInterface>& obj);
    /// Ends the subscription to obj's events; events already on their way are dropped.
    void DisconnectEvents(const Ref<IInterface>& obj);

    TServerData* FServerData = nullptr;

private:
    friend class OleServerEventSink;
    void deliverEvent(uint64_t generation, int32_t dispId, const QVariantList& params);

    Ref<OleServerEventSink> FEventDispatch;
    uint32_t FEventsConnection = 0;
    uint64_t FEventsGeneration = 0;
};
