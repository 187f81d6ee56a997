#pragma once

#include "oc_data/general/oc_OVTrackSource.h"
#include "oc_data/general/oc_TrackList.h"
#include "oc_services/serverlookup/oc_BrowseDetailsLookup.h"

namespace oc
{

// The library's all-tracks screen; answered locally, its key is never sent.
class AllTracksLookup : public BrowseDetailsLookup
{
public:
    AllTracksLookup(const std::string& name, const std::string& icon, const std::string& tooltip,
                    const std::string& accessibilityLabel);

    static ReferenceCountedObjectPtr<AllTracksLookup> New(const std::string& name, const std::string& icon,
                                                          const std::string& tooltip,
                                                          const std::string& accessibilityLabel);
    // Never built from a server object.
    static ReferenceCountedObjectPtr<AllTracksLookup> New(const rapidjson::Value& json) { return nullptr; }

    void initDefaults() override;
    std::string getFilterDescription() const override;
    bool isFilterActive() const override { return !all || !getFilterText().empty(); }
    void resetFilters(bool clearFilterText) override;

    // true restores the defaults first.
    void setAllIsSelected(bool flag);
    bool getAllIsSelected() const { return all; }
    void setPinnedOnly(bool flag) { pinnedOnly = flag; }
    bool getPinnedOnly() const { return pinnedOnly; }

    // The all-tracks source and its list, handed over by the library's all-tracks browse request; both
    // empty until then. The screen opens its track table from them.
    void setTrackSource(const ReferenceCountedObjectPtr<OVTrackSource>& source) { trackSource = source; }
    ReferenceCountedObjectPtr<OVTrackSource> getTrackSource() const { return trackSource; }
    void setTrackList(const ReferenceCountedObjectPtr<TrackList>& list) { trackList = list; }
    ReferenceCountedObjectPtr<TrackList> getTrackList() const { return trackList; }

private:
    bool all = true;
    bool pinnedOnly = false;
    ReferenceCountedObjectPtr<OVTrackSource> trackSource;
    ReferenceCountedObjectPtr<TrackList> trackList;
};

} // namespace oc
