/*
 * Keeps the listener list of a browse lookup free of null and repeated entries, and walks it when
 * a subclass reports changed parameters.
 */
#include "oc_services/serverlookup/oc_BrowseDetailsLookup.h"

#include <algorithm>

namespace oc
{

void BrowseDetailsLookup::addListener(Listener* listener)
{
    if (listener == nullptr || std::find(listeners.begin(), listeners.end(), listener) != listeners.end())
        return;
    listeners.push_back(listener);
}

void BrowseDetailsLookup::removeListener(Listener* listener)
{
    const auto it = std::find(listeners.begin(), listeners.end(), listener);
    if (it != listeners.end())
        listeners.erase(it);
}

void BrowseDetailsLookup::paramsChanged()
{
    size_t i = listeners.size();
    while (i > 0)
    {
        // A callback may have shrunk the list: if i is 2 but one entry remains, i drops to 1,
        // keeping the index in range.
        if (i > listeners.size())
        {
            i = listeners.size();
            if (i == 0)
                break;
        }
        listeners[i - 1]->onBrowseDetailsLookupParamsChanged();
        --i;
    }
}

} // namespace oc
