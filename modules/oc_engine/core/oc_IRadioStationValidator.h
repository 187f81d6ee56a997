#pragma once

#include "oc_basics/memory/oc_ReferenceCountedObject.h"
#include "oc_data/general/oc_RadioPlaylist.h"
#include "oc_data/general/oc_RadioStream.h"

#include <cstdint>
#include <string>
#include <vector>

namespace oc
{

class CallQueue;
class ThreadWithCallQueue;

// Finds out what station addresses really are: connects to each, tells audio streams from playlists,
// follows playlists to the streams they list and collects the playable streams, best bit rate first.
class IRadioStationValidator : public ReferenceCountedObject
{
public:
    enum State : int32_t
    {
        NotStarted = 0,
        // message holds the latest progress or per-address error text
        Validating = 1,
        StreamsFound = 2,
        NoStreamFound = 3,
        Stopped = 4,
        // an unexpected error ended the processing of an address; message tells which
        Failed = 5,
    };

    // Why the last address that gave no stream gave none: what a run that ends without a stream tells the user.
    struct Failure
    {
        enum Kind : int32_t
        {
            None = 0,
            // no answer at all
            Unreachable,
            // an HTML page where a stream or a playlist was expected
            WebPage,
            // an HTTP error status; httpStatus tells which
            HttpError,
        };
        Kind kind = None;
        int httpStatus = 0;
    };

    class Listener
    {
    public:
        // Every notice carries a copy of the whole state.
        virtual void onRadioStationValidatorStatusChanged(IRadioStationValidator::State state,
                                                          std::vector<RadioStream> streams, std::string name,
                                                          std::string genre, std::string homepage,
                                                          std::string message)
        {
        }

    protected:
        ~Listener() = default;
    };

    ~IRadioStationValidator() override = default;

    // None of the factories starts work.
    static ReferenceCountedObjectPtr<IRadioStationValidator> New();
    static ReferenceCountedObjectPtr<IRadioStationValidator> New(const std::string& url);
    static ReferenceCountedObjectPtr<IRadioStationValidator> New(std::vector<std::string> urls);
    // The stream addresses are taken out of the playlist text when the validation starts.
    static ReferenceCountedObjectPtr<IRadioStationValidator> New(const std::string& playlistText,
                                                                 const std::string& contentType);
    static ReferenceCountedObjectPtr<IRadioStationValidator> New(const std::vector<RadioPlaylist>& playlists);

    // The new listener alone gets the current state at once.
    virtual void addListener(Listener* listener, CallQueue& queue) = 0;
    virtual void removeListener(Listener* listener) = 0;
    // Meant for use while no validation runs.
    virtual std::vector<RadioPlaylist> getPlaylists() const = 0;
    virtual void setPlaylists(const std::vector<RadioPlaylist>& playlists) = 0;
    // On the validator's own worker "Radio Station Validator".
    virtual void validateRadioStationAsync() = 0;
    // Ends the worker; a running validation ends with state 4.
    virtual void stop() = 0;
    // Synchronously on the calling thread; a stop or interrupt of thread aborts the requests. True when the
    // validation was stopped before the end.
    virtual bool validateRadioStation(ThreadWithCallQueue& thread) = 0;
    virtual State getResult() = 0;
    virtual std::vector<RadioStream> getStreams() = 0;
    // Of the last run; None while it runs and after a run that found a stream.
    virtual Failure getLastFailure() = 0;
};

} // namespace oc
