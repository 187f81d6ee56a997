#include "oc_data/general/oc_OVNodeData.h"

namespace oc
{

ReferenceCountedObjectPtr<OVNodeData> OVNodeData::New(int32_t kind, const std::string& name, const std::string& icon,
                                                      const std::string& tooltip, const std::string& accessibilityLabel)
{
    return ReferenceCountedObjectPtr<OVNodeData>(new OVNodeData(kind, name, icon, tooltip, accessibilityLabel));
}

void OVNodeData::copy(const ReferenceCountedObjectPtr<IOVNodeData>& other)
{
    // Every node data of the system is an OVNodeData.
    const auto* source = dynamic_cast<const OVNodeData*>(other.get());
    if (source == nullptr)
        return;
    name = source->name;
    icon = source->icon;
    tooltip = source->tooltip;
    accessibilityLabel = source->accessibilityLabel;
    isDisabled = source->isDisabled;
    isSecondary = source->isSecondary;
}

} // namespace oc
