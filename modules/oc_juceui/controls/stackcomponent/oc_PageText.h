#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace oc
{

// A text a page of a stack carries for its header (its title, a button's title), kept as a property of the
// page component under the header's own name. A null page has none.
inline void setPageText(juce::Component* page, const juce::Identifier& name, const juce::String& text)
{
    if (page != nullptr)
        page->getProperties().set(name, text);
}

inline juce::String getPageText(juce::Component* page, const juce::Identifier& name)
{
    return page != nullptr ? page->getProperties()[name].toString() : juce::String();
}

} // namespace oc
