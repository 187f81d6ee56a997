/*
 * Describes a directory query whose filters are stored as text under short keys through the
 * inherited parameter setters, with one separate flag that switches to the library's own stations.
 * Setters and getters work in pairs over the same key, so a value is read back from the text that
 * was stored.
 */
#pragma once

#include "oc_services/serverlookup/oc_BrowseDetailsLookup.h"

namespace oc
{

// The station directory screen: bit rate, genre and offline filters, or the library's own stations.
class RadioStationsLookup : public BrowseDetailsLookup
{
public:
    RadioStationsLookup(const std::string& name, const std::string& icon, const std::string& tooltip,
                        const std::string& accessibilityLabel);
    explicit RadioStationsLookup(const rapidjson::Value& json);

    static ReferenceCountedObjectPtr<RadioStationsLookup> New(const std::string& name, const std::string& icon,
                                                              const std::string& tooltip,
                                                              const std::string& accessibilityLabel);
    static ReferenceCountedObjectPtr<RadioStationsLookup> New(const rapidjson::Value& json);
    // Display texts through the other's getters (so its title becomes the name), then copy.
    static ReferenceCountedObjectPtr<RadioStationsLookup> New(const ReferenceCountedObjectPtr<RadioStationsLookup>& other);

    void initDefaults() override;
    void copy(const ReferenceCountedObjectPtr<IOVNodeData>& other) override;
    std::string getName() const override;
    std::string getFilterDescription() const override;
    bool isFilterActive() const override;
    void resetFilters(bool clearFilterText) override;

    // true restores the defaults first.
    void setYourRadioStationsIsSelected(bool flag);
    bool getYourRadioStationsIsSelected() const { return yourRadioStations; }
    void setMinimumBitrate(int kbps) { setIntParam("mb", kbps); }
    int getMinimumBitrate() const { return getIntParam("mb"); }
    // Formatted here as text because setIntParam takes an int, which could cut a 64-bit identifier
    // short.
    void setGenreID(int64_t id) { setParam("ge", std::to_string(id)); }
    int64_t getGenreID() const;
    // Stored as "1" or "0"; the getter takes a number above 0 as true.
    void setOfflineOnly(bool flag) { setFlagParam("oo", flag); }
    bool getOfflineOnly() const { return getFlagParam("oo"); }
    void setNoMetadataOnly(bool flag) { setFlagParam("pnm", flag); }
    bool getNoMetadataOnly() const { return getFlagParam("pnm"); }

private:
    // Held beside the parameters, not among them, so a map taken with getParams does not tell
    // which of the two modes is on.
    bool yourRadioStations = false;
};

} // namespace oc
