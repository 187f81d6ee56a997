/*
 * Wraps a pthread mutex set up as recursive and priority-inheriting, so each successful lock needs
 * its own unlock() on the same thread.
 */
#include "oc_basics/threads/oc_RecursiveMutex.h"

namespace oc
{

RecursiveMutex::RecursiveMutex()
{
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutexattr_setprotocol(&attributes, PTHREAD_PRIO_INHERIT);
    pthread_mutex_init(&mutex, &attributes);
    pthread_mutexattr_destroy(&attributes);
}

RecursiveMutex::~RecursiveMutex()
{
    pthread_mutex_destroy(&mutex);
}

void RecursiveMutex::lock()
{
    pthread_mutex_lock(&mutex);
}

void RecursiveMutex::unlock()
{
    pthread_mutex_unlock(&mutex);
}

bool RecursiveMutex::try_lock()
{
    // Zero means success, also when this thread already holds the mutex.
    return pthread_mutex_trylock(&mutex) == 0;
}

} // namespace oc
