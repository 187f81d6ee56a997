#pragma once

namespace oc
{

// Calls handleAsyncUpdate() on the JUCE message thread after triggerAsyncUpdate() from any thread;
// at most one message per updater is in the message loop at a time.
class OCAsyncUpdater
{
public:
    OCAsyncUpdater();
    // A message still queued in the loop then does nothing.
    virtual ~OCAsyncUpdater();

    OCAsyncUpdater(const OCAsyncUpdater&) = delete;
    OCAsyncUpdater& operator=(const OCAsyncUpdater&) = delete;

    void triggerAsyncUpdate();
    void cancelPendingUpdate() noexcept;
    // On the message thread: handles a pending update now.
    void handleUpdateNowIfNeeded();
    bool isUpdatePending() const noexcept;

    virtual void handleAsyncUpdate() = 0;

    class OCAsyncUpdaterMessage;

private:
    OCAsyncUpdaterMessage* message; // shared with the message loop by JUCE's reference count
};

} // namespace oc
