/*
 * Shows one favourite as a row of logo, two text lines and a button that passes the removal to the
 * owner's list view. The constructor wires the children once and then calls update(), which is
 * also the path for later changes to the same entry. The row keeps no copy of the favourite: texts
 * and logo are derived from the entry's node on each update, and the button click reads the node
 * afresh.
 */
#include "oc_juceui/dialogs/oc_FavoritesManagerPanelEntry.h"

#include "oc_basics/localisation/oc_Resources.h"
#include "oc_data/general/oc_OVPersonalRadio.h"
#include "oc_data/general/oc_OVTrackSource.h"
#include "oc_data/general/oc_Radio.h"
#include "oc_engine/core/oc_IOVCore.h"
#include "oc_juceui/general/oc_CoreView.h"
#include "oc_juceui/general/oc_OVIcons.h"
#include "oc_juceui/general/oc_OVLookAndFeelBase.h"
#include "oc_juceui/library/BrowseGeneral/oc_BrowseDetailsPanel.h"

#include <cmath>

namespace oc
{

namespace
{

// Dereferences the core pointer as it stands, so a row may only be built for a panel whose
// CoreView has its core set.
IOVCore& favoritesEntryCore(BrowseDetailsPanel& owner)
{
    return *owner.getCoreView().core;
}

} // namespace

FavoritesManagerPanelEntry::FavoritesManagerPanelEntry(BrowseDetailsPanel& tree, const IOVListView::Entry& entry, int index)
    : BrowseDetailsEntry(tree, entry, index),
      logo("Logo Image", false, favoritesEntryCore(tree).getUICallQueue(), favoritesEntryCore(tree).getHttpRequestThreadPool())
{
    OVLookAndFeelBase& lf = OVLookAndFeelBase::of(*this);
    // The drag starts on the row, whatever part of it is under the pointer.
    logo.setInterceptsMouseClicks(false, false);
    lf.prepareLabel(nameLabel, lf.getRegularTextFont(), lf.getPrimaryTextColor());
    lf.prepareLabel(descriptionLabel, lf.getRegularTextFont(), lf.getSecondaryTextColor());
    nameLabel.setInterceptsMouseClicks(false, false);
    descriptionLabel.setInterceptsMouseClicks(false, false);
    lf.prepareSecondaryTextButton(removeButton, lf.getRegularTextFont());
    removeButton.setButtonText(Resources::JuceTranslate("Remove"));
    // The button draws its caption through its own label, so the text goes to both. Sizing comes
    // after this, because it depends on the caption and its font.
    removeButton.label.setText(removeButton.getButtonText(), juce::dontSendNotification);
    removeButton.addListener(this);
    removeButton.sizeToFitContent();
    addAndMakeVisible(nameLabel);
    addAndMakeVisible(descriptionLabel);
    addAndMakeVisible(removeButton);
    addAndMakeVisible(logo);
    update(entry);
}

void FavoritesManagerPanelEntry::update(const IOVListView::Entry& entry)
{
    nameLabel.setText(juce::String::fromUTF8(entry.getName().c_str()), juce::dontSendNotification);
    descriptionLabel.setText(juce::String::fromUTF8(entry.getDescription1().c_str()), juce::dontSendNotification);
    // An entry may lack a node, or a node its data. The cast then yields null and the row ends up
    // with the plain station placeholder. The local data pointer also keeps the object alive while
    // source points into it.
    const auto node = entry.getIOVNode();
    const auto data = node != nullptr ? node->getData() : nullptr;
    const auto* source = dynamic_cast<const OVTrackSource*>(data.get());
    OVLookAndFeelBase& lf = OVLookAndFeelBase::of(*this);
    const juce::Colour fill = lf.getPlaceholderBackgroundColor();
    const juce::Colour stroke = lf.getPlaceholderStrokeColor();
    // The order of the tests decides the picture: playlist first, then personal radio, then
    // anything else. Only a Radio brings a logo address and path; the first two pass empty ones,
    // so a row that showed a station logo before does not keep it.
    if (source != nullptr && source->isPlaylist())
    {
        logo.setImageWithUrl({}, File(), [fill, stroke] { return OVIcons().createPlaylistPlaceholder(fill, stroke); }, false);
        return;
    }
    if (dynamic_cast<const OVPersonalRadio*>(source) != nullptr)
    {
        logo.setImageWithUrl({}, File(), [fill, stroke] { return OVIcons().createStationListPlaceholder(fill, stroke); },
                             false);
        return;
    }
    const auto* station = dynamic_cast<const Radio*>(source);
    logo.setImageWithUrl(station != nullptr ? station->getLogoUrl() : std::string(),
                         station != nullptr ? station->getLogoPath() : File(),
                         [fill, stroke] { return OVIcons().createStationPlaceholder(fill, stroke); }, false);
}

void FavoritesManagerPanelEntry::onNavigationTreeNodeChanged(const IOVListView::Entry& changed)
{
    // Entries are compared by address, so a change to another row's entry is ignored here.
    if (&changed == &getEntry())
        update(changed);
}

void FavoritesManagerPanelEntry::resized()
{
    const int width = getWidth();
    const int height = getHeight();
    // The logo keeps a 16:9 shape inside a 20-pixel margin. In a row 80 high it is 40 high, and 40
    // / 9 * 16 = 71.1 is rounded up to a width of 72.
    const int logoHeight = std::max(0, height - 40);
    const int logoWidth = static_cast<int>(std::ceil(logoHeight / 9.0 * 16.0));
    logo.setBounds(20, 20, logoWidth, logoHeight);
    removeButton.setTopLeftPosition(width - removeButton.getWidth() - 20, (height - removeButton.getHeight()) / 2);
    const int textHeight = OVLookAndFeelBase::of(*this).getHeightToFitText(nameLabel);
    const int textX = logo.getRight() + 20;
    // The 40 pixels are a gap of 20 on either side of the text. A narrow row gives a width of 0
    // rather than a negative one.
    const int textWidth = std::max(0, removeButton.getX() - logo.getRight() - 40);
    const int nameY = (height - 2 * textHeight) / 2;
    nameLabel.setBounds(textX, nameY, textWidth, textHeight);
    descriptionLabel.setBounds(textX, nameY + textHeight, textWidth, textHeight);
}

void FavoritesManagerPanelEntry::buttonClicked(juce::Button* button)
{
    if (button != &removeButton)
        return;
    auto view = getOwner().getListView();
    // The row does not remove itself; it only asks the list view, and does nothing when the view
    // or the node is missing.
    const auto node = getEntry().getIOVNode();
    if (view != nullptr && node != nullptr)
        view->toggleFavorite(node->getData());
}

} // namespace oc
