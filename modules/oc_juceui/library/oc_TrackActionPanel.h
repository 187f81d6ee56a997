#pragma once

#include "oc_data/general/oc_IOVNode.h"
#include "oc_data/general/oc_ITrackRef.h"
#include "oc_data/general/oc_OVTrackSource.h"
#include "oc_engine/library/oc_IOVListView.h"
#include "oc_juceui/controls/stackcomponent/oc_StackComponent.h"
#include "oc_juceui/library/oc_TrackActionHeader.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace oc
{

class CoreView;
class ILibrary;
class OVNode;

// The call-out that offers what can be done with tracks: a header over a sliding page stack whose first
// page lists the actions. The call-out box owns the panel and deletes it when it closes.
class TrackActionPanel : public juce::Component, public IOVListView::Listener
{
public:
    using Refs = std::vector<ReferenceCountedObjectPtr<ITrackRef>>;
    using NodePtr = ReferenceCountedObjectPtr<IOVNode>;

    // Without a node: the actions for the references and the current track source, shown only when there
    // is one; with a node: that node, once the library has prepared it. The area is in screen coordinates.
    static void launchAsync(CoreView& coreView, const Refs& refs, NodePtr node, juce::Rectangle<int> area);

    TrackActionPanel(CoreView& coreView, const Refs& refs, ReferenceCountedObjectPtr<OVTrackSource> source);
    TrackActionPanel(CoreView& coreView, const Refs& refs, NodePtr node);
    ~TrackActionPanel() override;

    void selectRoot(NodePtr root);
    int getActionCount() const;
    int getPreferedHeight() const;

    void onOVListViewPrepareFinished(NodePtr selected, NodePtr prepared) override;

    void paint(juce::Graphics&) override {}
    void resized() override;

    TrackActionHeader& getHeader() { return header; }
    SlidingStackComponent& getStack() { return stack; }
    const juce::String& getTitle() const { return title; }
    bool isWaitingForNode() const { return listView != nullptr; }

private:
    void setUp();
    void releaseListView();
    ReferenceCountedObjectPtr<ILibrary> library() const;

    CoreView& coreView;
    Refs refs;
    ReferenceCountedObjectPtr<OVNode> root;
    TrackActionHeader header;
    SlidingStackComponent stack;
    ReferenceCountedObjectPtr<IOVListView> listView;
    juce::String title;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TrackActionPanel)
};

} // namespace oc
