#pragma once

#include <QHash>
#include <QUuid>
#include <functional>
#include <mutex>

#include "speech/ComObject.h"

/// Which class of object stands behind a class id, and which objects of a class are running.
/// The program registers its voice object at start-up; tests register their own in its place.
class ClassRegistry {
public:
    /// Makes a new object; throws Exception (EOleSysError) when it cannot.
    using Factory = std::function<Ref<IInterface>()>;

    static ClassRegistry& instance();

    /// Registers (or replaces) the factory for a class id.
    void registerClass(const QUuid& classId, Factory factory);
    void unregisterClass(const QUuid& classId);

    /// A new object of the class; throws EOleSysError "Class not registered" when none is.
    Ref<IInterface> createInstance(const QUuid& classId) const;

    /// Running-object table: holds objects weakly, so registering keeps nothing alive.
    void registerActiveObject(const QUuid& classId, const Ref<IInterface>& object);
    void revokeActiveObject(const QUuid& classId);
    /// The running object of the class, or empty.
    Ref<IInterface> getActiveObject(const QUuid& classId) const;

private:
    mutable std::mutex mutex;
    QHash<QUuid, Factory> factories;
    QHash<QUuid, std::weak_ptr<IInterface>> activeObjects;
};
