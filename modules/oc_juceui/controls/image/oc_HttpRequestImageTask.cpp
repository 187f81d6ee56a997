/*
 * Gets one picture on a pool thread and posts the outcome to the GUI queue. runJob() tries the
 * cache file first; failing that, it pauses, downloads into the same file and decodes it from
 * there, so both ways pass the same limits. The stop flag is polled between the steps, and a job
 * that sees it set still posts a result, but without asking for a placeholder.
 */
#include "oc_juceui/controls/image/oc_HttpRequestImageTask.h"

#include "oc_basics/events/oc_OCGuiCallQueue.h"
#include "oc_basics/http/oc_TransferLimits.h"
#include "oc_basics/string/oc_StringUtils.h"
#include "oc_juceui/controls/image/oc_HttpImageComponent.h"
#include "oc_services/general/oc_ImageHeader.h"

#include <chrono>
#include <exception>
#include <thread>

namespace oc
{

HttpRequestImage::HttpRequestImage(const File& cacheFile) : OCHttpRequestFile(cacheFile, "", "") {}

bool HttpRequestImage::finishedImpl()
{
    getPath().deleteFile();
    return OCHttpRequestFile::finishedImpl();
}

HttpRequestImageTask::HttpRequestImageTask(const std::string& url, const File& cacheFile,
                                           juce::Component::SafePointer<HttpImageComponent> component,
                                           OCGuiCallQueue& queue)
    : ThreadPoolJob("HttpRequestImageTask"), request(cacheFile), cacheFile(cacheFile), url(url),
      component(std::move(component)), queue(queue), state(std::make_shared<State>())
{
    request.setDelegate(this);
    request.setUrl(url);
    request.setMaximumResponseLength(maximumBodyBytes);
    request.setTotalTimeoutMs(TransferLimits::imageTimeoutMs);
}

HttpRequestImageTask::~HttpRequestImageTask() = default;

bool HttpRequestImageTask::isFetchable(const std::string& url)
{
    return StringUtils::StartsWithCi(url, "http://") || StringUtils::StartsWithCi(url, "https://");
}

juce::Image HttpRequestImageTask::loadFromCache(const File& cacheFile)
{
    if (!cacheFile.existsAsFile())
        return {};
    const juce::Image loaded =
        ImageHeader::loadWithin(juce::File(juce::String::fromUTF8(cacheFile.getFullPathName().c_str())),
                                { maximumSide, static_cast<juce::int64>(maximumBodyBytes) });
    // A file that cannot be decoded would be tried first by each later request; with it deleted,
    // this same run can go on to download a fresh one.
    if (!loaded.isValid())
        cacheFile.deleteFile();
    return loaded;
}

// Rows scroll past quickly: a task that is stopped within this time never downloads.
void HttpRequestImageTask::waitBeforeDownload()
{
    state->waitedBeforeDownload.store(true);
    // At most 6 x 25 = 150 ms. The stop flag is read before each sleep, so a stopped job leaves
    // after about 25 ms.
    for (int i = 0; i < 6 && !getShouldAbort(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
}

bool HttpRequestImageTask::download()
{
    request.execute();
    return request.getSuccess();
}

ThreadPoolJob::JobStatus HttpRequestImageTask::runJob()
{
    try
    {
        image = loadFromCache(cacheFile);
        if (!image.isValid() && !getShouldAbort() && isFetchable(url))
        {
            waitBeforeDownload();
            if (!getShouldAbort() && download())
            {
                // Stopped during the transfer: decoding is skipped and the result carries neither
                // an image nor a wish for a placeholder.
                if (getShouldAbort())
                {
                    postResult();
                    return jobHasFinished;
                }
                image = loadFromCache(cacheFile);
            }
        }
        wantsPlaceholder = !getShouldAbort() && !image.isValid();
    }
    catch (const std::exception&)
    {
        // A failed load shows the placeholder.
        image = juce::Image();
        wantsPlaceholder = !getShouldAbort();
    }
    postResult();
    return jobHasFinished;
}

void HttpRequestImageTask::postResult()
{
    // Everything is captured by value because the pool may delete the job before the queued call
    // runs. The SafePointer turns null if the component is gone, and the state tells the component
    // which request this answers.
    queue.queuef(
        [target = component, identity = state, loaded = image, placeholderWanted = wantsPlaceholder]
        {
            if (auto* c = target.getComponent())
                c->onHttpRequestImageTaskFinished(identity, loaded, placeholderWanted);
        });
}

} // namespace oc
