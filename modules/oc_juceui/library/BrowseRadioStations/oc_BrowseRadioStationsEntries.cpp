/*
 * Carries out the rows of the radio-stations query column. The rows share the column's
 * RadioStationsLookup: isOn() compares a row with it, and activate() or the return key writes to
 * it and then calls paramsChanged() once. The user's own stations and the general search exclude
 * each other through one flag, which the filter, sort and search rows clear.
 */
#include "oc_juceui/library/BrowseRadioStations/oc_BrowseRadioStationsEntries.h"

#include "oc_juceui/general/oc_AppCommands.h"
#include "oc_juceui/library/BrowseRadioStations/oc_BrowseRadioStationsNavigationPanel.h"

namespace oc
{

BrowseRadioStationsEntry::BrowseRadioStationsEntry(BrowseRadioStationsNavigationPanel& column,
                                                   const IOVListView::Entry& entry)
    : BrowseNavigationEntry(column, entry)
{
}

RadioStationsLookup& BrowseRadioStationsEntry::getParams() const
{
    // The unchecked cast relies on the constructor, which accepts no other kind of column.
    return static_cast<BrowseRadioStationsNavigationPanel&>(getOwner()).getParams();
}

bool BrowseRadioStationsYoursEntry::isOn() const
{
    return getParams().getYourRadioStationsIsSelected();
}

void BrowseRadioStationsYoursEntry::activate()
{
    RadioStationsLookup& params = getParams();
    params.setYourRadioStationsIsSelected(true);
    params.setStartIndex(0);
    // Sort order, bitrate and genre are not touched here, so the lookup still holds them when a
    // filter row is chosen next.
    params.paramsChanged();
}

void BrowseRadioStationsNewEntry::activate()
{
    invokeCommand(AppCommands::newRadioStation);
}

bool BrowseRadioStationsSortByEntry::isOn() const
{
    // While the user's own stations are selected no sort row is marked, even if its value equals
    // the stored one.
    return !getParams().getYourRadioStationsIsSelected() && getValue() == getParams().getSortBy();
}

void BrowseRadioStationsSortByEntry::activate()
{
    RadioStationsLookup& params = getParams();
    params.setYourRadioStationsIsSelected(false);
    params.setStartIndex(0);
    params.setSortBy(getValue());
    params.paramsChanged();
}

bool BrowseRadioStationsBitrateFilterEntry::isOn() const
{
    return !getParams().getYourRadioStationsIsSelected() && getValue() == getParams().getMinimumBitrate();
}

void BrowseRadioStationsBitrateFilterEntry::activate()
{
    RadioStationsLookup& params = getParams();
    params.setStartIndex(0);
    params.setYourRadioStationsIsSelected(false);
    // Replaces just the bitrate: with a genre already chosen, the next query uses both.
    params.setMinimumBitrate(getValue());
    params.paramsChanged();
}

bool BrowseRadioStationsGenreFilterEntry::isOn() const
{
    return !getParams().getYourRadioStationsIsSelected() && getValue() == getParams().getGenreID();
}

void BrowseRadioStationsGenreFilterEntry::activate()
{
    RadioStationsLookup& params = getParams();
    params.setYourRadioStationsIsSelected(false);
    // The row's value is the genre id itself, the same value isOn() compares.
    params.setGenreID(getValue());
    params.setStartIndex(0);
    params.paramsChanged();
}

// Keeps its own typed pointer, because the base receives the lookup as a BrowseDetailsLookup,
// while the return key needs the station setters.
BrowseRadioStationsSearchEntry::BrowseRadioStationsSearchEntry(BrowseRadioStationsNavigationPanel& column,
                                                               ReferenceCountedObjectPtr<RadioStationsLookup> lookup)
    : BrowseSearchEntry(column, ReferenceCountedObjectPtr<BrowseDetailsLookup>(lookup.get())), stations(lookup)
{
}

void BrowseRadioStationsSearchEntry::textEditorReturnKeyPressed(juce::TextEditor&)
{
    // The row can be built with a null lookup; the return key then does nothing.
    if (stations == nullptr)
        return;
    stations->setYourRadioStationsIsSelected(false);
    // The text is taken over when return is pressed, and the earlier sort, bitrate and genre stay
    // in force alongside it.
    stations->setFilterText(fieldText().toStdString());
    stations->setStartIndex(0);
    stations->paramsChanged();
}

} // namespace oc
