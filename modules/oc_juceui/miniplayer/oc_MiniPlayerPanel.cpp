/*
 * Switches the popup's top strip between transport, no-track note and search bar, and the area
 * below between track list and source selection. The core announces a library; onCoreLibraryLoaded
 * then creates a track view from it and hands that to the transport, search bar and track list.
 * Source changes arrive through PlayingSourceBinding and lead to updateView, which decides what is
 * visible; a changed source also has its track list selected in the track view. coreBound and
 * libraryBound record which listeners are registered, so that closing removes just those.
 */
#include "oc_juceui/miniplayer/oc_MiniPlayerPanel.h"

#include "oc_basics/localisation/oc_Resources.h"
#include "oc_core/audio/oc_IAudioMixer.h"
#include "oc_data/general/oc_TrackRef.h"
#include "oc_juceui/general/oc_AppCommands.h"
#include "oc_juceui/general/oc_CoreView.h"
#include "oc_juceui/general/oc_OVIcons.h"
#include "oc_juceui/general/oc_OVLookAndFeel.h"
#include "oc_juceui/general/oc_OVLookAndFeelBase.h"

#include <cmath>
#include <memory>

namespace oc
{

namespace
{
constexpr float miniCaptionSize = 13.5f;

using MiniIconOfColour = juce::Drawable* (*)(const OVIcons&, juce::Colour);

// The three title-bar colour states of a one-colour icon.
void setMiniTitleImages(AnimatedButton& button, const OVLookAndFeelBase& theme, MiniIconOfColour icon)
{
    // The three drawings are deleted when this function ends, so the button has to work from its
    // own copies.
    const OVIcons& icons = OVLookAndFeel::getIcons();
    const std::unique_ptr<juce::Drawable> normal(icon(icons, theme.getTitlebarButtonNormalFillColour()));
    const std::unique_ptr<juce::Drawable> over(icon(icons, theme.getTitlebarButtonMouseOverFillColour()));
    const std::unique_ptr<juce::Drawable> down(icon(icons, theme.getTitlebarButtonMouseDownFillColour()));
    button.setImages(normal.get(), over.get(), down.get(), nullptr, nullptr, nullptr, nullptr, nullptr);
}
} // namespace

MiniPlayerPanel::MiniPlayerPanel(CoreView& coreView, juce::SystemTrayIconComponent* icon)
    : transport(coreView),
      noTrack(coreView),
      searchBar(coreView),
      selection(coreView, nullptr),
      trackList(coreView),
      view(coreView),
      trayIcon(icon)
{
    setName("Mini player");
    switchButton.setEdgeIndent(0);
    switchButton.setTooltip(Resources::JuceTranslate("Show Orvane"));
    quitButton.setEdgeIndent(0);
    quitButton.setTooltip(Resources::JuceTranslate("Quit Orvane"));
    if (view.commandManager != nullptr)
    {
        // The last argument stops JUCE from generating a tooltip out of the command, so the
        // translated ones set above stay.
        switchButton.setCommandToTrigger(view.commandManager, AppCommands::showWindow, false);
        quitButton.setCommandToTrigger(view.commandManager, juce::StandardApplicationCommandIDs::quit, false);
    }
    switchButton.setSize(static_cast<int>(std::ceil(titleButtonSize * 1.3333334f)), titleButtonSize);
    quitButton.setSize(titleButtonSize, titleButtonSize);
    switchButton.addListener(this);
    quitButton.addListener(this);
    addAndMakeVisible(switchButton);
    addAndMakeVisible(quitButton);

    caption.setFont(juce::Font(miniCaptionSize).withPointHeight(miniCaptionSize));
    caption.setJustificationType(juce::Justification::centredTop);
    // A minimum scale of 1 keeps a long source name from being squeezed to fit.
    caption.setMinimumHorizontalScale(1.0f);
    caption.setBorderSize({});
    caption.addListener(this);
    caption.setClickable(false);
    caption.setButtonText("Orvane");
    addAndMakeVisible(caption);

    transport.setComponentID("MiniPlayerPanel_Transport");
    noTrack.setComponentID("MiniPlayerPanel_NoTrack");
    searchBar.setComponentID("MiniPlayerPanel_Search");
    selection.setComponentID("MiniPlayerPanel_FeedSelection");
    trackList.setComponentID("MiniPlayerPanel_Playlist");
    addAndMakeVisible(noTrack);
    addAndMakeVisible(transport);
    transport.getComponent().searchButton.addListener(this);
    searchBar.addListener(this);
    addChildComponent(searchBar);
    addAndMakeVisible(trackList);
    addAndMakeVisible(selection);
    style();

    // Registered only after the children are set up, because the core's callbacks reach into them.
    // The track view does not exist yet; it comes with onCoreLibraryLoaded.
    if (view.core != nullptr)
    {
        view.core->addListener(this, view);
        coreBound = true;
    }
    updateView();
}

MiniPlayerPanel::~MiniPlayerPanel()
{
    // aboutToClose clears both flags, so a panel that was closed beforehand is not shut down a
    // second time here.
    if (coreBound || libraryBound)
        aboutToClose();
    if (trayIcon != nullptr)
        trayIcon->setHighlighted(false);
    transport.getComponent().searchButton.removeListener(this);
    searchBar.removeListener(this);
    switchButton.removeListener(this);
    quitButton.removeListener(this);
    caption.removeListener(this);
}

void MiniPlayerPanel::style()
{
    auto* found = OVLookAndFeelBase::find(*this);
    if (found == nullptr)
        return;
    const OVLookAndFeelBase& theme = *found;
    setMiniTitleImages(switchButton, theme, [](const OVIcons& icons, juce::Colour c) { return icons.createSwitchIcon(c); });
    setMiniTitleImages(quitButton, theme, [](const OVIcons& icons, juce::Colour c)
                       { return icons.createDeleteIconLight(c, juce::Colours::transparentBlack); });
    caption.setColour(LabelButton::textColourId, theme.getTertiaryHeaderColour());
}

void MiniPlayerPanel::lookAndFeelChanged()
{
    style();
    repaint();
}

// Detaches the panel from the current library but keeps the core listener, so a following library
// can still be announced. The children let go of the track view before it is told to close, and
// the panel drops its own reference last. The library pointer stays set; onCoreLibraryLoaded
// replaces it.
void MiniPlayerPanel::releaseLibrary()
{
    trackList.selectTrackView(nullptr);
    transport.selectTrackView(nullptr);
    searchBar.selectTrackView(nullptr);
    if (trackView != nullptr)
        trackView->aboutToClose();
    if (library != nullptr && libraryBound)
        library->removeListener(this);
    libraryBound = false;
    view.flush();
    trackView = nullptr;
}

void MiniPlayerPanel::onCoreLibraryLoaded(ReferenceCountedObjectPtr<ILibrary> newLibrary)
{
    // A repeated announcement of the same library must not rebuild the track view, which would
    // discard its state.
    if (newLibrary == library)
        return;
    if (library != nullptr)
        releaseLibrary();
    library = std::move(newLibrary);
    // A null library ends here: the old one has been released, and the lists stay without a track
    // view.
    if (library == nullptr)
        return;
    library->addListener(this, view);
    libraryBound = true;
    // Without a core the track view is created with a null mixer.
    trackView = library->createITrackView(view, view.core != nullptr ? view.core->getIMixerPtr() : nullptr);
    transport.selectTrackView(trackView);
    searchBar.selectTrackView(trackView);
    trackList.selectTrackView(trackView);
    selection.selectRoot(view, library, FeedSelectionPanel::librarySelectionTree);
}

// Ends all listening, on the core as well as the library, unlike releaseLibrary. The children are
// detached first, then the track view is closed, then the listeners are removed, and the view is
// flushed after that. The flags are cleared at the end so that the destructor does not repeat the
// work.
void MiniPlayerPanel::aboutToClose()
{
    transport.aboutToClose();
    trackList.selectTrackView(nullptr);
    searchBar.selectTrackView(nullptr);
    if (trackView != nullptr)
        trackView->aboutToClose();
    if (library != nullptr && libraryBound)
        library->removeListener(this);
    if (view.core != nullptr && coreBound)
        view.core->removeListener(this);
    view.flush();
    coreBound = libraryBound = false;
}

void MiniPlayerPanel::fade(juce::Component& in, juce::Component& out)
{
    auto& animator = juce::Desktop::getInstance().getAnimator();
    // A component that is already fully shown is left alone, so repeated calls of updateView start
    // no new animation. The alpha test also catches one that is visible but still partly
    // transparent.
    if (!in.isVisible() || in.getAlpha() < 1.0f)
        animator.fadeIn(&in, fadeMs);
    if (out.isVisible())
        animator.fadeOut(&out, fadeMs);
}

void MiniPlayerPanel::updateView()
{
    const auto source = getTrackSourceToDisplay();
    if (source != nullptr)
    {
        caption.setButtonText(juce::String::fromUTF8(source->getName().c_str()));
        searchBar.setIsAllTracksTrackSource(source->isAllTracks());
    }
    else
        caption.setButtonText("Orvane");
    caption.setClickable(false);
    // The search bar covers part of the transport's area, so an open search hides the transport at
    // once, without a fade. After the search closes, the next call finds the transport hidden and
    // fades it in if there is a source.
    if (searchBar.isVisible())
        transport.setVisible(false);
    else if (source != nullptr)
        fade(transport, noTrack);
    else
        fade(noTrack, transport);
    updateListUI();
}

void MiniPlayerPanel::updateListUI()
{
    // The selection and the track list have the same bounds, so exactly one of them may be
    // visible. The search and sync buttons act on the list and follow its visibility.
    const bool activated = isSourceActivated();
    selection.setVisible(!activated);
    trackList.setVisible(activated);
    auto& controls = transport.getComponent();
    controls.searchButton.setVisible(activated);
    controls.syncButton.setVisible(activated);
}

void MiniPlayerPanel::handleTrackSourceChanged()
{
    updateView();
    // The list gets its live and show-current settings before the track view receives the new
    // track list, so both are in place when that list's rows arrive.
    trackList.setLive(isSourceLive());
    trackList.setShowCurrent();
    if (trackView != nullptr)
        trackView->selectTrackList(ReferenceCountedObjectPtr<ITrackList>(getTrackListToDisplay().get()));
}

void MiniPlayerPanel::showCurrent()
{
    trackList.setShowCurrent();
    if (trackView == nullptr || view.core == nullptr)
        return;
    auto* t = view.core->getTransport();
    auto current = t != nullptr ? t->getCurrentTrackRef() : nullptr;
    // The cast gives null both when nothing is current and when the reference is of another type;
    // no entry is shown then. current keeps the reference alive during the call.
    if (auto* ref = dynamic_cast<TrackRef*>(current.get()))
        trackView->showEntry(ReferenceCountedObjectPtr<TrackRef>(ref));
}

void MiniPlayerPanel::buttonClicked(juce::Button* button)
{
    // The switch and quit buttons report here too, but they act through their commands, so only
    // the search button is handled.
    if (button == &transport.getComponent().searchButton)
        showSearch();
}

void MiniPlayerPanel::showSearch()
{
    // The bar has to be visible before its field can take the keyboard focus, and before
    // updateView, which reads that visibility to hide the transport.
    searchBar.setVisible(true);
    searchBar.getSearchField().grabKeyboardFocus();
    updateView();
}

void MiniPlayerPanel::hideSearch()
{
    searchBar.setVisible(false);
    updateView();
}

// Closing the search here lets the popup open again without a leftover search bar.
void MiniPlayerPanel::onHide() { hideSearch(); }

void MiniPlayerPanel::paint(juce::Graphics& g)
{
    if (auto* theme = OVLookAndFeelBase::find(*this))
    {
        g.setColour(theme->getDialogBackgroundColour());
        g.fillRect(0, 0, getWidth(), topHeight);
    }
}

void MiniPlayerPanel::paintOverChildren(juce::Graphics& g)
{
    if (auto* theme = OVLookAndFeelBase::find(*this))
    {
        // The separator lies on the last pixel row of the top strip, 145, which the transport and
        // the note also cover; painted in paint, it would be under them.
        g.setColour(theme->getTitlebarSeparatorColour());
        g.drawHorizontalLine(topHeight - 1, 0.0f, static_cast<float>(getWidth()));
    }
}

void MiniPlayerPanel::resized()
{
    const int width = getWidth();
    const int height = getHeight();
    quitButton.setTopLeftPosition(6, 6);
    switchButton.setTopLeftPosition(quitButton.getWidth() + 12, 6);
    // The caption keeps the same margin on both sides, so it is centred in the panel and not in
    // the space beside the buttons. At a width of 300 the switch button spans 25 to 43, and the
    // caption starts at 49 and is 202 wide, leaving 49 on the right.
    const int r = switchButton.getRight();
    caption.setBounds(r + 6, 4, width - 2 * r - 12, static_cast<int>(std::ceil(caption.getFont().getHeight())));
    // The transport and the note share the strip from 19 to 146; the search bar starts 20 lower,
    // at 39, and ends at the same edge.
    const int controlsTop = titleButtonSize + 6;
    transport.setBounds(0, controlsTop, width, topHeight - controlsTop);
    noTrack.setBounds(0, controlsTop, width, topHeight - controlsTop);
    const int searchTop = titleButtonSize + 26;
    searchBar.setBounds(0, searchTop, width, topHeight - searchTop);
    trackList.setBounds(0, topHeight, width, height - topHeight);
    selection.setBounds(0, topHeight, width, height - topHeight);
}

} // namespace oc
