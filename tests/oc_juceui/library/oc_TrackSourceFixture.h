#pragma once

// Track-source pages among the real engine root: a station that streams from the loopback ICY server, a
// personal radio and a playlist stored through the real library, and a window that shows one page.
#include "oc_NavigationFixture.h"
#include "oc_juceui/library/oc_BrowsePanel.h"
#include "oc_juceui/library/oc_InternetRadioPanel.h"
#include "oc_juceui/library/oc_OVPersonalRadioPanel.h"
#include "oc_juceui/library/oc_PlaylistPanel.h"
#include "oc_juceui/library/oc_TrackSourceActionHandler.h"
#include "oc_juceui/library/oc_TrackSourcePanel.h"
#include "support/oc_EventLog.h"
#include "support/oc_FakeTrackTable.h"
#include "support/oc_Fixtures.h"

#include <algorithm>
#include <string>
#include <vector>

namespace oc::test
{

// The sources the library asks to be removed.
class RemoveRequests : public ILibrary::Listener
{
public:
    void onLibraryWantRemoveTrackSource(ReferenceCountedObjectPtr<OVTrackSource> source) override
    {
        removed.push_back(source->getName());
    }
    std::vector<std::string> removed;
};

// Ends the menu, call-out or dialog that is modal now with the answer, once there is one; before runs first
// with it.
class ModalReply : private juce::Timer
{
public:
    using Before = std::function<void(juce::Component&)>;
    explicit ModalReply(int answer, Before before = {}) : answer(answer), before(std::move(before)) { startTimer(20); }

    int seen = 0;

private:
    void timerCallback() override
    {
        auto* modal = juce::ModalComponentManager::getInstance()->getModalComponent(0);
        if (modal == nullptr)
            return;
        stopTimer();
        ++seen;
        const juce::Component::SafePointer<juce::Component> alive(modal);
        if (before)
            before(*modal);
        if (alive != nullptr)
            alive->exitModalState(answer);
    }

    int answer;
    Before before;
};

class TrackSourceFixture : public NavigationFixture
{
protected:
    using SourcePtr = ReferenceCountedObjectPtr<OVTrackSource>;

    explicit TrackSourceFixture(bool light = false) : NavigationFixture(light)
    {
        ShellScreens::install(&screens);
        if (library != nullptr)
            library->addListener(&removeRequests, *coreView);
        host.setOpaque(true);
        host.setBounds(60, 60, 900, 560);
        host.addToDesktop(juce::ComponentPeer::windowIsTemporary);
        host.setVisible(true);
    }

    ~TrackSourceFixture() override
    {
        closeModals();
        closePage();
        if (library != nullptr)
            library->removeListener(&removeRequests);
        ShellScreens::install(nullptr);
    }

    // Ends every menu, call-out and dialog with 0 and waits until they are gone.
    void closeModals()
    {
        auto* modal = juce::ModalComponentManager::getInstance();
        for (int i = modal->getNumModalComponents(); --i >= 0;)
            if (auto* component = modal->getModalComponent(i))
                component->exitModalState(0);
        pumpUntil([modal] { return modal->getNumModalComponents() == 0; }, std::chrono::seconds(20));
        pumpBriefly();
    }

    static bool logHas(const EventLog& events, const std::string& event)
    {
        const auto all = events.snapshot();
        return std::find(all.begin(), all.end(), event) != all.end();
    }

    static size_t logIndex(const EventLog& events, const std::string& event)
    {
        const auto all = events.snapshot();
        return static_cast<size_t>(std::find(all.begin(), all.end(), event) - all.begin());
    }

    // A station that streams real MP3 frames from the loopback server, stored through the library.
    ReferenceCountedObjectPtr<Radio> streamingStation(const std::string& name, const std::string& mount = "/radio")
    {
        const std::filesystem::path file = home.home() / (name + ".mp3");
        ffmpeg({ "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=20", "-c:a", "libmp3lame", "-b:a",
                 "128k", "-write_xing", "0", "-id3v2_version", "0", file.string() });
        IcyStream stream;
        stream.audio = readFileBytes(file);
        stream.titles = { "Artist One - Song One" };
        server.icyStream(mount, stream);
        auto station = Radio::New();
        station->setName(name);
        std::vector<RadioStream> streams(1);
        streams[0].Url(server.url(mount));
        station->Streams(streams);
        const size_t before = addedData.added.size();
        library->addRadioStation(nullptr, nullptr, false, station, false, false);
        EXPECT_TRUE(pumpUntil([&] { return addedData.added.size() > before; }));
        return station;
    }

    SourcePtr storedPlaylist(const std::string& name)
    {
        addPlaylist(name);
        return lastAdded();
    }

    SourcePtr storedPersonalRadio(const std::string& name)
    {
        addPersonalRadio(name, {});
        return lastAdded();
    }

    SourcePtr lastAdded()
    {
        if (addedData.added.empty())
            return nullptr;
        return SourcePtr(dynamic_cast<OVTrackSource*>(addedData.added.back()->getData().get()));
    }

    // The source's recording flags on the real transport, once they hold.
    bool waitForRecording(const SourcePtr& source, bool recording, bool split, bool background)
    {
        return pumpUntil(
            [&]
            {
                bool r = false, p = false, b = false, s = false;
                transport().getRecordingFlags(source, r, p, b, s);
                return r == recording && (!recording || (s == split && b == background));
            });
    }

    TrackSourcePanel& openPage(const SourcePtr& source)
    {
        closePage();
        page = makePage(source);
        page->setBounds(host.getLocalBounds());
        host.addAndMakeVisible(*page);
        pumpBriefly();
        takeFocus();
        return *page;
    }

    // The page class the shell makes for the kind of the source.
    std::unique_ptr<TrackSourcePanel> makePage(const SourcePtr& source)
    {
        if (source->isRadioStation())
            return std::make_unique<InternetRadioPanel>(*coreView, source, nullptr);
        if (source->isPersonalRadio())
            return std::make_unique<OVPersonalRadioPanel>(*coreView, source, nullptr);
        return std::make_unique<PlaylistPanel>(*coreView, source, nullptr);
    }

    // A menu closes itself within milliseconds while the program is not the active one, before any reply
    // could see it: the page's window takes the focus first, however slowly the X server reports it.
    void takeFocus()
    {
        host.toFront(true);
        EXPECT_TRUE(pumpUntil([] { return juce::Process::isForegroundProcess(); }));
    }

    void closePage()
    {
        if (page == nullptr)
            return;
        page->aboutToClose();
        page.reset();
        coreView->flush();
    }

    // Ids and enablement of a menu's items, separators left out.
    static std::vector<std::pair<int, bool>> itemsOf(const juce::PopupMenu& menu)
    {
        std::vector<std::pair<int, bool>> items;
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
            if (!it.getItem().isSeparator)
                items.emplace_back(it.getItem().itemID, it.getItem().isEnabled);
        return items;
    }

    static std::vector<int> idsOf(const juce::PopupMenu& menu)
    {
        std::vector<int> ids;
        for (const auto& item : itemsOf(menu))
            ids.push_back(item.first);
        return ids;
    }

    // A child of the component by its name ("Play Button", "Record Button", …).
    template <typename Child = DrawableTextButton> static Child* child(juce::Component& parent, const juce::String& name)
    {
        for (auto* c : parent.getChildren())
            if (c->getName() == name)
                return dynamic_cast<Child*>(c);
        return nullptr;
    }
    static DrawableTextButton& button(juce::Component& parent, const juce::String& name)
    {
        auto* found = child(parent, name);
        EXPECT_NE(found, nullptr) << name;
        return *found;
    }

    static juce::CallOutBox* openCallOut()
    {
        return dynamic_cast<juce::CallOutBox*>(juce::ModalComponentManager::getInstance()->getModalComponent(0));
    }

    // The drawable's picture, to tell a redrawn image from a kept one.
    static const juce::Drawable* normalImage(DrawableTextButton& button) { return button.icon.getNormalImage(); }

    class Host : public juce::Component
    {
    public:
        void paint(juce::Graphics& g) override { g.fillAll(OVLookAndFeelBase::of(*this).getBackgroundColor()); }
        void resized() override
        {
            for (auto* child : getChildren())
                child->setBounds(getLocalBounds());
        }
    };

    EventLog log;
    TrackTableScreens screens { log };
    RemoveRequests removeRequests;
    Host host;
    std::unique_ptr<TrackSourcePanel> page;
};

} // namespace oc::test
