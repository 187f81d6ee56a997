/*
 * Fills the page's toggles and boxes from Options and writes each change straight back. Box
 * entries are tied to the lists in Options by their order: item ids count from 1, and
 * comboBoxChanged turns them back into indexes. User changes come in through buttonClicked and
 * comboBoxChanged, and some of them are also announced with raiseOptionsChanged. The constructor
 * sets the texts before it calls restyle, which measures the headers and then has resized lay out
 * the page with the resulting column width.
 */
#include "oc_juceui/dialogs/oc_SettingsGeneralPanel.h"

#include "oc_basics/localisation/oc_Resources.h"
#include "oc_basics/settings/oc_Options.h"
#include "oc_juceui/dialogs/oc_SettingsChoice.h"
#include "oc_juceui/general/oc_OVLookAndFeelBase.h"

namespace oc
{

namespace
{

// Zero-based place in the start screen list, used when the stored index lies outside it: with five
// names, a stored 7 shows the fourth.
constexpr int generalHomeScreenDefault = 3;

// Keeps the order of getPlaylistSizeSettings, so a position in the box is also the index of the
// whole size entry in comboBoxChanged.
std::vector<int> generalPlaylistMaximums()
{
    std::vector<int> maximums;
    for (const auto& size : Options::getPlaylistSizeSettings())
        maximums.push_back(size.maximumNowPlayingCount);
    return maximums;
}

void fillGeneralBox(juce::ComboBox& box, const std::vector<juce::String>& texts)
{
    // Ids start at 1 because a ComboBox uses 0 for no selection; positionOfItemId takes the 1 off
    // again.
    int id = 1;
    for (const juce::String& text : texts)
        box.addItem(text, id++);
    box.setWantsKeyboardFocus(false);
}

} // namespace

SettingsGeneralPanel::SettingsGeneralPanel()
{
    const std::pair<juce::Label*, const char*> labels[] = {
        { &displayHeader, "Display" },          { &startScreenCaption, "Start Screen" },
        { &playbackHeader, "Playback" },        { &listsHeader, "Lists" },
        { &playlistSizeCaption, "Maximum Entries In Playlist" }, { &appearanceCaption, "Appearance" },
        { &environmentHeader, "Environment" },
    };
    for (const auto& [label, key] : labels)
    {
        label->setText(Resources::JuceTranslate(key), juce::dontSendNotification);
        addAndMakeVisible(*label);
    }

    std::vector<juce::String> names;
    for (const std::string& name : Options::getHomeScreenNames())
        names.push_back(juce::String::fromUTF8(name.c_str()));
    fillGeneralBox(startScreenBox, names);
    const int home = Options::HomeScreen();
    // A start screen that is none of the list is rewritten to the shown default as the page opens.
    startScreenBox.setSelectedItemIndex(home >= 0 && home < startScreenBox.getNumItems() ? home : generalHomeScreenDefault,
                                        juce::sendNotificationAsync);
    addAndMakeVisible(startScreenBox);

    prepareToggle(albumArtToggle, "Show album art", Options::ShowAlbumArtInNowPlaying(), 350);
    prepareToggle(listViewsToggle, "Display classic list views instead of grid views",
                  Options::ShowListViewsInsteadOfGridViews(), 350);
    prepareToggle(noLogosToggle, "Don't show logos in list views", Options::DontShowLogoInListViews(), 350);
    prepareToggle(resumeToggle, "Resume Playback On Startup", Options::ResumePlaybackOnStartup(), 500);
    prepareToggle(dynamicVolumeToggle, "Dynamic volume adjustment", Options::DynamicReplayGainAdjustment(), 350);

    names.clear();
    for (int maximum : generalPlaylistMaximums())
        names.push_back(juce::String(maximum));
    fillGeneralBox(playlistSizeBox, names);
    // A stored size that is none of the list shows the nearest one and stays until the user picks one:
    // rewriting it would trim every station's list and delete the recordings beyond.
    playlistSizeBox.setSelectedItemIndex(
        static_cast<int>(SettingsChoice::nearestPosition(generalPlaylistMaximums(), Options::MaximumNowPlayingCount())),
        juce::dontSendNotification);
    addAndMakeVisible(playlistSizeBox);
    prepareToggle(noDuplicatesToggle, "Dont add duplicate tracks to playlists", Options::NoDuplicatesInPlaylists(), 450);

    names.clear();
    for (const std::string& name : Options::getAppearanceNames())
        names.push_back(Resources::JuceTranslate(name));
    fillGeneralBox(appearanceBox, names);
    // An appearance outside the list falls back to the first entry, and as with the start screen
    // the late notification stores it.
    const int appearance = static_cast<int>(Options::Appearance());
    appearanceBox.setSelectedItemIndex(appearance >= 0 && appearance < appearanceBox.getNumItems() ? appearance : 0,
                                       juce::sendNotificationAsync);
    addAndMakeVisible(appearanceBox);

    prepareToggle(notificationsToggle, "Show notifications when running in background", Options::ShowNotifications(), 450);
    prepareToggle(trayIconToggle, "Show Orvane icon in menubar", Options::ShowTrayIcon(), 350);
    prepareToggle(dockIconToggle, "Show Orvane icon in dock", Options::ShowIconInDock(), 350);
    prepareToggle(tracingToggle, "Enable tracing", Options::EnableTracing(), 450);

    // The boxes get their listener only now, yet the asynchronous notifications from above still
    // reach it, since they are delivered after the constructor has returned. comboBoxChanged then
    // writes only if the shown entry differs from the stored one.
    for (juce::ComboBox* box : { &startScreenBox, &playlistSizeBox, &appearanceBox })
        box->addListener(this);
    // From here on each caption follows its box and sits above it, so resized does not place the
    // captions.
    startScreenCaption.attachToComponent(&startScreenBox, false);
    playlistSizeCaption.attachToComponent(&playlistSizeBox, false);
    appearanceCaption.attachToComponent(&appearanceBox, false);
    restyle();
}

SettingsGeneralPanel::~SettingsGeneralPanel() = default;

void SettingsGeneralPanel::prepareToggle(juce::ToggleButton& toggle, const char* key, bool state, int width)
{
    // The state is set silently and before the listener is added, so building the page writes no
    // setting. The size given here lasts, as resized only moves the toggles.
    toggle.setButtonText(Resources::JuceTranslate(key));
    toggle.setToggleState(state, juce::dontSendNotification);
    toggle.setWantsKeyboardFocus(false);
    toggle.setSize(width, 22);
    toggle.addListener(this);
    addAndMakeVisible(toggle);
}

void SettingsGeneralPanel::restyle()
{
    OVLookAndFeelBase& theme = OVLookAndFeelBase::of(*this);
    const juce::Colour text = theme.getDialogPrimaryTextColour();
    // Starts from 0 so that a smaller font can also narrow the column; the widest of the four
    // headers decides.
    headerWidth = 0;
    for (juce::Label* header : { &displayHeader, &playbackHeader, &listsHeader, &environmentHeader })
    {
        theme.prepareLabel(*header, theme.getRegularTextFont(), text);
        header->setJustificationType(juce::Justification::centredRight);
        headerWidth = juce::jmax(headerWidth, theme.getWidthToFitText(*header));
    }
    for (juce::Label* caption : { &startScreenCaption, &playlistSizeCaption, &appearanceCaption })
    {
        theme.prepareLabel(*caption, theme.getRegularTextFont(), text);
        caption->setJustificationType(juce::Justification::centredLeft);
    }
    for (juce::ToggleButton* toggle : { &albumArtToggle, &listViewsToggle, &noLogosToggle, &resumeToggle,
                                        &dynamicVolumeToggle, &noDuplicatesToggle, &notificationsToggle, &trayIconToggle,
                                        &dockIconToggle, &tracingToggle })
        toggle->setColour(juce::ToggleButton::textColourId, text);
    resized();
}

void SettingsGeneralPanel::lookAndFeelChanged()
{
    restyle();
}

void SettingsGeneralPanel::resized()
{
    // Headers run from 15 to 15 + headerWidth, which leaves 15 before the column: a width of 90
    // puts x at 120.
    const int x = headerWidth + 30;
    for (juce::Label* header : { &displayHeader, &playbackHeader, &listsHeader, &environmentHeader })
        header->setSize(headerWidth, 22);
    displayHeader.setTopLeftPosition(15, 30);
    // From here down, positions build on the bottom of the control before, so the order of these
    // lines matters. The box ends at 85, the toggles run from 100 to 166 and the appearance box
    // starts at 203; the gap of 37 leaves room for its caption.
    startScreenBox.setBounds(x, 55, 300, 30);
    albumArtToggle.setTopLeftPosition(x, startScreenBox.getBottom() + 15);
    listViewsToggle.setTopLeftPosition(x, albumArtToggle.getBottom());
    noLogosToggle.setTopLeftPosition(x, listViewsToggle.getBottom());
    appearanceBox.setBounds(x, noLogosToggle.getBottom() + 37, 300, 30);

    playbackHeader.setTopLeftPosition(15, appearanceBox.getBottom() + 30);
    // The first toggle of a group shares its header's top, here 263.
    resumeToggle.setTopLeftPosition(x, playbackHeader.getY());
    dynamicVolumeToggle.setTopLeftPosition(x, resumeToggle.getBottom());

    listsHeader.setTopLeftPosition(15, dynamicVolumeToggle.getBottom() + 30);
    noDuplicatesToggle.setTopLeftPosition(x, listsHeader.getY());
    playlistSizeBox.setBounds(x, noDuplicatesToggle.getBottom() + 37, 300, 30);

    // By the same sums this group starts at 456 and its last toggle ends at 544, whatever the size
    // of the panel.
    environmentHeader.setTopLeftPosition(15, playlistSizeBox.getBottom() + 30);
    notificationsToggle.setTopLeftPosition(x, environmentHeader.getY());
    trayIconToggle.setTopLeftPosition(x, notificationsToggle.getBottom());
    dockIconToggle.setTopLeftPosition(x, trayIconToggle.getBottom());
    tracingToggle.setTopLeftPosition(x, dockIconToggle.getBottom());
}

void SettingsGeneralPanel::comboBoxChanged(juce::ComboBox* box)
{
    if (box == &startScreenBox)
    {
        // Id 4 becomes position 3; with nothing selected the id is 0 and nothing is stored. The
        // comparison also drops the notification sent on opening when the stored screen is valid.
        const auto at = SettingsChoice::positionOfItemId(box->getSelectedId(), Options::getHomeScreenNames().size());
        if (at && static_cast<int>(*at) != Options::HomeScreen())
            Options::HomeScreen(static_cast<int>(*at));
    }
    else if (box == &appearanceBox)
    {
        const auto at = SettingsChoice::positionOfItemId(box->getSelectedId(), Options::getAppearanceNames().size());
        if (at && static_cast<int>(*at) != static_cast<int>(Options::Appearance()))
        {
            Options::Appearance(static_cast<Options::AppearanceMode>(*at));
            Options::raiseOptionsChanged();
        }
    }
    else if (box == &playlistSizeBox)
    {
        const auto sizes = Options::getPlaylistSizeSettings();
        const auto at = SettingsChoice::positionOfItemId(box->getSelectedId(), sizes.size());
        if (at && sizes[*at].maximumNowPlayingCount != Options::MaximumNowPlayingCount())
        {
            // The three limits come from one entry and are stored before the announcement, so
            // whoever reacts to it finds them matching.
            Options::MaximumNowPlayingCount(sizes[*at].maximumNowPlayingCount);
            Options::MinimumNowPlayingCount(sizes[*at].minimumNowPlayingCount);
            Options::MinimumNowPlayingHistory(sizes[*at].minimumNowPlayingHistory);
            Options::raiseOptionsChanged();
        }
    }
}

// At least one of the two icons stays on. There is no Dock here: its setting is only kept.
void SettingsGeneralPanel::applyIconRule(juce::ToggleButton& changed)
{
    // Reads the settings, not the toggles, so buttonClicked has to store the change first.
    if (Options::ShowTrayIcon() || Options::ShowIconInDock())
        return;
    // The icon that was not clicked is switched on: with tray on and dock off, clicking tray off
    // leaves both off and turns dock on.
    if (&changed == &trayIconToggle)
    {
        // Silent, so buttonClicked does not run a second time; the setting is therefore written
        // here directly.
        dockIconToggle.setToggleState(true, juce::dontSendNotification);
        Options::ShowIconInDock(true);
    }
    else
    {
        trayIconToggle.setToggleState(true, juce::dontSendNotification);
        Options::ShowTrayIcon(true);
    }
}

void SettingsGeneralPanel::buttonClicked(juce::Button* button)
{
    // The toggle has flipped before the click is reported, so this is the new state.
    const bool on = button->getToggleState();
    if (button == &albumArtToggle)
    {
        Options::ShowAlbumArtInNowPlaying(on);
        Options::raiseOptionsChanged();
    }
    else if (button == &listViewsToggle)
        Options::ShowListViewsInsteadOfGridViews(on);
    else if (button == &noLogosToggle)
        Options::DontShowLogoInListViews(on);
    else if (button == &resumeToggle)
        Options::ResumePlaybackOnStartup(on);
    else if (button == &dynamicVolumeToggle)
        Options::DynamicReplayGainAdjustment(on);
    else if (button == &noDuplicatesToggle)
        Options::NoDuplicatesInPlaylists(on);
    else if (button == &notificationsToggle)
        Options::ShowNotifications(on);
    else if (button == &tracingToggle)
        Options::EnableTracing(on);
    else if (button == &trayIconToggle || button == &dockIconToggle)
    {
        if (button == &trayIconToggle)
            Options::ShowTrayIcon(on);
        else
            Options::ShowIconInDock(on);
        // The cast holds because button is one of the two icon toggles here. The announcement
        // waits until the rule has settled both settings.
        applyIconRule(*static_cast<juce::ToggleButton*>(button));
        Options::raiseOptionsChanged();
    }
}

} // namespace oc
