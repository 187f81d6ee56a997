/*
 * Gives the cell of a track source its logo, status badges in the logo's lower right corner and an
 * overlay of buttons that fades in under the mouse. The overlay stays empty until the first hover,
 * when prepareOverlayMenu, which a derived class extends, fills it. The play, record and favourite
 * updates compare the current state with the one last shown, and dress their button only once the
 * overlay has some or when forced. Grid notices about the cell's entry or an activated source lead
 * to update.
 */
#include "oc_juceui/library/BrowseGeneral/oc_BrowseDetailsTrackSourceGridItem.h"

#include "oc_basics/localisation/oc_Resources.h"
#include "oc_engine/core/oc_IOVCore.h"
#include "oc_engine/core/oc_ITransport.h"
#include "oc_juceui/general/oc_CoreView.h"
#include "oc_juceui/general/oc_OVIcons.h"
#include "oc_juceui/general/oc_OVLookAndFeelBase.h"

#include <cmath>

namespace oc
{

namespace
{

const juce::Colour favoriteColour(238, 179, 93);
constexpr int badgeSize = 24;
constexpr int statusPanelHeight = 28;

// The core must exist here, as the logo cannot be built without its call queue and thread pool;
// transportOf, used by later updates, copes with none.
IOVCore& coreOf(BrowseDetailsGrid& grid)
{
    return *grid.getCoreView().core;
}

ITransport* transportOf(BrowseDetailsGrid& grid)
{
    return grid.getCoreView().core != nullptr ? grid.getCoreView().core->getTransport() : nullptr;
}

void prepareBadge(juce::DrawableButton& badge)
{
    badge.setEdgeIndent(0);
    badge.setSize(badgeSize, badgeSize);
    badge.setInterceptsMouseClicks(false, false);
}

} // namespace

BrowseDetailsTrackSourceGridItem::BrowseDetailsTrackSourceGridItem(BrowseDetailsGrid& grid, const IOVListView::Entry& entry,
                                                                   int index)
    : BrowseDetailsGridItem(grid, entry, index),
      logo("Logo Image", true, coreOf(grid).getUICallQueue(), coreOf(grid).getHttpRequestThreadPool())
{
    OVLookAndFeelBase& lf = OVLookAndFeelBase::of(*this);
    addAndMakeVisible(logo);
    logo.addMouseListener(this, true);

    // A DrawableButton copies the drawables it is given, so the pointer has to last only for the
    // call.
    favoriteStatus.setImages(
        lf.createCachedDrawable(&OVIcons::createFavoriteIcon, favoriteColour, favoriteColour, "favorite-status").get());
    prepareBadge(favoriteStatus);
    playStatus.setImages(lf.createCachedDrawable(&OVIcons::createPlayIcon, lf.getTitlebarButtonNormalFillColour(),
                                                 juce::Colours::transparentBlack, "play-status")
                             .get());
    prepareBadge(playStatus);
    prepareBadge(recordStatus);
    statusPanel.addChildComponent(playStatus);
    statusPanel.addChildComponent(recordStatus);
    statusPanel.addChildComponent(favoriteStatus);
    addAndMakeVisible(statusPanel);

    // Added last so that it lies over the logo and the badges; it stays hidden until a hover.
    addChildComponent(overlay);
    overlay.addMouseListener(this, true);
}

BrowseDetailsTrackSourceGridItem::~BrowseDetailsTrackSourceGridItem()
{
    // Neither a queued update nor a running fade may reach the cell while it is being destroyed;
    // false stops the fade without jumping to its end.
    cancelPendingUpdate();
    juce::Desktop::getInstance().getAnimator().cancelAnimation(&overlay, false);
}

ReferenceCountedObjectPtr<OVTrackSource> BrowseDetailsTrackSourceGridItem::getSource() const
{
    const auto node = getEntry().getIOVNode();
    // Null when the entry has no node or its data is no track source, so callers have to allow for
    // that.
    return ReferenceCountedObjectPtr<OVTrackSource>(
        node != nullptr ? dynamic_cast<OVTrackSource*>(node->getData().get()) : nullptr);
}

void BrowseDetailsTrackSourceGridItem::updateLogo(const std::string& url, const File& path,
                                                  std::function<juce::Drawable*()> placeholderMaker)
{
    // An empty address fetches nothing: the placeholder is made here rather than on the download pool, where
    // making a drawable repaints a component off the message thread.
    const bool changed = url != shownLogoUrl;
    shownLogoUrl = url;
    if (url.empty())
    {
        if (changed && placeholderMaker != nullptr)
            logo.updateImage(juce::Image(), std::shared_ptr<juce::Drawable>(placeholderMaker()));
        return;
    }
    // With an address the maker is handed on and can run on the download pool, so it must capture
    // by value whatever it needs.
    logo.setImageWithUrl(url, path, std::move(placeholderMaker), false);
}

void BrowseDetailsTrackSourceGridItem::layOutLogoArea()
{
    const int w = getWidth() - 2 * margin;
    // 16:9, rounded up: a width of 160 gives 90, and 150 gives 84.375 and so 85. getItemHeight in
    // a derived cell has to round the same way, or the content below the logo would not fit.
    const int logoHeight = static_cast<int>(std::ceil(static_cast<double>(w) * 9.0 / 16.0));
    logo.setBounds(margin, 0, w, logoHeight);
    overlay.setBounds(margin, 0, w, logoHeight);
    // The overlay needs its bounds before it arranges its buttons. The status panel likewise needs
    // its size first, as its position is counted back from the logo's right and bottom edges.
    overlay.layout();
    statusPanel.layout(logo.getWidth() - 2 * margin, statusPanelHeight);
    statusPanel.setTopLeftPosition(logo.getRight() - margin - statusPanel.getWidth(),
                                   logo.getBottom() - statusPanel.getHeight() - 2 * smallGap);
}

void BrowseDetailsTrackSourceGridItem::paintOverChildren(juce::Graphics& g)
{
    g.setColour(OVLookAndFeelBase::of(*this).getSeparatorColour());
    // Painted after the children so that the logo does not cover the line. The half pixel makes
    // the 1 pixel line fill whole pixels at the top, and taking off the gap leaves a strip free
    // below the outline.
    g.drawRoundedRectangle(static_cast<float>(margin), 0.5f, static_cast<float>(getWidth() - 2 * margin),
                           static_cast<float>(getHeight() - gap), 4.0f, 1.0f);
}

void BrowseDetailsTrackSourceGridItem::mouseEnter(const juce::MouseEvent& event)
{
    // The listeners also bring events of child components, such as the overlay's buttons; entering
    // one of those starts no new fade.
    if (event.eventComponent == &logo || event.eventComponent == &overlay)
        handleAsyncUpdate();
}

void BrowseDetailsTrackSourceGridItem::mouseExit(const juce::MouseEvent&)
{
    // When the overlay appears it takes the mouse from the logo, which reports an exit; testing
    // the overlay and its children keeps that from starting a fade-out. An open menu holds the
    // overlay too.
    if (!menuShowing && overlay.isVisible() && !overlay.isMouseOver(true))
        handleAsyncUpdate();
}

void BrowseDetailsTrackSourceGridItem::handleAsyncUpdate()
{
    auto& animator = juce::Desktop::getInstance().getAnimator();
    if (logo.isMouseOver(true) || overlay.isMouseOver(true))
    {
        // The base version of prepareOverlayMenu adds no button, so an override has to; otherwise
        // the overlay stays empty and is prepared again on the next hover.
        if (overlay.getNumChildComponents() == 0)
            prepareOverlayMenu();
        animator.fadeIn(&overlay, fadeMilliseconds);
    }
    else
        animator.fadeOut(&overlay, fadeMilliseconds);
}

void BrowseDetailsTrackSourceGridItem::updatePlayUI(bool force)
{
    ITransport* transport = transportOf(getOwner());
    const auto source = getSource();
    // The transport must hold this very source object; every state other than stopped then counts
    // as playing.
    const bool playing = transport != nullptr && source != nullptr &&
                         transport->getCurrentTrackSource().get() == source.get() && !transport->getIsStopped();
    const int state = playing ? 1 : 0;
    // Before the overlay has buttons only the badge follows a change; the Play button catches up
    // through the forced call on the first hover.
    if (force || (state != shownPlaying && overlay.getNumChildComponents() > 0))
    {
        OVLookAndFeelBase& lf = OVLookAndFeelBase::of(*this);
        const juce::Colour normal = lf.getPrimaryIconNormalFillColour();
        lf.prepareOverlayButton(playButton, playing ? &OVIcons::createStopIcon : &OVIcons::createPlayIcon, normal,
                                lf.getPrimaryIconOverFillColour(), lf.getPrimaryIconDownFillColour(), normal,
                                playing ? "stop" : "play");
        playButton.setButtonText(Resources::JuceTranslate(playing ? "Stop" : "Play"));
    }
    if (state != shownPlaying)
    {
        playStatus.setVisible(playing);
        shownPlaying = state;
        updateStatusPanelVisibility();
    }
}

void BrowseDetailsTrackSourceGridItem::updateRecordUI(bool force)
{
    bool isRecording = false;
    bool isPaused = false;
    bool isBackground = false;
    bool isSplit = false;
    if (ITransport* transport = transportOf(getOwner()))
        transport->getRecordingFlags(getSource(), isRecording, isPaused, isBackground, isSplit);
    // 0 is split, 1 split and paused, 2 continuous, 3 continuous and paused. Whether anything is
    // recording is not part of the number, so the badge's visibility is compared as well. Pausing
    // a continuous recording goes from 2 to 3 and redraws; without a transport the flags stay
    // false, which gives 2 and no badge.
    const int mode = (isSplit ? 0 : 2) + (isPaused ? 1 : 0);
    if (!force && mode == shownRecordMode && isRecording == recordStatus.isVisible())
        return;
    OVLookAndFeelBase& lf = OVLookAndFeelBase::of(*this);
    const std::string key = isSplit ? "record-split" : "record-continuously";
    // The pause shows on the badge but not on the button, so only the badge's icon and key depend
    // on it: a paused continuous recording uses "record-continuously-paused-on".
    const std::string badgeKey =
        isPaused ? (isSplit ? "record-split-paused" : "record-continuously-paused") : key;
    const OVIcons::IconFunction badgeIcon =
        isSplit ? (isPaused ? &OVIcons::createRecordAndSplitPausedIcon : &OVIcons::createRecordAndSplitIcon)
                : (isPaused ? &OVIcons::createRecordContinuouslyPausedIcon : &OVIcons::createRecordContinuouslyIcon);
    if (overlay.getNumChildComponents() > 0)
    {
        const juce::Colour normal = isRecording ? lf.getRecordingNormalFillColour() : lf.getPrimaryIconNormalFillColour();
        const juce::Colour over = isRecording ? lf.getRecordingOverFillColour() : lf.getPrimaryIconOverFillColour();
        const juce::Colour down = isRecording ? lf.getRecordingDownFillColour() : lf.getPrimaryIconDownFillColour();
        const juce::Colour fourth = isRecording ? lf.getRecordingDisabledFillColour() : normal;
        lf.prepareOverlayButton(recordButton,
                                isSplit ? &OVIcons::createRecordAndSplitIcon : &OVIcons::createRecordContinuouslyIcon,
                                normal, over, down, fourth, key + (isRecording ? "-on" : "-off"));
        recordButton.setButtonText(Resources::JuceTranslate("Record"));
    }
    if (isRecording)
        recordStatus.setImages(lf.createCachedDrawable(badgeIcon, lf.getRecordingNormalFillColour(),
                                                       juce::Colours::transparentBlack, badgeKey + "-on")
                                   .get());
    recordStatus.setVisible(isRecording);
    updateStatusPanelVisibility();
    shownRecordMode = mode;
}

void BrowseDetailsTrackSourceGridItem::updateFavoriteUI(bool force)
{
    const bool favourite = getEntry().getIsFavorite();
    // The stored value is inverted: 0 means shown as a favourite, 1 shown as none. A favourite
    // entry with 0 stored has nothing to redraw.
    if (!force && shownNotFavorite == (favourite ? 0 : 1))
        return;
    if (overlay.getNumChildComponents() > 0)
    {
        OVLookAndFeelBase& lf = OVLookAndFeelBase::of(*this);
        const juce::Colour normal = favourite ? favoriteColour : lf.getPrimaryIconNormalFillColour();
        const juce::Colour over = favourite ? normal.darker(0.4f) : lf.getPrimaryIconOverFillColour();
        const juce::Colour down = favourite ? over.darker(0.4f) : lf.getPrimaryIconDownFillColour();
        lf.prepareOverlayButton(favoriteButton, &OVIcons::createFavoriteIcon, normal, over, down, normal,
                                favourite ? "favorite-on" : "favorite-off");
        favoriteButton.setButtonText(Resources::JuceTranslate("Favorite"));
    }
    favoriteStatus.setVisible(favourite);
    updateStatusPanelVisibility();
    shownNotFavorite = favourite ? 0 : 1;
}

void BrowseDetailsTrackSourceGridItem::updateStatusPanelVisibility()
{
    statusPanel.setVisible(playStatus.isVisible() || recordStatus.isVisible() || favoriteStatus.isVisible());
    // A badge that comes or goes changes what the panel has to place. Before the cell has a size
    // this must wait: at width 0 the logo's width would come out as minus twice the margin.
    if (getWidth() > 0)
        layOutLogoArea();
}

void BrowseDetailsTrackSourceGridItem::prepareOverlayMenu()
{
    OVLookAndFeelBase& lf = OVLookAndFeelBase::of(*this);
    const juce::Colour normal = lf.getPrimaryIconNormalFillColour();
    const juce::Colour over = lf.getPrimaryIconOverFillColour();
    const juce::Colour down = lf.getPrimaryIconDownFillColour();
    // Only the two buttons whose look depends on no state are dressed here; Play, Record and
    // Favorite get theirs from the update methods.
    lf.prepareOverlayButton(renameButton, &OVIcons::createRenameIcon, normal, over, down, normal, "rename");
    renameButton.setButtonText(Resources::JuceTranslate("Rename"));
    lf.prepareOverlayButton(moreButton, &OVIcons::createMoreIcon, normal, over, down, normal, "more");
    moreButton.setButtonText(Resources::JuceTranslate("More"));
}

void BrowseDetailsTrackSourceGridItem::onBrowseDetailsGridSelectNodeFinished(NodePtr node, NodePtr)
{
    if (isOwnNode(node))
        finishRequest();
}

void BrowseDetailsTrackSourceGridItem::onBrowseDetailsGridNodeChanged(const IOVListView::Entry& changed)
{
    // Compared by address: the cell holds a reference to its entry in the list, which therefore
    // has to outlive the cell.
    if (&changed == &getEntry())
        update(changed);
}

void BrowseDetailsTrackSourceGridItem::onBrowseDetailsGridTrackSourceActivated(NodePtr node,
                                                                               ReferenceCountedObjectPtr<OVTrackSource>)
{
    const auto data = node != nullptr ? node->getData() : nullptr;
    const auto source = getSource();
    // Finished also without a request of the cell's own: the source's activation ends whatever asked for it.
    if (data == nullptr || data.get() == static_cast<IOVNodeData*>(source.get()))
        finishRequestUnconditionally();
    // Runs whichever source was activated, so that a cell whose source has stopped being the
    // current one drops its play badge and Stop button.
    update(getEntry());
}

} // namespace oc
