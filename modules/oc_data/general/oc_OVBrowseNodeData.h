#pragma once

#include "oc_data/general/oc_OVNodeData.h"

#include <string>

namespace oc
{

// A main-menu entry that opens a browse screen; its parameter is what the screen runs, normally a lookup.
class OVBrowseNodeData : public OVNodeData
{
public:
    OVBrowseNodeData(int32_t kind, const ReferenceCountedObjectPtr<OVNodeData>& params, const std::string& name,
                     const std::string& icon, const std::string& tooltip, const std::string& accessibilityLabel);
    OVBrowseNodeData(int32_t kind, const ReferenceCountedObjectPtr<OVNodeData>& params, const rapidjson::Value& json);

    static ReferenceCountedObjectPtr<OVBrowseNodeData>
    New(int32_t kind, const ReferenceCountedObjectPtr<OVNodeData>& params, const std::string& name,
        const std::string& icon, const std::string& tooltip, const std::string& accessibilityLabel);
    static ReferenceCountedObjectPtr<OVBrowseNodeData>
    New(int32_t kind, const ReferenceCountedObjectPtr<OVNodeData>& params, const rapidjson::Value& json);

    // May be null.
    ReferenceCountedObjectPtr<OVNodeData> getParams() const { return params; }

private:
    ReferenceCountedObjectPtr<OVNodeData> params;
};

} // namespace oc
