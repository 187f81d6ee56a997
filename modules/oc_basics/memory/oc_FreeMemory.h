#pragma once

namespace oc
{

// Hands the pages that the allocator holds free back to the system, after a large load has let go of its
// temporary rows: otherwise they stay in the process's resident memory.
void returnFreeMemoryToSystem();

} // namespace oc
