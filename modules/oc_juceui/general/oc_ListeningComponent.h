#pragma once

#include "oc_basics/memory/oc_ReferenceCountedObject.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace oc
{

// The page protocol: aboutToClose removes every listener registration the component made, closes its
// listening sub-components and flushes the GUI call queue; the owner then removes and deletes it.
class IListeningComponent
{
public:
    virtual void aboutToClose() = 0;

protected:
    ~IListeningComponent() = default;
};

// The base of pages; each page implements aboutToClose.
class ListeningComponent : public juce::Component, public ReferenceCountedObject, public IListeningComponent
{
};

} // namespace oc
