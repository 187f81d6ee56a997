#pragma once

#include "oc_data/general/oc_IOVNodeData.h"
#include "oc_data/general/oc_TrackSourceKind.h"

#include <rapidjson/fwd.h>

#include <string>

namespace oc
{

class OVNodeData : public IOVNodeData
{
public:
    OVNodeData(int32_t kind, const std::string& name, const std::string& icon, const std::string& tooltip,
               const std::string& accessibilityLabel)
        : kind(kind), name(name), icon(icon), tooltip(tooltip), accessibilityLabel(accessibilityLabel)
    {
    }
    // The display texts from a server object: "tx" (taken as it is, not translated), "l", "tt" and "al",
    // each empty when missing, null or not a string.
    OVNodeData(int32_t kind, const rapidjson::Value& json);

    static ReferenceCountedObjectPtr<OVNodeData> New(int32_t kind, const std::string& name, const std::string& icon,
                                                     const std::string& tooltip, const std::string& accessibilityLabel);
    // The node data of a browse entry of a server reply, by its "t" (missing: 0). Throws OrvaException for
    // a kind that no server entry may have or that is not known.
    static ReferenceCountedObjectPtr<OVNodeData> New(const rapidjson::Value& json);
    // A fresh lookup of the source's kind (11 or 12) with the source copied in; throws OrvaException otherwise.
    static ReferenceCountedObjectPtr<OVNodeData> Copy(const ReferenceCountedObjectPtr<IOVNodeData>& source);

    int32_t getKind() const override { return kind; }
    bool isTrackSource() const override { return TrackSourceKind::isTrackSource(kind); }
    std::string getName() const override { return name; }
    std::string getIcon() const override { return icon; }
    std::string getTooltip() const override { return tooltip; }
    std::string getAccessibilityLabel() const override { return accessibilityLabel; }
    bool getIsDisabled() const override { return isDisabled; }
    bool getIsSecondary() const override { return isSecondary; }
    void initDefaults() override {}
    void copy(const ReferenceCountedObjectPtr<IOVNodeData>& other) override;

    void setName(const std::string& text) { name = text; }
    void setIcon(const std::string& text) { icon = text; }
    void setTooltip(const std::string& text) { tooltip = text; }
    void setAccessibilityLabel(const std::string& text) { accessibilityLabel = text; }
    void setIsDisabled(bool flag) { isDisabled = flag; }
    void setIsSecondary(bool flag) { isSecondary = flag; }

private:
    int32_t kind;
    std::string name;
    std::string icon;
    std::string tooltip;
    std::string accessibilityLabel;
    bool isDisabled = false;
    bool isSecondary = false;
};

} // namespace oc
