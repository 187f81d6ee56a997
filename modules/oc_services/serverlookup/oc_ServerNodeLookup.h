#pragma once

#include "oc_data/general/oc_OVNodeData.h"

#include <map>
#include <mutex>
#include <string>

namespace oc
{

// Node data that describes a query: its path, the parameters sent as form fields, paging and the total.
// The parameters are read and written under the lookup's own lock: the user interface changes them while a
// list view's worker copies them for a request.
class ServerNodeLookup : public OVNodeData
{
public:
    using Params = std::map<std::string, std::string>;

    ServerNodeLookup(int32_t kind, const std::string& url, const std::string& name, const std::string& icon,
                     const std::string& tooltip, const std::string& accessibilityLabel);
    // Display texts, "to" and "p"; a missing "si" becomes "0", a missing "mr" the radio list length.
    ServerNodeLookup(int32_t kind, const std::string& url, const rapidjson::Value& json);

    void initDefaults() override;
    // Takes the display fields, then the whole parameter map, url and total of another lookup.
    void copy(const ReferenceCountedObjectPtr<IOVNodeData>& other) override;

    void setFilterText(const std::string& text) { setParam("tx", text); }
    std::string getFilterText() const { return getParam("tx"); }
    void setActiveOnly(bool flag) { setFlagParam("ao", flag); }
    bool getActiveOnly() const { return getIntParam("ao") > 0; }
    void setSortBy(int value) { setIntParam("sb", value); }
    int getSortBy() const { return getIntParam("sb"); }
    void setSortOrder(int value) { setIntParam("so", value); }
    int getSortOrder() const { return getIntParam("so"); }
    // Stored counted from 1.
    void setStartIndex(int index) { setIntParam("si", index + 1); }
    int getStartIndex() const;
    void setMaxResults(int value) { setIntParam("mr", value); }
    int getMaxResults() const { return getIntParam("mr"); }

    void setParam(const std::string& key, const std::string& value);
    // A copy, taken under the lock.
    Params getParams() const;
    const std::string& getUrl() const { return url; }
    int32_t getTotal() const { return total; }
    void setTotal(int32_t value) { total = value; }

protected:
    // An absent key reads as the empty text.
    std::string getParam(const std::string& key) const;
    int getIntParam(const std::string& key) const;
    void setIntParam(const std::string& key, int value) { setParam(key, std::to_string(value)); }
    void setFlagParam(const std::string& key, bool flag) { setParam(key, flag ? "1" : "0"); }
    bool getFlagParam(const std::string& key) const { return getIntParam(key) > 0; }

private:
    mutable std::mutex paramsLock;
    Params params;
    std::string url;
    int32_t total = 0;
};

} // namespace oc
