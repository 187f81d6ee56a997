#pragma once

#include "oc_basics/events/oc_Listeners.h"
#include "oc_basics/info/oc_IEnvironmentTracker.h"
#include "oc_basics/threads/oc_SharedData.h"
#include "oc_basics/time/oc_Clock.h"
#include "oc_core/audio/oc_IAudioMixerListener.h"
#include "oc_data/general/oc_ITrack.h"
#include "oc_data/general/oc_ITrackMedia.h"
#include "oc_engine/core/oc_IStreamManager.h"
#include "oc_engine/core/oc_Transport.h"
#include "oc_engine/core/oc_TransportTimer.h"
#include "oc_engine/library/oc_ILibrary.h"

#include <map>
#include <string>
#include <vector>

namespace oc
{

class TransportImpl : public Transport,
                      public ILibrary::Listener,
                      public IAudioMixerListener,
                      public IStreamManager::Listener,
                      public IEnvironmentTracker::Listener,
                      public ITrackMedia::Listener
{
public:
    struct State
    {
        RefPtr currentTrackRef;
        bool confirmed = true;
        RefPtr playingTrackRef;
        RefPtr nextTrackRef;
    };

    TransportImpl(OCGuiCallQueue& guiQueue, ILibrary& library, IAudioMixer& mixer, IStreamManager& streamManager,
                  IEnvironmentTracker& environmentTracker, BufferPoolHolder& blockPool);
    ~TransportImpl() override;

    void addTransportListener(TransportListener* listener, CallQueue& queue) override;
    void removeTransportListener(TransportListener* listener) override;
    void close() override;

    void setCurrentTrackSource(SourcePtr source, RefPtr ref, int64_t frame, bool play) override;
    void setCurrentTrackSource(NodePtr node, SourcePtr source, RefPtr ref, int64_t frame, bool play) override;
    void setCurrentTrackSource(SourcePtr source, RefPtr ref, int64_t frame, bool play, bool tracksOnly, bool live,
                               bool split) override;
    void setCurrentTrackSource(NodePtr node, SourcePtr source, RefPtr ref, int64_t frame, bool play,
                               bool tracksOnly, bool live, bool split) override;
    void setCurrentTrackRef(RefPtr ref, float fadeIn, float fadeOut, bool play, int64_t frame, bool atEnd) override;
    void playNext(bool wrapToFirst) override;
    bool canPlayNext() override;
    void playPrevious() override;
    bool canPlayPrevious() override;
    void togglePlay(bool keepStreamOnPause) override;
    void toggleRecording() override;
    void setPlay(bool play, bool keepStreamOnPause) override;
    void setPlayPos(int64_t frame) override;
    void jump(int seconds) override;
    void jumpToLive() override;
    bool canJumpToLive() override;
    void stop() override;
    bool canStop() override;
    bool canToggleRecording() override;
    bool canShowAddToPlaylist() override;
    bool canShowTrackActions() override;
    SourcePtr getCurrentTrackSource() override;
    ReferenceCountedObjectPtr<TrackList> getCurrentTrackList() override;
    RefPtr getCurrentTrackRef() override;
    IStreamManager::State getCurrentStreamingState() override;
    bool getCurrentIsRadioStation() override;
    bool getCurrentIsPersonalRadio() override;
    bool getCurrentIsPlaylist() override;
    bool getCurrentIsAllTracks() override;
    bool getIsStopped() override;
    bool getIsLive() override;
    bool getIsRecording() override;
    bool getIsRecordingPaused() override;
    bool getIsSplitStream() override;
    bool getCanRecordAndSplit() override;
    bool getCanRecordContinuously() override;
    bool getIsTracksOnly() override;
    IStreamManager::ActiveTrackSource getStreamingState(SourcePtr source) override;
    bool getIsRecording(SourcePtr source) override;
    void getRecordingFlags(SourcePtr source, bool& recording, bool& paused, bool& background, bool& split) override;
    bool getIsSplitStream(SourcePtr source) override;
    bool getIsBackgroundRecording(SourcePtr source) override;
    void startRecordingTrackSources(std::vector<SourcePtr> sources, bool split, bool background) override;
    void stopRecordingTrackSources(std::vector<SourcePtr> sources, bool keepBackground) override;
    void stopRecordingAllTrackSources() override;
    int64_t getCurrentFrame() override;
    int64_t getLengthInFrames() override;
    bool getPlaybackOnPlay() override;
    void startAudioDevice() override;
    void stopAudioDevice() override;
    void raiseBufferingChanged() override;

    void onStreamManagerStateChanged(IStreamManager::StreamManagerState state) override;
    void onTrackMediaBufferStateChanged(ReferenceCountedObjectPtr<ITrackMedia> media, int64_t required,
                                        int64_t available) override;
    void onForegroundStatusChanged(bool inForeground) override;

    // The stream manager's flags for a source it has a record of, else the source's own.
    void getResumePlayModeFlags(const SourcePtr& source, bool& resumeTracksOnly, bool& resumeLive,
                                bool& resumeSplit) const;

    // Moving through the list, the mixer's reports, play statuses and the library's list changes.
    void OnAudioMixerPlayChanged(bool play) override;
    void OnAudioMixerCurrentTrackRefChanged(RefPtr ref) override;
    void OnAudioMixerPlayPosChanged(RefPtr ref, int64_t frame) override;
    void OnAudioMixerTrackRefPrepared(RefPtr ref, int64_t in, int64_t out, int64_t length, long rate) override;
    void OnAudioMixerInterruptionStateChanged(bool isInterrupted) override;
    void OnAudioMixerDeviceError(std::string message) override;
    void OnAudioMixerTrackChanged(RefPtr ref, std::string artist, std::string title) override;
    void OnAudioMixerStationUnavailable(const ReferenceCountedObjectPtr<Radio>& station) override;
    void OnAudioMixerStationStreamsUpdated(const ReferenceCountedObjectPtr<Radio>& station,
                                           const std::vector<RadioStream>& streams) override;
    void onLibraryWantRemoveTrackSource(SourcePtr source) override;
    void onLibraryWantRemoveTrackRefs(std::map<RefPtr, std::string> refs) override;
    void onLibraryShouldRemoveTrackRefs(std::map<RefPtr, std::string> refs) override;
    void onLibraryRemoveTrackRefs(std::vector<RefPtr> refs) override;
    void onLibraryAddTrackRef(RefPtr ref) override;

    // The reference right before ref; none for the first or one not in the list.
    RefPtr getPreviousTrackRef(const RefPtr& ref);
    // False without a current reference; hands a changed next reference to the mixer.
    bool refreshNextTrackRef();
    // Tells the library the resume position in the playing reference.
    void updateCurrentlyPlaying(int64_t frame);
    // Updates the play status of the playing reference's media; returns that reference.
    RefPtr updateCurrentPlayStatus();
    void updatePlayStatus(const ReferenceCountedObjectPtr<ITrackMedia>& media, int64_t frame, int64_t in,
                          int64_t out, int64_t rate);
    // Moves the current reference off the ones to be removed.
    void handleWantRemoveTrackRefs(const std::map<RefPtr, std::string>& refs);
    // Where device restarts read the time; tests set their own.
    void setDeviceClock(Clock& clock) { deviceClock = &clock; }
    // Called by the restart timer.
    void restartDeviceNow();
    // The wait before the pending device restart; 0 when none is pending.
    int getDeviceRestartWaitMs() const
    {
        return deviceRestartTimer.isTimerRunning() ? deviceRestartTimer.getTimerInterval() : 0;
    }

private:
    class DeviceRestartTimer : public Timer
    {
    public:
        explicit DeviceRestartTimer(TransportImpl& owner) : transport(owner) {}
        ~DeviceRestartTimer() override { stopTimer(); }
        void timerCallback() override;

    private:
        TransportImpl& transport;
    };
    void resetDeviceRestarts();

    Clock* deviceClock = &Clock::system();
    int64_t lastDeviceErrorMs = 0;
    bool hadDeviceError = false;
    int deviceRestartDelayMs = 0;
    DeviceRestartTimer deviceRestartTimer { *this };

private:
    // Every change of the buffering condition goes through here: the first is posted at once, later ones
    // within a second once, with the final value, when the timer fires.
    void raiseBufferingChanged(bool value);
    // Makes the media of ref the watched one.
    void watchMediaOf(const RefPtr& ref);
    static bool stillWritten(const RefPtr& ref);
    // Flags from the stream record of the current source; true when any changed.
    bool updateStreamingState();
    bool isConfirmedWithSource() const;
    bool canAddToPlaylistLocked() const;
    void stopWatchingMedia();
    void unregisterAll();
    void releaseAfterClose();

    OCGuiCallQueue& guiQueue;
    ILibrary& library;
    IAudioMixer& mixer;
    IStreamManager& streamManager;
    IEnvironmentTracker& environmentTracker;
    BufferPoolHolder& blockPool;

    bool playing = false;
    bool interrupted = false;
    int64_t inSample = 0;
    int64_t outSample = 0;
    int64_t sampleRate = 0;
    int64_t lengthInFrames = 0;
    int64_t currentFrame = 0;
    // A stream may know its extent before the mixer confirms it as the playing one (the current one and
    // the next prepared to follow): their reports are kept for that confirmation, which would otherwise
    // leave the extent at 0 and jumps without a rate.
    struct PreparedReport
    {
        RefPtr ref;
        int64_t in = 0;
        int64_t out = 0;
        int64_t length = 0;
        long rate = 0;
    };
    std::vector<PreparedReport> preparedAhead;
    void keepPreparedAhead(const PreparedReport& report);
    bool takePreparedAhead(const RefPtr& ref);
    bool live = false;
    bool recording = false;
    bool recordingPaused = false;
    bool split = false;
    bool tracksOnly = false;
    bool buffering = false;
    TransportTimer bufferingTimer { *this };
    bool foreground = false;
    std::map<const OVTrackSource*, IStreamManager::ActiveTrackSource> streamRecords;
    IStreamManager::State streamingState = IStreamManager::Stopped;
    bool listeningToLibrary = false;
    bool listeningToMixer = false;
    bool listeningToMedia = false;
    bool listeningToStreamManager = false;
    bool listeningToEnvironment = false;
    SourcePtr playingTrackSource;
    ReferenceCountedObjectPtr<TrackList> playingTrackList;
    SourcePtr loadedTrackSource;
    ReferenceCountedObjectPtr<TrackList> loadedTrackList;
    ReferenceCountedObjectPtr<ITrackMedia> watchedMedia;
    Listeners<TransportListener> listeners;
    SharedData<State> state;

    // Activation and resume answers, handling a source and choosing one reference.
public:
    void onLibraryTrackSourceActivated(NodePtr node, SourcePtr source, ReferenceCountedObjectPtr<TrackList> list,
                                       RefPtr ref, int64_t frame, bool play, bool tracksOnly, bool live,
                                       bool split) override;
    void onLibraryTrackSourceResumed(SourcePtr source, ReferenceCountedObjectPtr<TrackList> list, bool tracksOnly,
                                     bool live, bool split) override;

private:
    struct InfoText
    {
        std::string title;
        std::string description;
        bool stop = false;
    };

    // The one step that turns an activation or resume answer into the new current state.
    void handleTrackSourceChanged(RefPtr ref, int64_t frame, bool play, bool tracksOnly, bool live, bool split);
    // Streaming state, recording and paused from the record of the current source; false without one.
    bool readStreamRecordOfCurrent();
    // The reference to play when the request named none; frame follows it.
    RefPtr chooseTrackRef(const SourcePtr& source, int64_t& frame);
    // The first reason the request cannot be met as asked; an empty title when it can.
    InfoText checkRequest(const SourcePtr& source) const;
    // The no-network and storage-low checks alone, also for a record that arrived after the handling.
    InfoText checkStreamRecord(const SourcePtr& source) const;
    void runLateChecks();
    // Posts the texts and queues stop when asked; true when stop was queued.
    bool showInfo(const InfoText& info);
    void queueStop();
    // The first reference after ref whose media still grows or has content; the list's first on wrap.
    RefPtr getNextTrackRef(const RefPtr& ref, bool wrap);
    bool shouldWrapPlaylist();

    ReferenceCountedObjectPtr<ITrack> currentTrack;
    // The playing source whose stream record had not come when it was handled.
    SourcePtr lateChecksSource;
};

} // namespace oc
