/*
 * Checks how a LibraryView registers with the core, passes node selections to its listener and
 * reacts when a library is reported loaded. The fixture builds the view before any library exists;
 * tests that need one create it, report it through the fake core and flush the GUI queue before
 * they select. The recorder is read only after another flush, since selections are delivered
 * through that queue.
 */
#include "oc_LibraryFixture.h"
#include "oc_basics/events/oc_OCGuiCallQueue.h"
#include "oc_engine/library/oc_LibraryView.h"
#include "support/oc_FakeOVCore.h"

#include <gtest/gtest.h>

namespace oc::test
{
namespace
{

class SelectionRecorder : public LibraryView::Listener
{
public:
    void onLibraryViewSelectNode(ReferenceCountedObjectPtr<IOVNode> node) override { selected.push_back(node); }

    std::vector<ReferenceCountedObjectPtr<IOVNode>> selected;
};

class LibraryViewTest : public LibraryFixture
{
protected:
    LibraryViewTest()
    {
        view = std::make_unique<LibraryView>(gui, core);
        view->addListener(&recorder);
    }

    ~LibraryViewTest() override
    {
        // The recorder leaves first, and the view goes while core is still alive because its
        // destruction calls the core's removeListener. The flush comes last and runs whatever is
        // still queued with the view already gone.
        view->removeListener(&recorder);
        view.reset();
        gui.flush();
    }

    // A second library service on a file of its own.
    ReferenceCountedObjectPtr<Library> otherLibrary()
    {
        return Library::New((home.home() / "Other.db").string(), *logProvider, *voteProvider, streamManager,
                            std::make_unique<FakeMetadataWorker>(workerCalls),
                            std::make_unique<FakeAlbumArtWorker>(workerCalls));
    }

    ReferenceCountedObjectPtr<IOVNode> node(const std::string& name)
    {
        auto data = Radio::New();
        data->setName(name);
        return OVNode::New(data);
    }

    OCGuiCallQueue gui;
    FakeOVCore core;
    SelectionRecorder recorder;
    std::unique_ptr<LibraryView> view;
};

TEST_F(LibraryViewTest, RegistersWithTheEngineRootForItsLife)
{
    EXPECT_EQ(core.calls.snapshot(), std::vector<std::string>({ "addListener" }));
    view->removeListener(&recorder);
    view.reset();
    EXPECT_EQ(core.calls.snapshot(), std::vector<std::string>({ "addListener", "removeListener" }));
    // The fixture's destructor calls through view without a null check, so a new view with the
    // recorder attached has to be in place again.
    view = std::make_unique<LibraryView>(gui, core);
    view->addListener(&recorder);
}

TEST_F(LibraryViewTest, SelectionBeforeAnyLibraryDoesNothing)
{
    view->selectNode(node("A"));
    gui.flush();
    EXPECT_TRUE(recorder.selected.empty());
}

TEST_F(LibraryViewTest, QuickSelectionsDeliverOnlyTheLastNode)
{
    createLibrary();
    core.reportLibraryLoaded(library);
    gui.flush();
    auto first = node("A");
    auto second = node("B");
    // From inside a GUI callback, as a panel would: the first is still waiting when the second comes.
    gui.queuef(
        [&]
        {
            view->selectNode(first);
            view->selectNode(second);
        });
    gui.flush();
    ASSERT_EQ(recorder.selected.size(), 1u);
    EXPECT_EQ(recorder.selected[0].get(), second.get());
}

TEST_F(LibraryViewTest, SameLibraryKeepsTheSelectionAnotherClearsIt)
{
    createLibrary();
    core.reportLibraryLoaded(library);
    gui.flush();
    auto selected = node("A");
    view->selectNode(selected);
    gui.flush();
    // The local pointer and the recorder hold references of their own, so the view's share shows
    // only as a difference: the count stays at held for the same library and falls to held - 1
    // once another is loaded.
    const int held = selected->getReferenceCount();

    core.reportLibraryLoaded(library);
    gui.flush();
    EXPECT_EQ(selected->getReferenceCount(), held) << "the view still holds the selection";

    auto other = otherLibrary();
    core.reportLibraryLoaded(other);
    gui.flush();
    EXPECT_EQ(selected->getReferenceCount(), held - 1) << "the old library's node is let go";
    EXPECT_EQ(recorder.selected.size(), 1u) << "nobody is told";
}

} // namespace
} // namespace oc::test
