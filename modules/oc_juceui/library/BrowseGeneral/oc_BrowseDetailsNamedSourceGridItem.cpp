/*
 * Fills a grid cell with a source's logo or a placeholder and the source's name beneath. The
 * constructor and a theme change both run update, which takes the name, logo and badge states from
 * the entry; the overlay's buttons are added later, when the base class first needs them.
 * getItemHeight and resized rely on the same gaps and name height and have to change together.
 */
#include "oc_juceui/library/BrowseGeneral/oc_BrowseDetailsNamedSourceGridItem.h"

#include "oc_data/general/oc_Radio.h"
#include "oc_juceui/general/oc_OVIcons.h"
#include "oc_juceui/general/oc_OVLookAndFeelBase.h"

#include <cmath>

namespace oc
{

BrowseDetailsNamedSourceGridItem::BrowseDetailsNamedSourceGridItem(BrowseDetailsGrid& grid,
                                                                   const IOVListView::Entry& entry, int index)
    : BrowseDetailsTrackSourceGridItem(grid, entry, index)
{
    name.setInterceptsMouseClicks(false, false);
    addAndMakeVisible(name);
    update(entry);
}

int BrowseDetailsNamedSourceGridItem::nameHeight() const
{
    return static_cast<int>(std::ceil(name.getFont().getHeight()));
}

int BrowseDetailsNamedSourceGridItem::getItemHeight(float width) const
{
    const double logoWidth = static_cast<double>(width) - 2.0 * margin;
    const int logoHeight = static_cast<int>(std::ceil(logoWidth * 9.0 / 16.0));
    // The first gap parts logo and name; of the last two, one lies inside the outline the base
    // class paints and one below it. A cell with 160 pixels left between its margins gets a logo
    // 90 high.
    return logoHeight + gap + nameHeight() + 2 * gap;
}

void BrowseDetailsNamedSourceGridItem::update(const IOVListView::Entry& entry)
{
    OVLookAndFeelBase& lf = OVLookAndFeelBase::of(*this);
    lf.prepareLabel(name, lf.getBoldRegularTextFont(), lf.getPrimaryTextColor());
    name.setText(juce::String::fromUTF8(entry.getName().c_str()), juce::dontSendNotification);
    const auto source = getSource();
    const auto* station = dynamic_cast<const Radio*>(source.get());
    const bool isPlaylist = source != nullptr && source->isPlaylist();
    const juce::Colour stroke = lf.getPlaceholderStrokeColor();
    // A shade off the background: the themes' placeholder background and stroke colours are the same colour.
    const juce::Colour fill = lf.getBackgroundColor().contrasting(0.06f);
    // Only a Radio brings a logo address; any other source passes an empty one and so gets a
    // placeholder.
    updateLogo(station != nullptr ? station->getLogoUrl() : std::string(), station != nullptr ? station->getLogoPath() : File(),
               [station, isPlaylist, stroke, fill]() -> juce::Drawable*
               {
                   const OVIcons icons;
                   if (station != nullptr)
                       return icons.createStationPlaceholder(fill, stroke);
                   return isPlaylist ? icons.createPlaylistPlaceholder(fill, stroke)
                                     : icons.createStationListPlaceholder(fill, stroke);
               });
    updatePlayUI(false);
    updateRecordUI(false);
    updateFavoriteUI(false);
}

void BrowseDetailsNamedSourceGridItem::prepareOverlayMenu()
{
    BrowseDetailsTrackSourceGridItem::prepareOverlayMenu();
    for (IconLabelButton* button : { &getPlayButton(), &getRecordButton(), &getFavoriteButton(), &getMoreButton() })
        getOverlay().add(*button);
    // Forced, because the states may be the same as when the badges were set, and an unforced call
    // would then skip the new buttons. The overlay was laid out while empty, hence resized
    // afterwards.
    updatePlayUI(true);
    updateRecordUI(true);
    updateFavoriteUI(true);
    resized();
}

void BrowseDetailsNamedSourceGridItem::resized()
{
    layOutLogoArea();
    name.setBounds(2 * margin, getLogo().getBottom() + gap, std::max(0, getWidth() - 4 * margin), nameHeight());
}

void BrowseDetailsNamedSourceGridItem::lookAndFeelChanged()
{
    update(getEntry());
}

} // namespace oc
