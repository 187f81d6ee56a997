/*
 * Shows the picture for the latest address asked for. A request stops the task before it, keeps
 * the new task's shared state as its identity and hands the job to the pool. The result comes back
 * later through the GUI queue and is accepted only if that identity still matches; until then the
 * old picture stays.
 */
#include "oc_juceui/controls/image/oc_HttpImageComponent.h"

#include "oc_basics/threads/oc_ThreadPool.h"

#include <exception>

namespace oc
{

HttpImageComponent::HttpImageComponent(const juce::String& name, bool roundTopCornersOnly, OCGuiCallQueue& queue,
                                       ThreadPool& pool)
    : RoundImageComponent(name, roundTopCornersOnly), queue(queue), pool(pool)
{
}

HttpImageComponent::~HttpImageComponent()
{
    if (currentTask != nullptr)
        currentTask->signalJobShouldExit();
}

void HttpImageComponent::setImageWithUrl(const std::string& url, const File& cacheFile,
                                         std::function<juce::Drawable*()> placeholderFactory, bool force)
{
    // Only the address is compared, so a new cache file or factory for the same address needs
    // force.
    if (url == currentUrl && !force)
        return;
    currentUrl = url;
    if (currentTask != nullptr)
        currentTask->signalJobShouldExit();
    auto* task = new HttpRequestImageTask(url, cacheFile, juce::Component::SafePointer<HttpImageComponent>(this),
                                          queue);
    // Taken before addJob(): the pool may run and delete the job at once, so task must not be used
    // afterwards.
    currentTask = task->getState();
    currentPlaceholderFactory = std::move(placeholderFactory);
    pool.addJob(task, true);
}

void HttpImageComponent::updateImage(const juce::Image& image, std::shared_ptr<juce::Drawable> placeholder)
{
    setImage(image, std::move(placeholder), 4.0f);
}

void HttpImageComponent::onHttpRequestImageTaskFinished(const std::shared_ptr<HttpRequestImageTask::State>& task,
                                                        const juce::Image& image, bool placeholderWanted)
{
    // The null check matters once a result has arrived: currentTask is null then and would equal a
    // null task.
    if (task == nullptr || task != currentTask)
        return;
    currentTask = nullptr;
    std::shared_ptr<juce::Drawable> placeholder;
    if (placeholderWanted && !image.isValid() && currentPlaceholderFactory)
    {
        try
        {
            placeholder.reset(currentPlaceholderFactory());
        }
        catch (const std::exception&)
        {
            // A factory that fails leaves the component without a placeholder.
        }
    }
    updateImage(image, std::move(placeholder));
}

} // namespace oc
