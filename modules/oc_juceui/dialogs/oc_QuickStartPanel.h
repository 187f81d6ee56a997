#pragma once

#include "oc_engine/core/oc_IOVCore.h"
#include "oc_engine/library/oc_ILibrary.h"
#include "oc_engine/library/oc_IOVListView.h"
#include "oc_juceui/controls/buttons/oc_OVTextButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace oc
{

class CoreView;
class QuickStartTree;

// The welcome dialog of a first start: the recommended personal radios of the web service, one of which
// the user may start, and "No thanks".
class QuickStartPanel : public juce::Component, public juce::Button::Listener, public IOVCore::Listener
{
public:
    explicit QuickStartPanel(CoreView& view);
    ~QuickStartPanel() override;

    void resized() override;
    void buttonClicked(juce::Button* button) override;
    void onCoreLibraryLoaded(ReferenceCountedObjectPtr<ILibrary> library) override;

    QuickStartTree* getTree() const { return tree.get(); }
    juce::Label& getPrompt() { return prompt; }
    OVTextButton& getNoThanksButton() { return noThanksButton; }
    bool isRegistered() const { return registered; }

private:
    void closeTree();

    CoreView& view;
    ReferenceCountedObjectPtr<ILibrary> library;
    ReferenceCountedObjectPtr<IOVListView> listView;
    juce::Label prompt;
    std::unique_ptr<QuickStartTree> tree;
    OVTextButton noThanksButton { "Cancel Button" };
    bool registered = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(QuickStartPanel)
};

} // namespace oc
