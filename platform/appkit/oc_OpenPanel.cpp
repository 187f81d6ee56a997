#include "appkit/oc_OpenPanel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <mutex>

namespace oc::platform
{

namespace
{

std::mutex openPanelHandlerLock;
OpenPanel::Handler installedOpenPanelHandler;

std::vector<std::string> runFileChooser(const OpenPanel::Request& request)
{
    juce::FileChooser chooser(juce::String::fromUTF8(request.title.c_str()),
                              juce::File(juce::String::fromUTF8(request.directory.c_str())));
    const bool chosen = request.canChooseDirectories && !request.canChooseFiles ? chooser.browseForDirectory()
                                                                               : chooser.browseForFileToOpen();
    if (!chosen)
        return {};
    return { chooser.getResult().getFullPathName().toStdString() };
}

} // namespace

std::vector<std::string> OpenPanel::runModal(const Request& request)
{
    Handler handler;
    {
        std::lock_guard<std::mutex> guard(openPanelHandlerLock);
        handler = installedOpenPanelHandler;
    }
    return handler ? handler(request) : runFileChooser(request);
}

void OpenPanel::setHandler(Handler handler)
{
    std::lock_guard<std::mutex> guard(openPanelHandlerLock);
    installedOpenPanelHandler = std::move(handler);
}

} // namespace oc::platform
