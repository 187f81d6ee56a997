#pragma once

#include "oc_basics/memory/oc_ReferenceCountedObject.h"

#include <cstdint>
#include <string>

namespace oc
{

// What an entry of a browse or menu tree is; consumers decide what to do by the kind number.
class IOVNodeData : public ReferenceCountedObject
{
public:
    ~IOVNodeData() override = default;

    virtual int32_t getKind() const = 0;
    virtual bool isTrackSource() const = 0;
    virtual std::string getName() const = 0;
    virtual std::string getIcon() const = 0;
    virtual std::string getTooltip() const = 0;
    virtual std::string getAccessibilityLabel() const = 0;
    virtual bool getIsDisabled() const = 0;
    virtual bool getIsSecondary() const = 0;
    // Fills in defaults after construction; only creators that want them call it.
    virtual void initDefaults() = 0;
    // Takes over the other's display fields; the kind stays.
    virtual void copy(const ReferenceCountedObjectPtr<IOVNodeData>& other) = 0;
};

} // namespace oc
