/*
 * Keeps one process-wide visibility flag, initially true, that any thread may set or read.
 */
#include "appkit/oc_DockIcon.h"

#include <atomic>

namespace oc
{

namespace
{
std::atomic<bool> dockIconVisible { true };
}

void DockIcon::setVisible(bool visible)
{
    dockIconVisible.store(visible);
}

bool DockIcon::isVisible()
{
    return dockIconVisible.load();
}

} // namespace oc
