#pragma once

#include "oc_basics/files/oc_File.h"
#include "oc_data/general/oc_OVTrackSource.h"
#include "oc_juceui/controls/buttons/oc_IconLabelButton.h"
#include "oc_juceui/controls/containers/oc_OverlayGridContainerComponent.h"
#include "oc_juceui/controls/containers/oc_RoundContainerComponent.h"
#include "oc_juceui/controls/image/oc_HttpImageComponent.h"
#include "oc_juceui/library/BrowseGeneral/oc_BrowseDetailsGridItem.h"

#include <functional>
#include <string>

namespace oc
{

// The cell of a track source: the logo with a hover overlay of round action buttons, the playing, recording
// and favourite badges on the logo, and the frame. The overlay's buttons are made on the first hover. The
// kinds' cells add their texts, the choice of overlay buttons and what the buttons do.
class BrowseDetailsTrackSourceGridItem : public BrowseDetailsGridItem, public juce::AsyncUpdater
{
public:
    BrowseDetailsTrackSourceGridItem(BrowseDetailsGrid& owner, const IOVListView::Entry& entry, int index);
    ~BrowseDetailsTrackSourceGridItem() override;

    void onBrowseDetailsGridSelectNodeFinished(NodePtr node, NodePtr preparedNode) override;
    void handleAsyncUpdate() override;
    void onBrowseDetailsGridNodeChanged(const IOVListView::Entry& entry) override;
    void onBrowseDetailsGridTrackSourceActivated(NodePtr node, ReferenceCountedObjectPtr<OVTrackSource> source) override;
    virtual void update(const IOVListView::Entry& entry) = 0;
    virtual void updateLogo(const std::string& url, const File& path, std::function<juce::Drawable*()> placeholderMaker);
    virtual void updatePlayUI(bool force);
    virtual void updateRecordUI(bool force);
    virtual void updateFavoriteUI(bool force);
    virtual void updateStatusPanelVisibility();
    virtual void prepareOverlayMenu();

    void paintOverChildren(juce::Graphics& g) override;
    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;

    // The source the cell shows; null when the entry's node carries none.
    ReferenceCountedObjectPtr<OVTrackSource> getSource() const;

    HttpImageComponent& getLogo() { return logo; }
    OverlayGridContainerComponent& getOverlay() { return overlay; }
    RoundContainerComponent& getStatusPanel() { return statusPanel; }
    juce::DrawableButton& getPlayStatus() { return playStatus; }
    juce::DrawableButton& getRecordStatus() { return recordStatus; }
    juce::DrawableButton& getFavoriteStatus() { return favoriteStatus; }
    IconLabelButton& getPlayButton() { return playButton; }
    IconLabelButton& getRecordButton() { return recordButton; }
    IconLabelButton& getRenameButton() { return renameButton; }
    IconLabelButton& getFavoriteButton() { return favoriteButton; }
    IconLabelButton& getMoreButton() { return moreButton; }
    bool isMenuShowing() const { return menuShowing; }
    // The record mode last drawn: 0 split, 1 split and paused, 2 continuous, 3 continuous and paused, 4 none yet.
    int getShownRecordMode() const { return shownRecordMode; }

    static constexpr int fadeMilliseconds = 100;

protected:
    // The logo area: the first part of every cell's layout.
    void layOutLogoArea();
    void setMenuShowing(bool showing) { menuShowing = showing; }

    const int margin = 10;
    const int gap = 20;
    const int smallGap = 4;

private:
    HttpImageComponent logo;
    OverlayGridContainerComponent overlay { {}, true };
    juce::DrawableButton playStatus { "Play Status Button", juce::DrawableButton::ImageFitted };
    juce::DrawableButton recordStatus { "Record Status Button", juce::DrawableButton::ImageFitted };
    juce::DrawableButton favoriteStatus { {}, juce::DrawableButton::ImageFitted };
    IconLabelButton playButton { "Play Button", {} };
    IconLabelButton recordButton { "Record Button", {} };
    IconLabelButton renameButton { "Rename Button", {} };
    IconLabelButton favoriteButton { "Favorite Button", {} };
    IconLabelButton moreButton { "More Button", {} };
    int shownPlaying = 2;
    RoundContainerComponent statusPanel { {} };
    int shownRecordMode = 4;
    int shownNotFavorite = 2;
    bool menuShowing = false;
    std::string shownLogoUrl = "#";

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(BrowseDetailsTrackSourceGridItem)
};

} // namespace oc
