#pragma once

#include "oc_data/general/oc_OVNodeData.h"

#include <map>
#include <mutex>
#include <string>

namespace oc
{

// The older directory lookup the station and personal-radio menus still build. Its parameters are read and
// written under its own lock, as a list view's worker copies them while the user interface may change them.
class ServerLookup : public OVNodeData
{
public:
    using Params = std::map<std::string, std::string>;

    ServerLookup(const std::string& name, const std::string& icon, const std::string& tooltip, bool showIcon,
                 bool indent, const std::string& filterText, int lookupKind, int sortBy, bool activeOnly,
                 bool offlineOnly);
    // Display texts, "st" (subtext), "si" (show icon), "in" (indent) and "a" with "u" (path) and "p".
    explicit ServerLookup(const rapidjson::Value& json);

    static ReferenceCountedObjectPtr<ServerLookup> New(const std::string& name, const std::string& icon,
                                                       const std::string& tooltip, bool showIcon, bool indent,
                                                       const std::string& filterText, int lookupKind, int sortBy,
                                                       bool activeOnly, bool offlineOnly);
    static ReferenceCountedObjectPtr<ServerLookup> New(const rapidjson::Value& json);

    void initDefaults() override { OVNodeData::initDefaults(); }

    void setFilterText(const std::string& text) { setParam("tx", text); }
    std::string getFilterText() const { return getParam("tx", std::string()); }
    void setLookupKind(int kind) { setParam("st", std::to_string(kind)); }
    int getLookupKind() const;
    void setSortBy(int value) { setParam("sb", std::to_string(value)); }
    int getSortBy() const;
    void setActiveOnly(bool flag) { setParam("ao", flag ? "1" : "0"); }
    bool getActiveOnly() const;
    void setOfflineOnly(bool flag) { setParam("oo", flag ? "1" : "0"); }
    bool getOfflineOnly() const;
    int64_t getGenreID() const;

    const std::string& getUrl() const { return url; }
    void setUrl(const std::string& text) { url = text; }
    const std::string& getSubtext() const { return subtext; }
    void setSubtext(const std::string& text) { subtext = text; }
    // A copy, taken under the lock.
    Params getParams() const;
    void setParams(const Params& values);
    void setParam(const std::string& key, const std::string& value);
    bool getIndent() const { return indent; }
    void setIndent(bool flag) { indent = flag; }
    bool getShowIcon() const { return showIcon; }
    void setShowIcon(bool flag) { showIcon = flag; }

private:
    std::string getParam(const std::string& key, const std::string& absent) const;

    mutable std::mutex paramsLock;
    Params params;
    std::string url;
    std::string subtext;
    bool showIcon = false;
    bool indent = false;
};

} // namespace oc
