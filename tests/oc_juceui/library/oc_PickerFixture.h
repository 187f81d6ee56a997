#pragma once

// The pickers in a call-out box over the real engine root and library (see oc_NavigationFixture.h), with the
// loopback web-API fake for the server's station lists.
#include "oc_NavigationFixture.h"

#include "oc_data/general/oc_OVPersonalRadio.h"
#include "oc_services/webservices/oc_WebAPI.h"
#include "support/oc_FakeWebAPI.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <sqlite3.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace oc::test
{

// Answers every alert window that runs modally with 0, writing down its title and message.
class PickerAlertAnswerer : private juce::Timer
{
public:
    PickerAlertAnswerer() { startTimer(10); }

    std::vector<juce::String> titles;
    std::vector<juce::String> messages;

private:
    void timerCallback() override
    {
        auto* modal = juce::ModalComponentManager::getInstance();
        for (int i = 0; i < modal->getNumModalComponents(); ++i)
            if (auto* alert = dynamic_cast<juce::AlertWindow*>(modal->getModalComponent(i)))
            {
                titles.push_back(alert->getName());
                messages.push_back(alert->getDescription());
                alert->exitModalState(0);
                return;
            }
    }
};

// The web-API fake exists before the engine's threads start: they read the environment it sets.
struct PickerWebAPIHolder
{
    FakeWebAPI api;
};

class PickerFixture : protected PickerWebAPIHolder, public NavigationFixture
{
protected:
    // The test home of the whole run, before a fixture points HOME at its own temporary one.
    static void SetUpTestSuite()
    {
        NavigationFixture::SetUpTestSuite();
        if (runHome().isEmpty())
            runHome() = juce::String(std::getenv("HOME"));
    }

    static juce::String& runHome()
    {
        static juce::String home;
        return home;
    }

    explicit PickerFixture(bool light = false) : NavigationFixture(light, api.origin())
    {
        WebAPI::Init("org.orvane.Orvane", "3.2", "en");
    }

    ~PickerFixture() override { closeCallOuts(); }

    // Shows the panel in a call-out box pointing at a button-sized area; the box owns it.
    template <typename Panel> Panel* launch(std::unique_ptr<Panel> panel, int width, int height)
    {
        panel->setSize(width, height);
        Panel* shown = panel.get();
        juce::CallOutBox::launchAsynchronously(std::move(panel), { 500, 300, 40, 20 }, nullptr);
        pumpBriefly();
        return shown;
    }

    static juce::CallOutBox* openCallOut()
    {
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            if (auto* box = dynamic_cast<juce::CallOutBox*>(juce::Desktop::getInstance().getComponent(i)))
                return box;
        return nullptr;
    }

    static int countCallOuts()
    {
        int count = 0;
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            count += dynamic_cast<juce::CallOutBox*>(juce::Desktop::getInstance().getComponent(i)) != nullptr ? 1 : 0;
        return count;
    }

    bool callOutClosed()
    {
        return pumpUntil([] { return countCallOuts() == 0; }, std::chrono::seconds(20));
    }

    void closeCallOuts()
    {
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            if (auto* box = dynamic_cast<juce::CallOutBox*>(juce::Desktop::getInstance().getComponent(i)))
                box->exitModalState(0);
        callOutClosed();
        pumpBriefly();
    }

    // Waits until the stack holds that many pages with the focus on the top one.
    bool stackShows(StackComponent& stack, int pages)
    {
        return pumpUntil([&] { return stack.getStackSize() == pages && stack.getStackFocusIndex() == pages - 1; },
                         std::chrono::seconds(20));
    }

    ReferenceCountedObjectPtr<OVPersonalRadio> makePersonalRadio(const std::string& name,
                                                                 std::vector<ReferenceCountedObjectPtr<Radio>> stations)
    {
        addPersonalRadio(name, std::move(stations));
        const auto data = addedData.added.empty() ? nullptr : addedData.added.back()->getData();
        return ReferenceCountedObjectPtr<OVPersonalRadio>(dynamic_cast<OVPersonalRadio*>(data.get()));
    }

    // The stored membership rows of the station in the personal radio.
    int64_t membershipRows(const OVTrackSource& personalRadio, const OVTrackSource& station) const
    {
        return countRows("SELECT COUNT(*) FROM PersonalRadioFeed WHERE PersonalRadioID = "
                         + std::to_string(personalRadio.getID()) + " AND FeedID = " + std::to_string(station.getID()));
    }

    int64_t countRows(const std::string& sql) const
    {
        int64_t value = -1;
        sqlite3* db = nullptr;
        const std::string path = Options::DatabaseFile().getFullPathName();
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
        {
            sqlite3_busy_timeout(db, 5000);
            sqlite3_stmt* statement = nullptr;
            if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK
                && sqlite3_step(statement) == SQLITE_ROW)
                value = sqlite3_column_int64(statement, 0);
            sqlite3_finalize(statement);
        }
        sqlite3_close(db);
        return value;
    }

    // The call-out box as drawn, saved for the developer below the build tree.
    juce::Image snapshotCallOut()
    {
        // The pointer goes to a corner, so that no row is drawn hovered.
        juce::Desktop::setMousePosition({ 1, 1 });
        pumpBriefly();
        juce::CallOutBox* box = openCallOut();
        if (box == nullptr)
            return {};
        return box->createComponentSnapshot(box->getLocalBounds(), true, 1.0f);
    }

    juce::File save(const juce::Image& image, const juce::String& name)
    {
        const juce::File folder = juce::File(runHome()).getSiblingFile("ui-snapshots");
        folder.createDirectory();
        const juce::File file = folder.getChildFile(name);
        file.deleteFile();
        juce::FileOutputStream out(file);
        juce::PNGImageFormat().writeImageToStream(image, out);
        return file;
    }
};

} // namespace oc::test
