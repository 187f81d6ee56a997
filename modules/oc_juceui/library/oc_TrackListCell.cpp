/*
 * Draws one table cell for a track reference and turns clicks on it into calls on the owning list.
 * The owner calls refresh to bind a reference, row and column, then fill, which sets the text,
 * hides all icons, shows those that apply and ends in resized to lay them out. Visibility is the
 * state that links the steps: resized gives room only to icons that fill left visible. Clicks come
 * back through buttonClicked, which passes on the row stored by the last refresh.
 */
#include "oc_juceui/library/oc_TrackListCell.h"

#include "oc_basics/localisation/oc_Resources.h"
#include "oc_basics/settings/oc_Options.h"
#include "oc_data/general/oc_ITrack.h"
#include "oc_data/general/oc_ITrackMedia.h"
#include "oc_juceui/general/oc_OVIcons.h"
#include "oc_juceui/general/oc_OVLookAndFeel.h"
#include "oc_juceui/general/oc_OVLookAndFeelBase.h"
#include "oc_juceui/library/oc_TrackListBox.h"

#include <algorithm>

namespace oc
{

juce::String deletionTooltip(const ITrackMedia& media)
{
    juce::String tooltip = Resources::JuceTranslate("The track is marked for deletion");
    const std::string reason = media.getShouldBeDeletedReason();
    // An empty reason leaves the bare sentence; a reason such as "Too short" gives "The track is
    // marked for deletion. Too short."
    if (!reason.empty())
        tooltip << ". " << juce::String::fromUTF8(reason.c_str()) << ".";
    return tooltip;
}

TrackListCell::Icon::Icon(const juce::String& name, int edgeIndent) : juce::DrawableButton(name, juce::DrawableButton::ImageFitted)
{
    setEdgeIndent(edgeIndent);
    // The icon takes clicks on itself, while the drawable inside it does not, so that the button
    // always gets them.
    setInterceptsMouseClicks(true, false);
    setWantsKeyboardFocus(false);
}

// JUCE calls this before it tells the button's listeners, so buttonClicked already finds the
// modifiers of the current click.
void TrackListCell::Icon::clicked(const juce::ModifierKeys& modifiers) { lastClickModifiers = modifiers; }

TrackListCell::TrackListCell(TrackListBox& table, ReferenceCountedObjectPtr<ITrackRef> ref, int rowNumber, int column)
    : owner(table), reference(std::move(ref)), row(rowNumber), columnId(column)
{
    // Clicks on the bare cell fall through to what lies behind it; only the icons and the text can
    // take them.
    setInterceptsMouseClicks(false, true);
    for (Icon* icon : icons())
    {
        icon->addListener(this);
        // Icons are added hidden, as which of them show depends on the track.
        addChildComponent(*icon);
    }
    playStatus.setVisible(true);
    exported.setVisible(true);
    text.setJustificationType(juce::Justification::centredLeft);
    text.setBorderSize({ 0, 0, 0, 0 });
    text.setMinimumHorizontalScale(1.0f);
    text.setClickable(false);
    text.setInterceptsMouseClicks(false, false);
    text.setWantsKeyboardFocus(false);
    text.addListener(this);
    addAndMakeVisible(text);
}

TrackListCell::~TrackListCell()
{
    // The icons and the text are members and outlive this body, so the cell is taken off their
    // listener lists while it is still whole.
    for (Icon* icon : icons())
        icon->removeListener(this);
    text.removeListener(this);
}

std::array<TrackListCell::Icon*, 7> TrackListCell::icons()
{
    return { &playing, &streaming, &deleted, &pinned, &trimmed, &playStatus, &exported };
}

// Only stores the new binding. The cell keeps showing the old row until fill runs with the entry
// of the same row.
void TrackListCell::refresh(ReferenceCountedObjectPtr<ITrackRef> ref, int rowNumber, int column)
{
    reference = std::move(ref);
    row = rowNumber;
    columnId = column;
}

void TrackListCell::showIcon(Icon& icon, juce::Drawable* image, const juce::String& tooltipKey)
{
    // The button makes its own copy of the drawable, so the one created by the caller is owned
    // here and freed on return.
    std::unique_ptr<juce::Drawable> owned(image);
    icon.setImages(owned.get());
    icon.setTooltip(Resources::JuceTranslate(tooltipKey));
    icon.setVisible(true);
}

void TrackListCell::fill(ITrackView::Item& entry, bool selected)
{
    OVLookAndFeelBase& lookAndFeel = OVLookAndFeelBase::of(owner);
    const bool titleColumn = columnId == TrackRefColumn::title;
    // Only title text reacts to the mouse. In other columns a click on the text passes through the
    // cell.
    text.setClickable(titleColumn);
    text.setInterceptsMouseClicks(titleColumn, false);
    text.setFont(lookAndFeel.getRegularTextFont());
    text.setColour(LabelButton::textColourId,
                   selected ? lookAndFeel.getHighlightTextColour() : lookAndFeel.getPrimaryTextColor());
    text.setButtonText(reference != nullptr
                           ? juce::String::fromUTF8(reference->getColumnString(TrackRefColumn::Id(columnId)).c_str())
                           : juce::String());

    const juce::Colour iconColour = selected ? lookAndFeel.getHighlightTextColour() : lookAndFeel.getSecondaryTextColor();
    // Everything is hidden first, because the code below only ever shows icons and a reused cell
    // would keep those of its former row.
    for (Icon* icon : icons())
        icon->setVisible(false);
    const auto media = reference != nullptr ? reference->getITrackMedia() : nullptr;
    if (columnId == TrackRefColumn::duration)
    {
        if (media != nullptr && !media->getWritingHasFinished())
            showIcon(streaming, OVLookAndFeel::getIcons().createStreamingIcon(iconColour), "The track is currently streaming");
    }
    else if (titleColumn)
        fillTitleColumn(entry, iconColour);
    // Showing or hiding a child does not lay out its parent, so this must come last, once the
    // visible icons and the text are final.
    resized();
}

void TrackListCell::fillTitleColumn(ITrackView::Item& entry, juce::Colour colour)
{
    const OVIcons& catalogue = OVLookAndFeel::getIcons();
    const auto track = entry.getITrack();
    const auto media = reference != nullptr ? reference->getITrackMedia() : nullptr;
    const bool isPlaying = entry.getIsPlaying();
    if (isPlaying)
        showIcon(playing, catalogue.createLoudspeakerIcon(colour), "The track is currently playing");
    if (track != nullptr && track->getAlreadyExported())
        showIcon(exported, catalogue.createExportSettingsIcon(colour), "The track has been exported already");
    const bool isPinned = reference != nullptr && reference->getPinned();
    if (isPinned)
        showIcon(pinned, catalogue.createPinIcon(colour), "The track is pinned to this playlist");
    // Being pinned exempts a duplicate from the removal mark, and the mark needs the playlist
    // option switched on.
    if (Options::NoDuplicatesInPlaylists() && !isPinned && reference != nullptr && reference->getIsDuplicateInTrackList())
        showIcon(deleted, catalogue.createDeleteIcon(colour),
                 "The track will be removed from the playlist, it is a duplicate track");
    // The icons above need no media; the ones below read it.
    if (media == nullptr)
        return;
    if (media->getTrimmed())
        showIcon(trimmed, catalogue.createTrimIcon(colour), "The track was manually trimmed");
    if (media->markedForDeletion())
    {
        showIcon(deleted, catalogue.createDeleteIcon(colour), {});
        // Replaces the tooltip that showIcon set, since deletionTooltip returns text that is
        // already translated. It also wins over a duplicate tooltip set above on the same icon.
        deleted.setTooltip(deletionTooltip(*media));
    }
    // A playing or doomed track shows no play status, so that icon never stands beside the
    // loudspeaker or next to a deletion mark.
    if (isPlaying || media->markedForDeletion())
        return;
    // Any other status shows nothing: a reused cell must not keep the icon of the row it showed before.
    if (media->getPlayStatus() == 1)
        showIcon(playStatus, catalogue.createPlayStatusStartedIcon(colour), "The track has been given a quick listen");
    else if (media->getPlayStatus() == 0)
        showIcon(playStatus, catalogue.createPlayStatusUnplayedIcon(colour), "The track has not been played yet");
}

void TrackListCell::buttonClicked(juce::Button* button)
{
    if (button == &text)
    {
        owner.onTrackListCellTextClicked(row, columnId);
        return;
    }
    auto* icon = dynamic_cast<Icon*>(button);
    if (icon == nullptr)
        return;
    // The row is selected before the menu opens, so the menu acts on a selection that already
    // reflects this click.
    owner.selectRowsBasedOnModifierKeys(row, icon->lastClickModifiers, false);
    if (icon->lastClickModifiers.isRightButtonDown() || icon->lastClickModifiers.isPopupMenu())
        owner.handlePopupMenu(row);
}

void TrackListCell::resized()
{
    const int width = getWidth();
    const int height = getHeight();
    // Centres a square icon vertically: size 14 in a cell 24 high gives y = 5.
    auto place = [height](juce::Component& icon, int x, int size) { icon.setBounds(x, (height - size) / 2, size, size); };
    int left = 4;
    int right = width - 4;
    if (columnId == TrackRefColumn::duration)
    {
        if (streaming.isVisible())
        {
            place(streaming, 4, 14);
            left = 18;
        }
    }
    else
    {
        // Icons are packed from the right edge in this order, and a hidden one takes no room. With
        // width 200, right starts at 196; the loudspeaker goes to 182 and a deletion icon next to
        // it to 168, which leaves 164 for the text.
        const std::pair<Icon*, int> order[] = { { &playing, 15 }, { &playStatus, 15 }, { &deleted, 14 }, { &streaming, 16 },
                                                { &trimmed, 17 }, { &pinned, 17 },     { &exported, 17 } };
        for (const auto& [icon, size] : order)
            if (icon->isVisible())
            {
                // The loudspeaker sits at W - 18 and so reaches one pixel into the right margin.
                right -= icon == &playing ? 14 : size;
                place(*icon, right, size);
            }
    }
    int fit = right - left;
    // The text is no wider than its content, so the clickable part of a title ends where the words
    // end. Without a look and feel it fills the free space.
    if (auto* lookAndFeel = OVLookAndFeelBase::find(owner))
        fit = std::min(fit, lookAndFeel->getWidthToFitText(text));
    // In a very narrow column the icons can push right below left; the width then stays at 0.
    text.setBounds(left, 0, std::max(0, fit), height);
}

} // namespace oc
