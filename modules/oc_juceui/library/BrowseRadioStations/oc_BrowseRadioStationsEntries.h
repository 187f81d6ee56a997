#pragma once

#include "oc_juceui/library/BrowseGeneral/oc_BrowseNavigationEntry.h"
#include "oc_juceui/library/BrowseGeneral/oc_BrowseSearchEntry.h"
#include "oc_services/serverlookup/oc_RadioStationsLookup.h"

namespace oc
{

class BrowseRadioStationsNavigationPanel;

// The clickable rows of the radio-stations column. Sort, quality and genre are independent: each row
// replaces only its own parameter, switches the user's own stations off and starts at the first page.
class BrowseRadioStationsEntry : public BrowseNavigationEntry
{
public:
    BrowseRadioStationsEntry(BrowseRadioStationsNavigationPanel& column, const IOVListView::Entry& entry);

    RadioStationsLookup& getParams() const;
};

class BrowseRadioStationsYoursEntry : public BrowseRadioStationsEntry
{
public:
    using BrowseRadioStationsEntry::BrowseRadioStationsEntry;

protected:
    bool isOn() const override;
    void activate() override;
};

class BrowseRadioStationsNewEntry : public BrowseRadioStationsEntry
{
public:
    using BrowseRadioStationsEntry::BrowseRadioStationsEntry;

protected:
    void activate() override;
};

class BrowseRadioStationsSortByEntry : public BrowseRadioStationsEntry
{
public:
    using BrowseRadioStationsEntry::BrowseRadioStationsEntry;

protected:
    bool isOn() const override;
    void activate() override;
};

class BrowseRadioStationsBitrateFilterEntry : public BrowseRadioStationsEntry
{
public:
    using BrowseRadioStationsEntry::BrowseRadioStationsEntry;

protected:
    bool isOn() const override;
    void activate() override;
};

class BrowseRadioStationsGenreFilterEntry : public BrowseRadioStationsEntry
{
public:
    using BrowseRadioStationsEntry::BrowseRadioStationsEntry;

protected:
    bool isOn() const override;
    void activate() override;
};

// The search row: Return leaves the user's own stations and starts the search at the first page.
class BrowseRadioStationsSearchEntry : public BrowseSearchEntry
{
public:
    BrowseRadioStationsSearchEntry(BrowseRadioStationsNavigationPanel& column,
                                   ReferenceCountedObjectPtr<RadioStationsLookup> lookup);

    void textEditorReturnKeyPressed(juce::TextEditor& editor) override;

private:
    ReferenceCountedObjectPtr<RadioStationsLookup> stations;
};

} // namespace oc
