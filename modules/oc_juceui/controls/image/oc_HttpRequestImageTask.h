#pragma once

#include "oc_basics/files/oc_File.h"
#include "oc_basics/http/oc_OCHttpRequestFile.h"
#include "oc_basics/threads/oc_ThreadPool.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>
#include <string>

namespace oc
{

class HttpImageComponent;
class OCGuiCallQueue;

// A download into an image cache file: the cache file goes first, and only a complete transfer puts a file
// back in its place.
class HttpRequestImage : public OCHttpRequestFile
{
public:
    explicit HttpRequestImage(const File& cacheFile);

protected:
    bool finishedImpl() override;
};

// Loads one picture for an HttpImageComponent on a pool thread: from the cache file, else downloaded into it.
// The result (an image, or whether the placeholder is wanted) goes back through the GUI call queue to the
// component, if it still exists; drawables are made there, on the message thread, never on the pool.
class HttpRequestImageTask : public ThreadPoolJob, public IOCHttpRequestDelegate
{
public:
    // What the component and the pool share. The pool deletes the job when it has run, the component keeps
    // this as long as it waits for the result, so asking to stop never reaches a deleted job.
    struct State
    {
        void signalJobShouldExit() { shouldStop.store(true); }
        bool shouldExit() const { return shouldStop.load(); }

        std::atomic<bool> shouldStop { false };
        // Set when the job got as far as waiting before a download.
        std::atomic<bool> waitedBeforeDownload { false };
    };
    // Bodies above this many bytes and pictures above this many pixels a side count as failed downloads.
    static constexpr uint64_t maximumBodyBytes = 8 * 1024 * 1024;
    static constexpr int maximumSide = 4096;

    HttpRequestImageTask(const std::string& url, const File& cacheFile,
                         juce::Component::SafePointer<HttpImageComponent> component, OCGuiCallQueue& queue);
    ~HttpRequestImageTask() override;

    JobStatus runJob() override;
    void interrupt() override { state->signalJobShouldExit(); }
    bool getShouldAbort() override { return state->shouldExit() || shouldExit(); }

    const std::shared_ptr<State>& getState() const { return state; }

    // Only http and https addresses are fetched; anything else counts as no address.
    static bool isFetchable(const std::string& url);
    // The cache file decoded, or an invalid image; a file that does not decode (or is too large) is deleted.
    static juce::Image loadFromCache(const File& cacheFile);

private:
    void waitBeforeDownload();
    bool download();
    void postResult();

    HttpRequestImage request;
    const File cacheFile;
    const std::string url;
    juce::Component::SafePointer<HttpImageComponent> component;
    OCGuiCallQueue& queue;
    const std::shared_ptr<State> state;
    juce::Image image;
    // Set when the job ran to its end without a picture and was not asked to stop.
    bool wantsPlaceholder = false;
};

} // namespace oc
