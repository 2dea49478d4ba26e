/*
 * Maps class ids to the factories that make their objects and to the objects now running. One
 * mutex guards both tables, and is held only for the lookup or change itself.
 */
#include "speech/ClassRegistry.h"

#include <QCoreApplication>

#include "platform/Errors.h"

ClassRegistry& ClassRegistry::instance() {
    static ClassRegistry registry;
    return registry;
}

void ClassRegistry::registerClass(const QUuid& classId, Factory factory) {
    std::lock_guard lock(mutex);
    factories.insert(classId, std::move(factory));
}

void ClassRegistry::unregisterClass(const QUuid& classId) {
    std::lock_guard lock(mutex);
    factories.remove(classId);
}

Ref<IInterface> ClassRegistry::createInstance(const QUuid& classId) const {
    Factory factory;
    {
        std::lock_guard lock(mutex);
        // A copy, so the factory can be replaced or unregistered while it runs. An unknown id
        // gives an empty one.
        factory = factories.value(classId);
    }
    if (!factory)
        throw EOleSysError(QCoreApplication::translate("Components", "Class not registered: %1")
                               .arg(classId.toString(QUuid::WithBraces).toUpper()));
    // The factory runs unlocked: it may take a while and may register objects itself.
    Ref<IInterface> object = factory();
    if (!object)
        throw EOleSysError(
            QCoreApplication::translate("Components", "The object could not be created"));
    return object;
}

void ClassRegistry::registerActiveObject(const QUuid& classId, const Ref<IInterface>& object) {
    std::lock_guard lock(mutex);
    // One object per class id: a later registration replaces the earlier.
    activeObjects.insert(classId, object);
}

void ClassRegistry::revokeActiveObject(const QUuid& classId) {
    std::lock_guard lock(mutex);
    activeObjects.remove(classId);
}

Ref<IInterface> ClassRegistry::getActiveObject(const QUuid& classId) const {
    std::lock_guard lock(mutex);
    // Empty for an unknown id and for an object already destroyed; otherwise the caller's Ref
    // keeps it alive.
    return activeObjects.value(classId).lock();
}
