#pragma once

#include "oc_basics/containers/oc_Array.h"
#include "oc_basics/threads/oc_DummyMutex.h"

#include <mutex>

namespace oc
{

// An array of pointers that owns its objects: it deletes each object on removal and when it is destroyed.
// A real lock must be recursive.
template <typename T, typename Mutex = DummyMutex> class OwnedArray
{
public:
    using ScopedLockType = std::lock_guard<Mutex>;

    OwnedArray() = default;
    ~OwnedArray() { deleteAllObjects(); }

    OwnedArray(const OwnedArray&) = delete;
    OwnedArray& operator=(const OwnedArray&) = delete;

    int size() const noexcept { return objects.size(); }
    bool isEmpty() const noexcept { return objects.isEmpty(); }

    // The object at the index, or null when the index is outside the array.
    T* operator[](int index) const
    {
        ScopedLockType lock(mutex);
        return objects[index];
    }
    T* getUnchecked(int index) const noexcept { return objects.getReference(index); }
    T* getFirst() const { return (*this)[0]; }
    T* getLast() const { return (*this)[size() - 1]; }

    T** begin() const noexcept { return objects.begin(); }
    T** end() const noexcept { return objects.end(); }

    int indexOf(const T* object) const
    {
        ScopedLockType lock(mutex);
        return objects.indexOf(const_cast<T*>(object));
    }
    bool contains(const T* object) const { return indexOf(object) >= 0; }

    // Takes ownership; returns the object.
    T* add(T* object)
    {
        ScopedLockType lock(mutex);
        objects.add(object);
        return object;
    }

    // An index outside the array appends.
    T* insert(int index, T* object)
    {
        ScopedLockType lock(mutex);
        objects.insert(index, object);
        return object;
    }

    void remove(int index, bool deleteObject = true)
    {
        T* removed = removeAndReturn(index);
        if (deleteObject)
            delete removed;
    }

    // Gives up ownership of the object at the index and returns it (null when outside the array).
    T* removeAndReturn(int index)
    {
        ScopedLockType lock(mutex);
        return objects.remove(index);
    }

    void removeObject(const T* object, bool deleteObject = true)
    {
        ScopedLockType lock(mutex);
        const int index = indexOf(object);
        if (index >= 0)
            remove(index, deleteObject);
    }

    void deleteAllObjects()
    {
        ScopedLockType lock(mutex);
        // Remove before deleting: an object's destructor may look at the array.
        while (!objects.isEmpty())
            delete objects.remove(objects.size() - 1);
    }

    void clear(bool deleteObjects = true)
    {
        ScopedLockType lock(mutex);
        if (deleteObjects)
            deleteAllObjects();
        else
            objects.clear();
    }

    Mutex& getLock() const noexcept { return mutex; }

private:
    Array<T*> objects;
    mutable Mutex mutex;
};

} // namespace oc
