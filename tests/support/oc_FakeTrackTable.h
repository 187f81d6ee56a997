#pragma once

// Header only: it needs the shell's screen factory in oc_juceui, which the support library does not link.

#include "oc_data/general/oc_OVTrackSource.h"
#include "oc_data/general/oc_Radio.h"
#include "oc_data/general/oc_TrackList.h"
#include "oc_engine/library/oc_ILibrary.h"
#include "oc_engine/library/oc_ITrackView.h"
#include "oc_juceui/general/oc_ShellScreens.h"
#include "support/oc_EventLog.h"

#include <memory>
#include <string>

namespace oc::test
{

// The track table of a track-source page, writing into the log: "table made", "table setCurrent <source name>",
// "table aboutToClose", "table deleted". It closes its view as the real table does.
class FakeTrackTable : public ShellScreens::TrackTableContent
{
public:
    explicit FakeTrackTable(EventLog& log) : log(log) { log.add("table made"); }
    ~FakeTrackTable() override { log.add("table deleted"); }

    void setCurrent(ReferenceCountedObjectPtr<OVTrackSource> source, ReferenceCountedObjectPtr<ITrackView> trackView) override
    {
        view = trackView;
        log.add("table setCurrent " + (source != nullptr ? source->getName() : std::string()));
    }
    void aboutToClose() override
    {
        log.add("table aboutToClose");
        if (view != nullptr)
            view->aboutToClose();
    }
    ReferenceCountedObjectPtr<ITrackView> getCurrentTrackView() const override { return view; }

private:
    EventLog& log;
    ReferenceCountedObjectPtr<ITrackView> view;
};

// Screens with the fake table and a station editor that writes "edit station <name>" into the log.
// Install with ShellScreens::install for the life of a test.
class TrackTableScreens : public ShellScreens
{
public:
    explicit TrackTableScreens(EventLog& log) : log(log) {}

    std::unique_ptr<TrackTableContent> createTrackListBox(CoreView&, ReferenceCountedObjectPtr<ILibrary>,
                                                          ReferenceCountedObjectPtr<TrackList>, bool) override
    {
        return std::make_unique<FakeTrackTable>(log);
    }
    void launchRadioStationEditPanel(CoreView&, ReferenceCountedObjectPtr<ILibrary>, ReferenceCountedObjectPtr<Radio> station,
                                     juce::Colour) override
    {
        log.add("edit station " + (station != nullptr ? station->getName() : std::string()));
    }

private:
    EventLog& log;
};

} // namespace oc::test
