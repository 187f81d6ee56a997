/*
 * Opens the favourites screen for tests of single rows and cells, and supplies the helpers to find
 * them, read their menus and answer what they pop up. The usual order is to store favourites, call
 * openFavorites() with the expected count, and then use rowOf() in list mode or cellOf() in grid
 * mode. Both go through entryIndex(), which reads the result view currently shown. Modal answers
 * come from a timer, so they arrive while the code under test is still showing its menu or alert.
 */
#pragma once

// The rows and cells of browse results among real parts: the favourites screen of the browse fixture as a
// list or a grid, over favourites stored through the real library, answered menus and alerts.
#include "oc_BrowseFixture.h"
#include "oc_TrackSourceFixture.h"
#include "oc_juceui/library/BrowseFavorites/oc_BrowseFavoritesDetails.h"
#include "oc_juceui/library/BrowseFavorites/oc_BrowseFavoritesPanel.h"
#include "oc_juceui/library/BrowseGeneral/oc_BrowseDetailsGridItem.h"
#include "oc_juceui/library/BrowseGeneral/oc_BrowseSourceActions.h"

#include <string>
#include <utility>
#include <vector>

namespace oc::test
{

// Answers modal components one after the other, each new one with the next step: the step's action runs first
// (typing into an alert, say), then the component leaves its modal state with the step's result.
class ModalSteps : private juce::Timer
{
public:
    struct Step
    {
        // A negative result leaves the component modal, for steps whose action ends it by itself.
        int result = 0;
        std::function<void(juce::Component&)> before;
    };
    explicit ModalSteps(std::vector<Step> steps) : steps(std::move(steps)) { startTimer(20); }
    // Counts the steps begun: a step is included as soon as its action starts, even if its
    // component has not closed yet.
    size_t done() const { return next; }

private:
    void timerCallback() override
    {
        auto* modal = juce::ModalComponentManager::getInstance()->getModalComponent(0);
        // A component that was already answered may stay on top for a few ticks, and comparing
        // with last keeps it from using up the next step. As a SafePointer, last turns null when
        // that component is deleted, so a later one at the same address still counts as new.
        if (modal == nullptr || modal == last.getComponent() || next >= steps.size())
            return;
        last = modal;
        // Copied and counted before the action runs, so a timer tick that arrives during the
        // action moves on to the following step.
        const Step step = steps[next++];
        // The action may close or even delete the component, so it is checked again before it is
        // asked to leave its modal state.
        const juce::Component::SafePointer<juce::Component> alive(modal);
        if (step.before)
            step.before(*modal);
        if (step.result >= 0 && alive != nullptr && alive->isCurrentlyModal(false))
            alive->exitModalState(step.result);
    }

    std::vector<Step> steps;
    size_t next = 0;
    juce::Component::SafePointer<juce::Component> last;
};

// A step's action that types into the rename alert's "Name" editor and confirms with Return (the alert's
// button then ends it); give it the result -1.
inline std::function<void(juce::Component&)> typeAndReturn(const juce::String& text)
{
    // Captures the text by value, because the step runs later, from the timer.
    return [text](juce::Component& modal)
    {
        auto* alert = dynamic_cast<juce::AlertWindow*>(&modal);
        ASSERT_NE(alert, nullptr);
        auto* editor = alert->getTextEditor("Name");
        ASSERT_NE(editor, nullptr);
        editor->setText(text);
        // Called through the base class, where keyPressed() is public; being virtual, it still
        // reaches the alert's own handling.
        static_cast<juce::Component*>(alert)->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    };
}

class BrowseRowsFixture : public BrowseFixture
{
protected:
    using SourcePtr = ReferenceCountedObjectPtr<OVTrackSource>;

    explicit BrowseRowsFixture(bool light = false) : BrowseFixture(light) { ShellScreens::install(&screens); }
    ~BrowseRowsFixture() override
    {
        // Modal components go first, as they may belong to the screen that closeHost() destroys.
        // Both happen here and not just in the base destructor, because screens and log are gone
        // by the time that one runs.
        closeModals();
        closeHost();
        ShellScreens::install(nullptr);
    }

    // The favourites screen in list or grid mode, once it shows the given number of entries.
    void openFavorites(bool list, size_t entries)
    {
        // Chosen before the panel is built; it decides whether listPanel() or gridPanel() finds
        // its type afterwards.
        Options::ShowListViewsInsteadOfGridViews(list);
        movePointer({ 1500, 1000 });
        openHost(1270, 800);
        auto made = std::make_unique<BrowseFavoritesPanel>(*coreView, library, pageView(&ILibrary::getBrowseFavorites),
                                                           lookup<FavoritesLookup>("Favorites"));
        // Not owned: screen holds the panel, so this pointer and the helpers built on it may only
        // be used until closeHost().
        favorites = made.get();
        host->show(*made);
        screen = std::move(made);
        EXPECT_TRUE(pumpUntil(
            [&]
            {
                // The count must match exactly, so a favourite left over or missing makes the wait
                // fail rather than letting the test go on with the wrong entries.
                if (list)
                    return listPanel() != nullptr && listPanel()->getListView() != nullptr &&
                           listPanel()->getListView()->getEntryCount() == entries;
                return gridPanel() != nullptr && gridPanel()->getContainer().getItems().size() == entries;
            }));
        host->toFront(true);
        EXPECT_TRUE(pumpUntil([] { return juce::Process::isForegroundProcess(); }));
    }

    // This and gridPanel() return null in the other mode, which is how entryIndex() tells the two
    // apart. Both need openFavorites() to have run.
    BrowseFavoritesDetailsPanel* listPanel() { return dynamic_cast<BrowseFavoritesDetailsPanel*>(favorites->getDetailsView()); }
    BrowseFavoritesDetailsGrid* gridPanel() { return dynamic_cast<BrowseFavoritesDetailsGrid*>(favorites->getDetailsView()); }

    // Gives -1 for an unknown name. In that case rowOf() keeps trying for up to 20 seconds and
    // then returns null.
    int entryIndex(const std::string& name) { return indexOfEntry(listPanel() != nullptr ? listPanel()->getListView() : gridPanel()->getListView(), name); }

    // The row of the named favourite, made and laid out.
    template <typename Row> Row* rowOf(const std::string& name) { return treeRow<Row>(*listPanel(), entryIndex(name)); }

    // The cell of the named favourite.
    template <typename Cell> Cell* cellOf(const std::string& name)
    {
        const int index = entryIndex(name);
        // Compares each item's own index in the result list instead of relying on its position in
        // the container.
        for (const auto& item : gridPanel()->getContainer().getItems())
            if (item->getIndexInParentList() == index)
                return dynamic_cast<Cell*>(item.get());
        return nullptr;
    }

    SourcePtr favoritePersonalRadio(const std::string& name)
    {
        addPersonalRadio(name, {});
        return favoriteOfLastAdded();
    }

    SourcePtr favoritePlaylist(const std::string& name)
    {
        addPlaylist(name);
        return favoriteOfLastAdded();
    }

    SourcePtr favoriteOfLastAdded()
    {
        // Needs at least one addition recorded before. The call after it toggles, so the source
        // must not be a favourite yet, or it would be removed and the wait would fail.
        SourcePtr source(dynamic_cast<OVTrackSource*>(addedData.added.back()->getData().get()));
        library->toggleFavorite(source);
        EXPECT_TRUE(pumpUntil([&] { return source->getFavorite(); }));
        return source;
    }

    static std::vector<std::pair<int, bool>> itemsOf(const juce::PopupMenu& menu)
    {
        // Separators are left out, so positions in the result count only real items.
        std::vector<std::pair<int, bool>> items;
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
            if (!it.getItem().isSeparator)
                items.emplace_back(it.getItem().itemID, it.getItem().isEnabled);
        return items;
    }

    static std::vector<std::string> textsOf(const juce::PopupMenu& menu)
    {
        std::vector<std::string> texts;
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
            if (!it.getItem().isSeparator)
                texts.push_back(it.getItem().text.toStdString());
        return texts;
    }

    static std::vector<juce::String> childNames(juce::Component& parent)
    {
        std::vector<juce::String> names;
        // Keeps the child order and skips hidden children and those that are not buttons.
        for (auto* child : parent.getChildren())
            if (child->isVisible() && dynamic_cast<juce::Button*>(child) != nullptr)
                names.push_back(child->getName());
        return names;
    }

    void closeModals()
    {
        auto* modal = juce::ModalComponentManager::getInstance();
        // Counts down, so that a component leaving its modal state does not shift the indexes
        // still to be visited.
        for (int i = modal->getNumModalComponents(); --i >= 0;)
            if (auto* component = modal->getModalComponent(i))
                component->exitModalState(0);
        pumpUntil([modal] { return modal->getNumModalComponents() == 0; }, std::chrono::seconds(20));
    }

    bool isCurrentAndPlaying(const SourcePtr& source)
    {
        auto current = transport().getCurrentTrackSource();
        // Compares the sources by value, so a different object for the same source also counts as
        // current.
        return current != nullptr && *current == *source && !transport().getIsStopped();
    }

    bool logHas(const std::string& event) const
    {
        const auto all = log.snapshot();
        return std::find(all.begin(), all.end(), event) != all.end();
    }

    bool barIdle()
    {
        // Both parts are needed: the requests started must have finished, and the bar must have
        // stopped showing activity.
        return pumpUntil([&] { return requests.finished >= requests.started && !requests.bar.isActive(); },
                         std::chrono::seconds(20));
    }

    // Declared before screens, which is constructed with it; members are initialised in the order
    // of declaration.
    EventLog log;
    TrackTableScreens screens { log };
    BrowseFavoritesPanel* favorites = nullptr;
};

} // namespace oc::test
