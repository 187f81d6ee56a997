#pragma once

#include "oc_basics/memory/oc_ReferenceCountedObject.h"
#include "oc_engine/library/oc_IOVListView.h"

namespace oc
{

// How a screen hands a node list to whatever component shows it.
class IDetailsViewComponent
{
public:
    virtual void setListView(ReferenceCountedObjectPtr<IOVListView> view) = 0;
    virtual ReferenceCountedObjectPtr<IOVListView> getListView() = 0;
    virtual void refreshEntries() = 0;

protected:
    ~IDetailsViewComponent() = default;
};

} // namespace oc
