#pragma once

#include "oc_basics/files/oc_File.h"
#include "oc_juceui/controls/image/oc_HttpRequestImageTask.h"
#include "oc_juceui/controls/image/oc_RoundImageComponent.h"

#include <functional>
#include <memory>
#include <string>

namespace oc
{

class OCGuiCallQueue;
class ThreadPool;

// A logo or cover: the cached picture, else downloaded on the pool into the cache file, else a placeholder.
// Only the latest request's result is shown.
class HttpImageComponent : public RoundImageComponent
{
public:
    HttpImageComponent(const juce::String& name, bool roundTopCornersOnly, OCGuiCallQueue& queue, ThreadPool& pool);
    ~HttpImageComponent() override;

    // The same address again does nothing unless forced; a new request abandons the one before.
    void setImageWithUrl(const std::string& url, const File& cacheFile,
                         std::function<juce::Drawable*()> placeholderFactory, bool force);
    void updateImage(const juce::Image& image, std::shared_ptr<juce::Drawable> placeholder);
    // Results of any task but the current one are dropped. The placeholder is made here, on the message
    // thread, when the task found no picture.
    void onHttpRequestImageTaskFinished(const std::shared_ptr<HttpRequestImageTask::State>& task,
                                        const juce::Image& image, bool placeholderWanted);

    const std::string& getUrl() const { return currentUrl; }
    // The task whose result the component waits for, or null.
    const std::shared_ptr<HttpRequestImageTask::State>& getCurrentTask() const { return currentTask; }

private:
    OCGuiCallQueue& queue;
    ThreadPool& pool;
    std::string currentUrl = "#";
    std::shared_ptr<HttpRequestImageTask::State> currentTask;
    std::function<juce::Drawable*()> currentPlaceholderFactory;
};

} // namespace oc
