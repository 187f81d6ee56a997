#pragma once

#include "oc_basics/events/oc_Listeners.h"
#include "oc_basics/threads/oc_SharedData.h"
#include "oc_basics/threads/oc_ThreadWithCallQueue.h"
#include "oc_engine/core/oc_IRadioStationValidator.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <set>

namespace oc
{

class RadioStationValidatorImpl : public IRadioStationValidator, private ThreadWithCallQueue::EntryPoints
{
public:
    explicit RadioStationValidatorImpl(std::vector<RadioPlaylist> playlists);
    RadioStationValidatorImpl(const std::string& playlistText, const std::string& contentType);
    ~RadioStationValidatorImpl() override;

    void addListener(Listener* listener, CallQueue& queue) override;
    void removeListener(Listener* listener) override;
    std::vector<RadioPlaylist> getPlaylists() const override;
    void setPlaylists(const std::vector<RadioPlaylist>& playlists) override;
    void validateRadioStationAsync() override;
    void stop() override;
    bool validateRadioStation(ThreadWithCallQueue& thread) override;
    State getResult() override;
    std::vector<RadioStream> getStreams() override;
    Failure getLastFailure() override;

    // At most this many addresses are taken from a playlist text.
    static constexpr size_t playlistTextLimit = 10;
    // Playlists inside playlists are followed this many levels deep.
    static constexpr int maximumPlaylistDepth = 5;
    // One validation sends at most this many requests and reads at most this many bytes: playlists that
    // fan out to ever more playlists end there.
    static constexpr int maximumRequests = 50;
    static constexpr uint64_t maximumBytes = 1024 * 1024;

private:
    struct Status
    {
        State state = NotStarted;
        std::string message;
        std::vector<RadioStream> streams;
        std::string name;
        std::string genre;
        std::string homepage;
        Failure lastFailure;
    };

    // What one validation run collects before it is stored.
    struct Run
    {
        ThreadWithCallQueue* thread = nullptr;
        std::set<std::string> probed; // lower-case addresses
        std::string name;
        std::string genre;
        std::string homepage;
        // An exception ended a playlist: the run's result is not stored.
        std::string failure;
        // The last address that answered no stream and why.
        Failure lastFailure;
        int requests = 0;
        uint64_t bytes = 0;
        bool budgetSpentTraced = false;
    };

    void threadInit() override;
    void appendPlaylistTextAddresses();
    // True when the thread asked to stop.
    bool probePlaylist(Run& run, RadioPlaylist& playlist, std::vector<RadioStream>& found);
    bool probeAddress(Run& run, const std::string& url, RadioPlaylist& playlist, std::vector<RadioStream>& found,
                      int depth);
    void finish(Run& run, std::vector<RadioStream>& result);
    // False once the run has sent or read all it may; traced once.
    static bool withinBudget(Run& run, const std::string& url);
    // The progress text of an address that gave no stream; its reason is kept for the end of the run.
    void setFailure(Run& run, const std::string& message, Failure failure);
    void setProgress(const std::string& message);
    void setFinalState(State state);
    void notify();

    SharedData<Status> status;
    Listeners<Listener> listeners;
    std::vector<RadioPlaylist> playlists;
    std::string playlistText;
    std::string playlistContentType;

    std::mutex workerLock;
    std::unique_ptr<ThreadWithCallQueue> worker;
};

} // namespace oc
