/*
 * Checks a drag payload that holds values of different types and hands them back by exact type.
 * The first tests add values and look them up directly, then wrap the payload in a var, which is
 * how it travels through the toolkit as a drag description. The later tests run a whole drag in a
 * desktop window: mouse events sent to the window's peer make the source start dragging, the
 * container passes the drag on to the target, and the target unpacks the description and logs its
 * own operations. A description that is not a payload has to stop before those operations.
 */
#include "oc_data/general/oc_ITrackRef.h"
#include "oc_data/general/oc_NodeKind.h"
#include "oc_data/general/oc_OVTrackSource.h"
#include "oc_juceui/controls/draganddrop/oc_DragAndDropData.h"

#include "support/oc_TestTrackRef.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <vector>

namespace oc
{
namespace
{

using TrackRefs = std::vector<ReferenceCountedObjectPtr<ITrackRef>>;
using juce::DragAndDropData;

class Station : public OVTrackSource
{
public:
    Station() : OVTrackSource(NodeKind::radioStation, "station", "", "") {}
    void getResumePlayModeFlags(bool& tracksOnly, bool& live, bool& split) const override
    {
        tracksOnly = live = split = false;
    }
};

TEST(DragAndDropData, FindAnswersOnlyForTheExactTypeAndLeavesTheOutputAloneOtherwise)
{
    ReferenceCountedObjectPtr<DragAndDropData> data(new DragAndDropData());
    ReferenceCountedObjectPtr<OVTrackSource> station(new Station());
    data->add(station);

    // The output starts with one entry, so a failed find() that cleared or replaced it would be
    // noticed.
    TrackRefs refs { ReferenceCountedObjectPtr<ITrackRef>(new test::TestTrackRef(nullptr)) };
    const TrackRefs before = refs;
    EXPECT_FALSE(data->find(&refs));
    EXPECT_EQ(refs, before);

    // A pointer to the derived type is another type.
    ReferenceCountedObjectPtr<Station> derived;
    // The stored object is a Station, but it was added through a pointer to OVTrackSource, and the
    // type used for adding decides. A lookup has to name that same type.
    EXPECT_FALSE(data->find(&derived));

    ReferenceCountedObjectPtr<OVTrackSource> found;
    EXPECT_TRUE(data->find(&found));
    EXPECT_EQ(found, station);
    // A null output only asks whether a value of the type is present. The type must be spelled out
    // here because it cannot be deduced from nullptr.
    EXPECT_TRUE(data->find<ReferenceCountedObjectPtr<OVTrackSource>>(nullptr));
}

TEST(DragAndDropData, CarriesATrackDragAndItsSourceComponentAndFindsTheFirstOfAType)
{
    juce::Component table;
    juce::Component other;
    const TrackRefs first { ReferenceCountedObjectPtr<ITrackRef>(new test::TestTrackRef(nullptr)),
                            ReferenceCountedObjectPtr<ITrackRef>(new test::TestTrackRef(nullptr)) };
    const TrackRefs second { ReferenceCountedObjectPtr<ITrackRef>(new test::TestTrackRef(nullptr)) };
    ReferenceCountedObjectPtr<DragAndDropData> data(new DragAndDropData());
    // Two values of each type are added in turn, so the lookups below show that the earliest one
    // wins and that values of other types in between do not matter.
    data->add(first);
    data->add(&table);
    data->add(second);
    data->add(&other);

    TrackRefs refs;
    ASSERT_TRUE(data->find(&refs));
    EXPECT_EQ(refs, first);
    juce::Component* source = nullptr;
    ASSERT_TRUE(data->find(&source));
    EXPECT_EQ(source, &table);
    ReferenceCountedObjectPtr<OVTrackSource> station;
    EXPECT_FALSE(data->find(&station));
}

TEST(DragAndDropData, TravelsAsAVarAndOnlyAPayloadIsFoundInADescription)
{
    ReferenceCountedObjectPtr<DragAndDropData> data(new DragAndDropData());
    // The var shares ownership of the payload through its reference count, so a description keeps
    // its payload alive for as long as it exists itself.
    const juce::var description(data.get());
    EXPECT_EQ(DragAndDropData::fromDescription(description), data.get());
    EXPECT_EQ(DragAndDropData::fromDescription(juce::var("text")), nullptr);
    // A DynamicObject is also a reference counted object inside a var, so holding some object is
    // not enough: its type has to match as well.
    EXPECT_EQ(DragAndDropData::fromDescription(juce::var(new juce::DynamicObject())), nullptr);
    EXPECT_EQ(DragAndDropData::fromDescription(juce::var()), nullptr);
}

// Logs the target's own operations with the payload they received.
class RecordingTarget : public juce::Component, public DragAndDropData::Target
{
public:
    // The toolkit's own calls, counted on their way to the payload dispatch.
    bool isInterestedInDragSource(const SourceDetails& details) override
    {
        // Counted before the base class looks at the description, so the count also rises for
        // drags that are turned away there. That tells "refused" apart from "never passed over".
        ++toolkitCalls;
        return DragAndDropData::Target::isInterestedInDragSource(details);
    }
    void itemDropped(const SourceDetails& details) override
    {
        ++toolkitCalls;
        DragAndDropData::Target::itemDropped(details);
    }
    bool isInterestedInDragSource(DragAndDropData& data, const SourceDetails&) override
    {
        record("interested", data);
        // The toolkit sends enter, move, exit and drop only to a target that has declared
        // interest.
        return true;
    }
    void itemDragEnter(DragAndDropData& data, const SourceDetails&) override { record("enter", data); }
    void itemDragMove(DragAndDropData& data, const SourceDetails&) override { record("move", data); }
    void itemDragExit(DragAndDropData& data, const SourceDetails&) override { record("exit", data); }
    void itemDropped(DragAndDropData& data, const SourceDetails& details) override
    {
        record("dropped", data);
        TrackRefs refs;
        // droppedRefs stays empty if the payload holds no track list, so the comparison in the
        // test then fails.
        if (data.find(&refs))
            droppedRefs = refs;
        droppedFrom = details.sourceComponent.get();
    }
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colours::darkgrey); }

    void record(const std::string& event, DragAndDropData& data)
    {
        // Only an event equal to the one just before it is dropped: move, move, move leaves one
        // "move", whatever the number of mouse steps. The payload is stored for each call,
        // repeated or not.
        if (log.empty() || log.back() != event)
            log.push_back(event);
        payloads.push_back(&data);
    }

    int toolkitCalls = 0;
    std::vector<std::string> log;
    // Plain pointers that own nothing; they serve only to compare identity with the payload that
    // the test keeps alive.
    std::vector<DragAndDropData*> payloads;
    TrackRefs droppedRefs;
    juce::Component* droppedFrom = nullptr;
};

// Starts a drag with its description as soon as the mouse is dragged on it.
class DragSource : public juce::Component
{
public:
    void mouseDrag(const juce::MouseEvent&) override
    {
        if (started)
            return;
        // Mouse drag events keep coming while the button is held, so the flag lets only the first
        // one start a drag. It is set before the container is looked up and therefore proves that
        // the mouse input arrived, not that a drag began.
        started = true;
        if (auto* container = juce::DragAndDropContainer::findParentDragContainerFor(this))
            container->startDragging(description, this);
    }
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colours::orange); }

    juce::var description;
    bool started = false;
};

// The window is itself the drag container, because the source searches its parents for one.
class DragWindow : public juce::Component, public juce::DragAndDropContainer
{
public:
    DragWindow()
    {
        // In the 200 pixel wide window the source covers x 0 to 60 and the target x 140 to 200, so
        // their centres lie at x = 30 and x = 170, both at y = 30.
        source.setBounds(0, 0, 60, 60);
        target.setBounds(140, 0, 60, 60);
        addAndMakeVisible(source);
        addAndMakeVisible(target);
        setBounds(100, 100, 200, 60);
        // Creates the native peer through which the mouse input is sent.
        addToDesktop(0);
        setVisible(true);
    }
    ~DragWindow() override { removeFromDesktop(); }

    // Real mouse input through the window's peer: press on the source, drag over to the target, release.
    void dragFromSourceToTarget()
    {
        auto* peer = getPeer();
        // A failed assertion leaves only this method, not the calling test, which is why the tests
        // check source.started afterwards.
        ASSERT_NE(peer, nullptr);
        const auto send = [peer](float x, juce::ModifierKeys modifiers)
        {
            peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, { x, 30.0f }, modifiers,
                                   juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                   juce::Time::currentTimeMillis());
            // Running the loop after each event lets the toolkit handle its messages and timers
            // before the next position arrives.
            juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
        };
        const juce::ModifierKeys down(juce::ModifierKeys::leftButtonModifier);
        // A move without buttons comes first, so that the following event is seen as a press on
        // the source.
        send(30.0f, juce::ModifierKeys());
        send(30.0f, down);
        // Steps through 35, 50, 65 and so on up to 170, ten positions in all; the last one is
        // exactly the centre of the target.
        for (float x = 35.0f; x <= 170.0f; x += 15.0f)
            send(x, down);
        send(170.0f, down);
        // No button held any more means a release, which ends the drag with a drop at this
        // position.
        send(170.0f, juce::ModifierKeys());
        // Gives the container up to about 50 x 10 ms = half a second to finish the drag.
        for (int i = 0; i < 50 && isDragAndDropActive(); ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
    }

    DragSource source;
    RecordingTarget target;
};

TEST(DragAndDropData, ARealDragReachesTheTargetsOwnOperationsWithThePayload)
{
    DragWindow window;
    ReferenceCountedObjectPtr<DragAndDropData> data(new DragAndDropData());
    const TrackRefs refs { ReferenceCountedObjectPtr<ITrackRef>(new test::TestTrackRef(nullptr)) };
    data->add(refs);
    // The cast sets the type under which the value is stored. Without it the value would be a
    // DragSource pointer, and a lookup for a Component pointer would not find it.
    data->add(static_cast<juce::Component*>(&window.source));
    window.source.description = juce::var(data.get());

    window.dragFromSourceToTarget();

    ASSERT_TRUE(window.source.started);
    ASSERT_FALSE(window.target.log.empty());
    EXPECT_EQ(window.target.log.front(), "interested");
    EXPECT_NE(std::find(window.target.log.begin(), window.target.log.end(), "enter"), window.target.log.end());
    EXPECT_NE(std::find(window.target.log.begin(), window.target.log.end(), "move"), window.target.log.end());
    // The drop has to be the last event; an exit reported after it would fail here.
    EXPECT_EQ(window.target.log.back(), "dropped");
    for (DragAndDropData* payload : window.target.payloads)
        EXPECT_EQ(payload, data.get());
    EXPECT_EQ(window.target.droppedRefs, refs);
    EXPECT_EQ(window.target.droppedFrom, &window.source);
}

TEST(DragAndDropData, ADragWithAnyOtherDescriptionNeverReachesTheTarget)
{
    // Covers a plain text, an object of another type and an empty var. Each gets a new window, so
    // counters and logs start from zero.
    for (const juce::var& description : { juce::var("tracks"), juce::var(new juce::DynamicObject()), juce::var() })
    {
        DragWindow window;
        window.source.description = description;
        window.dragFromSourceToTarget();
        ASSERT_TRUE(window.source.started);
        EXPECT_GT(window.target.toolkitCalls, 0); // the drag did pass over the target
        EXPECT_TRUE(window.target.log.empty());
    }
}

} // namespace
} // namespace oc
