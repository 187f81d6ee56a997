/*
 * Turns triggers into handleAsyncUpdate() calls through an atomic flag kept in a reference-counted
 * JUCE message. A trigger posts the message only if it moves the flag from 0 to 1, and delivery or
 * handleUpdateNowIfNeeded() runs the handler only if it moves the flag back to 0. Cancelling just
 * clears the flag.
 */
#include "oc_basics/events/oc_OCAsyncUpdater.h"

#include <juce_events/juce_events.h>

#include <atomic>

namespace oc
{

class OCAsyncUpdater::OCAsyncUpdaterMessage : public juce::MessageManager::MessageBase
{
public:
    explicit OCAsyncUpdaterMessage(OCAsyncUpdater& owner) : owner(owner) {}

    void messageCallback() override
    {
        // The flag drops before the handler runs, so a trigger from inside the handler posts
        // again.
        if (takePending())
            owner.handleAsyncUpdate();
    }

    bool setPending() noexcept
    {
        int32_t expected = 0;
        return pending.compare_exchange_strong(expected, 1);
    }

    bool takePending() noexcept
    {
        int32_t expected = 1;
        return pending.compare_exchange_strong(expected, 0);
    }

    void clearPending() noexcept { pending.store(0); }
    bool isPending() const noexcept { return pending.load() != 0; }

private:
    OCAsyncUpdater& owner;
    std::atomic<int32_t> pending { 0 };
};

OCAsyncUpdater::OCAsyncUpdater() : message(new OCAsyncUpdaterMessage(*this))
{
    message->incReferenceCount();
}

OCAsyncUpdater::~OCAsyncUpdater()
{
    // Must come before the release: a message the loop still holds would otherwise use the
    // destroyed owner.
    message->clearPending();
    message->decReferenceCount();
}

void OCAsyncUpdater::triggerAsyncUpdate()
{
    if (message->setPending() && !message->post())
        message->clearPending(); // not posted: the next trigger tries again
}

void OCAsyncUpdater::cancelPendingUpdate() noexcept
{
    message->clearPending();
}

void OCAsyncUpdater::handleUpdateNowIfNeeded()
{
    if (message->takePending())
        handleAsyncUpdate();
}

bool OCAsyncUpdater::isUpdatePending() const noexcept
{
    return message->isPending();
}

} // namespace oc
