#include "oc_juceui/library/oc_BrowseFixture.h"

#include "oc_basics/files/oc_File.h"
#include "oc_data/general/oc_Radio.h"
#include "oc_data/general/oc_TrackList.h"
#include "oc_engine/library/oc_ITrackView.h"
#include "oc_juceui/general/oc_ShellScreens.h"
#include "oc_services/serverlookup/oc_AllTracksLookup.h"
#include "oc_services/serverlookup/oc_LogLookup.h"

#include <gtest/gtest.h>

#include <cxxabi.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

// Every creator of the shell's screens, asked as the program asks it, on the real engine: none may answer with
// a stand-in any more.

namespace oc::test
{
namespace
{

// The reference makes typeid yield the object's dynamic class, not juce::Component. If demangling
// fails, the raw name is returned; it still spells out the class identifier, so a search for a
// word in it works either way.
std::string demangledTypeOf(const juce::Component& component)
{
    int status = 0;
    char* name = abi::__cxa_demangle(typeid(component).name(), nullptr, nullptr, &status);
    std::string text = status == 0 && name != nullptr ? name : typeid(component).name();
    // __cxa_demangle allocates its result with malloc, so it must go back through free, after the
    // text has been copied. On failure the pointer is null, which free accepts.
    std::free(name);
    return text;
}

// Null (nothing to show) or one of the shell's stand-ins, which all carry "Placeholder" in their class names.
bool isPlaceholder(const juce::Component* component)
{
    // Null has to be tested first, since demangledTypeOf dereferences the component.
    return component == nullptr || demangledTypeOf(*component).find("Placeholder") != std::string::npos;
}

// Holds the two ways a screen is put away again: release for a component the test owns, and
// launcherOpensAWindow for a dialog that owns itself.
class ShellScreensComplete : public BrowseFixture
{
protected:
    using Made = std::unique_ptr<juce::Component>;

    // The screen is closed as the main panel closes its pages before it goes.
    static void release(Made& made)
    {
        // The cast gives null both for a screen that isn't an IListeningComponent and for an empty
        // pointer, so a creator that returned nothing passes through here harmlessly. aboutToClose
        // needs the live object and therefore comes before the reset.
        if (auto* listening = dynamic_cast<IListeningComponent*>(made.get()))
            listening->aboutToClose();
        made.reset();
    }

    // True when the launcher opened a window of its own.
    bool launcherOpensAWindow(const std::function<void()>& launch)
    {
        // The baseline is taken before the launch, because other components may already be on the
        // desktop. With 2 there beforehand, a third within five seconds counts as opened; a launch
        // that adds none returns false after the wait.
        const int before = juce::Desktop::getInstance().getNumComponents();
        launch();
        const bool opened = pumpUntil([&] { return juce::Desktop::getInstance().getNumComponents() > before; },
                                      std::chrono::seconds(5));
        auto* modal = juce::ModalComponentManager::getInstance();
        // Counting down keeps the indices still to be visited valid when a dismissed component
        // drops out of the list.
        for (int i = modal->getNumModalComponents(); --i >= 0;)
            if (auto* component = modal->getModalComponent(i))
                component->exitModalState(0);
        // The dialogs delete themselves once dismissed.
        pumpUntil([modal] { return modal->getNumModalComponents() == 0; }, std::chrono::seconds(20));
        // Waits for the count to return to the baseline, so the dialog doesn't outlive the objects
        // it was launched with. The outcome isn't checked: a timeout here leaves the returned
        // value as it was.
        pumpUntil([&] { return juce::Desktop::getInstance().getNumComponents() <= before; }, std::chrono::seconds(5));
        coreView->flush();
        return opened;
    }
};

TEST_F(ShellScreensComplete, NoCreatorAnswersWithAPlaceholder)
{
    ShellScreens& screens = ShellScreens::get();
    CoreView& view = *coreView;
    juce::Component trayIcon;
    // Only the paths matter to the conflict panels' creators; the test itself writes nothing to
    // either.
    const File source((home.home() / "a.mp3").string()), target((home.home() / "b.mp3").string());
    auto radio = Radio::New();
    radio->setName("Test Radio");
    auto trackList = TrackList::New(radio);

    // Nothing is built while this table is filled: each entry pairs the name to report with a
    // function that the loop below calls. The lambdas capture by reference, so they may run only
    // while the locals above are alive. Made takes ownership of whatever the creator returns.
    const std::vector<std::pair<std::string, std::function<Made()>>> creators {
        { "createRoutingPanel", [&] { return Made(screens.createRoutingPanel(view)); } },
        { "createBrowseRadioStationsPanel",
          [&]
          {
              return Made(screens.createBrowseRadioStationsPanel(view, library, pageView(&ILibrary::getBrowseRadioStations),
                                                                 lookup<RadioStationsLookup>("Radio Stations")));
          } },
        { "createBrowseStationListsPanel",
          [&]
          {
              return Made(screens.createBrowseStationListsPanel(view, library, pageView(&ILibrary::getBrowseStationLists),
                                                                lookup<StationListsLookup>("Station Lists")));
          } },
        { "createBrowsePlaylistsPanel",
          [&]
          {
              return Made(screens.createBrowsePlaylistsPanel(view, library, pageView(&ILibrary::getBrowsePlaylists),
                                                             lookup<PlaylistsLookup>("Playlists")));
          } },
        { "createBrowseFavoritesPanel",
          [&]
          {
              return Made(screens.createBrowseFavoritesPanel(view, library, pageView(&ILibrary::getBrowseFavorites),
                                                             lookup<FavoritesLookup>("Favorites")));
          } },
        { "createBrowseRecentlyPlayedPanel",
          [&]
          {
              return Made(screens.createBrowseRecentlyPlayedPanel(view, library, pageView(&ILibrary::getBrowseRecentlyPlayed),
                                                                  lookup<RecentlyPlayedLookup>("Recently Played")));
          } },
        { "createBrowseAllTracksPanel",
          [&]
          {
              return Made(screens.createBrowseAllTracksPanel(view, library, pageView(&ILibrary::getBrowseAllTracks),
                                                             library->createITrackView(view, nullptr),
                                                             lookup<AllTracksLookup>("Tracks")));
          } },
        { "createBrowseLogPanel",
          [&]
          {
              return Made(screens.createBrowseLogPanel(view, library, pageView(&ILibrary::getBrowseLog),
                                                       lookup<LogLookup>("Log")));
          } },
        { "createRecordingPanel", [&] { return Made(screens.createRecordingPanel(view, library)); } },
        { "createInternetRadioPanel", [&] { return Made(screens.createInternetRadioPanel(view, radio, trackList)); } },
        { "createNowPlayingPanel", [&] { return Made(screens.createNowPlayingPanel(view)); } },
        { "createAboutPanel", [&] { return Made(screens.createAboutPanel(view)); } },
        { "createPreferencesPanel", [&] { return Made(screens.createPreferencesPanel()); } },
        { "createGiveFeedbackPanel", [&] { return Made(screens.createGiveFeedbackPanel(view)); } },
        { "createSuggestRadioPanel", [&] { return Made(screens.createSuggestRadioPanel(view)); } },
        { "createSleepTimerPanel", [&] { return Made(screens.createSleepTimerPanel(view)); } },
        { "createQuickStartPanel", [&] { return Made(screens.createQuickStartPanel(view)); } },
        { "createAppUpdaterPanel", [&] { return Made(screens.createAppUpdaterPanel(view)); } },
        { "createAddRadioStationPanel", [&] { return Made(screens.createAddRadioStationPanel(view)); } },
        { "createOverwriteConflictPanel", [&] { return Made(screens.createOverwriteConflictPanel(source, target)); } },
        { "createErrorConflictPanel", [&] { return Made(screens.createErrorConflictPanel(source, target)); } },
        { "createFavoritesManagerPanel",
          [&]
          {
              return Made(screens.createFavoritesManagerPanel(view, pageView(&ILibrary::getBrowseFavorites),
                                                              lookup<FavoritesLookup>("Favorites")));
          } },
        { "createMiniPlayerPanel", [&] { return Made(screens.createMiniPlayerPanel(view, trayIcon)); } },
        { "createTrackListBox", [&] { return Made(screens.createTrackListBox(view, library, trackList, true)); } },
    };

    // Names are gathered first and reported at the end, so one run lists every creator that falls
    // short, not just the first.
    std::vector<std::string> placeholders;
    for (const auto& [name, create] : creators)
    {
        // Adds the creator's name to any assertion failure raised while its screen is made or
        // closed.
        SCOPED_TRACE(name);
        Made made = create();
        // Must be asked before release, which empties the pointer and would make every screen look
        // like a placeholder.
        if (isPlaceholder(made.get()))
            placeholders.push_back(name);
        release(made);
        coreView->flush();
    }
    // Any new desktop window satisfies this check; its class isn't looked at.
    if (!launcherOpensAWindow([&] { screens.launchRadioStationEditPanel(view, library, radio, juce::Colours::white); }))
        placeholders.push_back("launchRadioStationEditPanel");

    // ADD_FAILURE doesn't end the test, so the loop reaches each name; an empty list passes.
    for (const auto& name : placeholders)
        ADD_FAILURE() << name << " answers with a placeholder";
}

} // namespace
} // namespace oc::test
