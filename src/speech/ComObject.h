#pragma once

#include <QUuid>
#include <memory>

// The small component model the voice needs: objects are reached through interfaces,
// kept alive by counted references, and asked for further interfaces at run time.

/// Base of every component interface. Interfaces derive from it virtually, so one object
/// can offer several of them.
class IInterface {
public:
    virtual ~IInterface() = default;
};

/// The one counted handle type: the object lives while any Ref to it does, and its
/// destructor runs when the last one is dropped.
template <class T>
using Ref = std::shared_ptr<T>;

/// Asks an object for another of its interfaces; empty when it has none.
template <class T, class U>
Ref<T> queryInterface(const Ref<U>& object) {
    return std::dynamic_pointer_cast<T>(object);
}
