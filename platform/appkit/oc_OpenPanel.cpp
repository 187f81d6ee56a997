#include "appkit/oc_OpenPanel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <mutex>

namespace oc::platform
{

namespace
{

std::mutex openPanelHandlerLock;
OpenPanel::Handler installedOpenPanelHandler;

// A folder that is not there yet opens its nearest existing parent, with the name field empty, so that the
// folder shown can be chosen at once.
juce::File existingFolderOf(const std::string& path)
{
    juce::File folder(juce::String::fromUTF8(path.c_str()));
    if (path.empty() || !juce::File::isAbsolutePath(folder.getFullPathName()))
        return juce::File::getSpecialLocation(juce::File::userHomeDirectory);
    while (!folder.isDirectory() && folder.getParentDirectory() != folder)
        folder = folder.getParentDirectory();
    return folder;
}

// Folders are chosen in the chooser's save form: it offers "New Folder", and "Choose" takes the folder shown
// (or the one selected or named); a named folder that is not there yet is made.
std::vector<std::string> runFolderChooser(const OpenPanel::Request& request)
{
    juce::FileChooser chooser(juce::String::fromUTF8(request.title.c_str()), existingFolderOf(request.directory));
    if (!chooser.showDialog(juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectDirectories,
                            nullptr))
        return {};
    const juce::File folder = chooser.getResult();
    if (!folder.isDirectory() && !folder.createDirectory().wasOk())
        return {};
    return { folder.getFullPathName().toStdString() };
}

std::vector<std::string> runFileChooser(const OpenPanel::Request& request)
{
    if (request.canChooseDirectories && !request.canChooseFiles)
        return runFolderChooser(request);
    juce::FileChooser chooser(juce::String::fromUTF8(request.title.c_str()), existingFolderOf(request.directory));
    if (!chooser.browseForFileToOpen())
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
