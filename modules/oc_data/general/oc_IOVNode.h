#pragma once

#include "oc_basics/memory/oc_ReferenceCountedObject.h"

#include <string>

namespace oc
{

class IOVNodeData;

// An entry of a menu, browse page, selection list or lookup reply tree.
class IOVNode : public ReferenceCountedObject
{
public:
    ~IOVNode() override = default;

    virtual std::string getName() const = 0;
    virtual ReferenceCountedObjectPtr<IOVNodeData> getData() const = 0;
    // True when the node or one of its ancestors was taken out of its tree.
    virtual bool isRemoved() const = 0;
};

} // namespace oc
