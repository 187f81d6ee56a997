#pragma once

#include "oc_services/serverlookup/oc_ServerNodeLookup.h"

#include <vector>

namespace oc
{

// The lookup of a browse screen: adds the filter operations and listeners told of parameter changes.
class BrowseDetailsLookup : public ServerNodeLookup
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void onBrowseDetailsLookupParamsChanged() = 0;
    };

    using ServerNodeLookup::ServerNodeLookup;

    virtual std::string getFilterDescription() const = 0;
    virtual bool isFilterActive() const = 0;
    virtual void resetFilters(bool clearFilterText) = 0;

    // Not owned; null and repeated registrations are ignored.
    void addListener(Listener* listener);
    void removeListener(Listener* listener);
    // Calls the listeners, the last registered first; a listener may remove itself or others meanwhile.
    void paramsChanged();

private:
    std::vector<Listener*> listeners;
};

} // namespace oc
