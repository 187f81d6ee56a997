#pragma once

#include "oc_data/general/oc_OVNodeData.h"

#include <string>

namespace oc
{

// An entry of a browse screen's navigation column: which control it is and the value that control sets
// (a sort number, a bit rate, a genre id, a category). The screens turn the pair into lookup parameters.
class OVBrowseNavigation : public OVNodeData
{
public:
    // Value 0.
    OVBrowseNavigation(int32_t kind, int32_t navigationKind, const std::string& name, const std::string& icon,
                       const std::string& tooltip, const std::string& accessibilityLabel);
    // The entry's own "nk" and "nv" win over the given navigation kind; each is 0 when missing.
    OVBrowseNavigation(int32_t kind, int32_t navigationKind, const rapidjson::Value& json);

    static ReferenceCountedObjectPtr<OVBrowseNavigation> New(int32_t kind, int32_t navigationKind,
                                                             const std::string& name, const std::string& icon,
                                                             const std::string& tooltip,
                                                             const std::string& accessibilityLabel);
    static ReferenceCountedObjectPtr<OVBrowseNavigation> New(int32_t kind, int32_t navigationKind,
                                                             const rapidjson::Value& json);

    int32_t getNavigationKind() const { return navigationKind; }
    void setNavigationKind(int32_t newKind) { navigationKind = newKind; }
    int32_t getValue() const { return value; }
    void setValue(int32_t newValue) { value = newValue; }

private:
    int32_t navigationKind;
    int32_t value = 0;
};

} // namespace oc
