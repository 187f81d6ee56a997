#pragma once

#include <atomic>
#include <cstdint>
#include <utility>

namespace oc
{

// The base of every engine object and entity: an intrusive, atomic reference count that starts at 0.
// The object deletes itself when the last ReferenceCountedObjectPtr lets go of it.
class ReferenceCountedObject
{
public:
    void incReferenceCount() noexcept { refCount.fetch_add(1); }

    // Deletes the object when this was the last reference.
    void decReferenceCount() noexcept
    {
        if (refCount.fetch_sub(1) == 1)
            delete this;
    }

    int getReferenceCount() const noexcept { return refCount.load(); }

protected:
    ReferenceCountedObject() = default;
    // A copy is a new object: it starts without references.
    ReferenceCountedObject(const ReferenceCountedObject&) noexcept {}
    ReferenceCountedObject& operator=(const ReferenceCountedObject&) noexcept { return *this; }
    virtual ~ReferenceCountedObject() = default;

private:
    std::atomic<int32_t> refCount { 0 };
};

// Intrusive smart pointer to a ReferenceCountedObject; may hold null.
template <typename T> class ReferenceCountedObjectPtr
{
public:
    using ReferencedType = T;

    ReferenceCountedObjectPtr() noexcept = default;
    ReferenceCountedObjectPtr(std::nullptr_t) noexcept {}
    ReferenceCountedObjectPtr(T* object) noexcept : object(object) { acquire(); }
    ReferenceCountedObjectPtr(const ReferenceCountedObjectPtr& other) noexcept : object(other.object) { acquire(); }
    ReferenceCountedObjectPtr(ReferenceCountedObjectPtr&& other) noexcept : object(other.object)
    {
        other.object = nullptr;
    }

    template <typename U>
    ReferenceCountedObjectPtr(const ReferenceCountedObjectPtr<U>& other) noexcept : object(other.get())
    {
        acquire();
    }

    ~ReferenceCountedObjectPtr() { release(object); }

    ReferenceCountedObjectPtr& operator=(const ReferenceCountedObjectPtr& other) noexcept
    {
        return *this = other.object;
    }

    ReferenceCountedObjectPtr& operator=(ReferenceCountedObjectPtr&& other) noexcept
    {
        if (this != &other)
        {
            std::swap(object, other.object);
            other.reset();
        }
        return *this;
    }

    template <typename U> ReferenceCountedObjectPtr& operator=(const ReferenceCountedObjectPtr<U>& other) noexcept
    {
        return *this = other.get();
    }

    ReferenceCountedObjectPtr& operator=(T* newObject) noexcept
    {
        if (newObject != object)
        {
            // Take the new reference before dropping the old one: the old object may own the new one.
            T* old = object;
            object = newObject;
            acquire();
            release(old);
        }
        return *this;
    }

    void reset() noexcept { *this = nullptr; }

    T* get() const noexcept { return object; }
    T* operator->() const noexcept { return object; }
    T& operator*() const noexcept { return *object; }
    operator T*() const noexcept { return object; }

private:
    void acquire() noexcept
    {
        if (object != nullptr)
            object->incReferenceCount();
    }

    static void release(T* o) noexcept
    {
        if (o != nullptr)
            o->decReferenceCount();
    }

    T* object = nullptr;
};

} // namespace oc
