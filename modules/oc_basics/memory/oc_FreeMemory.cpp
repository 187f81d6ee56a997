/*
 * Asks glibc to release unused heap memory; elsewhere does nothing.
 */
#include "oc_basics/memory/oc_FreeMemory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace oc
{

void returnFreeMemoryToSystem()
{
#if defined(__GLIBC__)
    ::malloc_trim(0);
#endif
}

} // namespace oc
