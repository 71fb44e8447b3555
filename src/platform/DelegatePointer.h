#pragma once

#include <QObject>
#include <QPointer>

namespace platform {

// A delegate the holder does not own. When the delegate is also a QObject
// it is tracked with a QPointer and reads as null once destroyed; any other
// delegate must be cleared by its owner before it goes away.
template <typename T>
class DelegatePointer {
public:
    DelegatePointer() = default;
    DelegatePointer(T* pointer) { reset(pointer); }

    void reset(T* pointer = nullptr)
    {
        m_pointer = pointer;
        QObject* object = dynamic_cast<QObject*>(pointer);
        m_guard = object;
        m_isObject = object != nullptr;
    }
    T* get() const { return (m_isObject && !m_guard) ? nullptr : m_pointer; }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }

private:
    T* m_pointer = nullptr;
    QPointer<QObject> m_guard;
    bool m_isObject = false;
};

} // namespace platform
