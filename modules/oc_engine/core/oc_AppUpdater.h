#pragma once

#include "oc_engine/core/oc_IAppUpdater.h"

namespace oc
{

class AppUpdater : public IAppUpdater
{
public:
    // State 0, no worker yet.
    static ReferenceCountedObjectPtr<IAppUpdater> New();
};

} // namespace oc
