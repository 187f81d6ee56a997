#pragma once

#include "oc_basics/memory/oc_ReferenceCountedObject.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace oc
{

class CoreView;
class ILibrary;
class IOVListView;
class IOVNode;
class NavigationTree;
class SlidingStackComponent;

// The page stack of a picker call-out, whose root page is a tree over one list view.
namespace PickerStack
{

// Closes the stack's pages and removes them; calls already queued for them run before they go.
void closePages(SlidingStackComponent& stack, CoreView& view);

// Fills the page from the list view and pushes it as the stack's root, titled with the list's own name.
void pushRoot(SlidingStackComponent& stack, NavigationTree* page, ReferenceCountedObjectPtr<ILibrary> library,
              ReferenceCountedObjectPtr<IOVListView> listView);

// The name of the node's data; empty without one.
juce::String titleOf(const ReferenceCountedObjectPtr<IOVNode>& node);

} // namespace PickerStack
} // namespace oc
