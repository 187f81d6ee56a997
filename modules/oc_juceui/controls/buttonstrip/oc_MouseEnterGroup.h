#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace oc
{

// Turns the enter and exit events of a component and all its descendants into one calm state, the mouse
// being over the group or not, reported asynchronously so that moving between children reports nothing.
class MouseEnterGroup
{
public:
    explicit MouseEnterGroup(juce::Component& watched);
    virtual ~MouseEnterGroup();

    virtual void onMouseEnterGroup(const juce::MouseEvent&) {}
    virtual void onMouseExitGroup(const juce::MouseEvent&) {}

    bool isMouseOverGroup() const { return reportedState; }
    void updateState();

    class Helper : public juce::MouseListener, public juce::AsyncUpdater
    {
    public:
        explicit Helper(MouseEnterGroup& group);
        ~Helper() override;

        void mouseEnter(const juce::MouseEvent& e) override;
        void mouseExit(const juce::MouseEvent& e) override;
        void handleAsyncUpdate() override;

    private:
        void record(const juce::MouseEvent& e, bool over);

        MouseEnterGroup& group;
        // The watched component may go first (a list row); a dead one needs no deregistration.
        juce::Component::SafePointer<juce::Component> watched;
    };

private:
    friend class Helper;

    juce::Component& watchedComponent;
    bool reportedState = false;
    bool latestState = false;
    std::unique_ptr<juce::MouseEvent> lastEvent;
    std::unique_ptr<Helper> helper;
};

} // namespace oc
