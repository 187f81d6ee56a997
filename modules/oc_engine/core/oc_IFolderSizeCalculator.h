#pragma once

#include "oc_basics/memory/oc_ReferenceCountedObject.h"

#include <cstdint>
#include <string>

namespace oc
{

class CallQueue;

// Adds up the disk space of a list of folders and files on a worker and reports the running total.
class IFolderSizeCalculator : public ReferenceCountedObject
{
public:
    enum State : int32_t
    {
        NotStarted = 0,
        Calculating = 1,
        Finished = 2,
        Interrupted = 3,
    };

    class Listener
    {
    public:
        // The message is the path of the folder counted last.
        virtual void onFolderSizeCalculatorProgressChanged(IFolderSizeCalculator::State state, std::string message,
                                                           int64_t bytes)
        {
        }

    protected:
        ~Listener() = default;
    };

    ~IFolderSizeCalculator() override = default;

    // Once a calculation was started, the new listener alone gets the current state at once.
    virtual void addListener(Listener* listener, CallQueue& queue) = 0;
    virtual void removeListener(Listener* listener) = 0;
    virtual void calculateAsync() = 0;
    // Ends the worker; a running calculation ends after the path in hand with state 3.
    virtual void stop() = 0;
    virtual State getState() = 0;
    virtual std::string getMessage() = 0;
    virtual int64_t getCalculatedBytes() = 0;
};

} // namespace oc
