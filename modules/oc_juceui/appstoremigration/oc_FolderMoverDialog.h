#pragma once

#include "oc_basics/events/oc_OCGuiCallQueue.h"
#include "oc_basics/files/oc_File.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>
#include <vector>

namespace oc
{

// Moves files and folders pair by pair behind a modal progress window. Everything is copied to a temporary
// next to each target first; the old targets are set aside ("-old") until every copy is in place, so a
// failure leaves targets and sources as they were. Only then are the old targets and the sources deleted.
class FolderMoverDialog : public juce::ThreadWithProgressWindow
{
public:
    // The file operations of a move, replaceable so that tests can make single steps fail.
    class FileOperations
    {
    public:
        virtual ~FileOperations() = default;
        virtual bool copyFile(const File& source, const File& target) { return source.copyFileTo(target); }
        virtual bool deleteFile(const File& file) { return file.deleteFile(); }
        virtual bool deleteRecursively(const File& file) { return file.deleteRecursively(); }
        virtual bool rename(const File& from, const File& to) { return from.moveFileTo(to); }
        virtual bool createDirectory(const File& folder) { return folder.createDirectory(); }
        // Makes target a symbolic link with the same contents as link; what it points to is not touched.
        virtual bool copyLink(const File& link, const File& target);
    };

    FolderMoverDialog(const std::string& title, const std::vector<File>& sources, const std::vector<File>& targets,
                      std::unique_ptr<FileOperations> operations = nullptr);
    ~FolderMoverDialog() override;

    void run() override;
    bool wasSuccessful() const { return success; }

    // The existing folder with "-temp" appended, else the sibling named after the target with "-temp" appended.
    static File getTemporary(const File& target);
    // The sibling an old target waits in until the new one is in place.
    static File getSetAside(const File& target);
    // True when a source and a target or temporary are the same path or one lies inside the other, after
    // links and ".." are resolved.
    static bool overlaps(const std::vector<File>& sources, const std::vector<File>& targets);

    bool deleteRecursively(const std::vector<File>& files, const char* title, const char* countingText,
                           const char* deletingText);
    bool copyRecursively(const std::vector<File>& sources, const std::vector<File>& targets, const char* title,
                         const char* countingText, const char* copyingText);
    bool copyFile(const File& sourceFolder, const File& targetFolder, const File& file);
    // As copyFile, for a symbolic link below sourceFolder: re-created as a link, never followed.
    bool copyLink(const File& sourceFolder, const File& targetFolder, const File& link);
    // Queues the change of the window's title, message and progress onto the message thread.
    void updateProgress(const char* title, const char* message, double progress, int64_t count = -1);

protected:
    // On the message thread.
    virtual void applyProgress(const juce::String& title, const juce::String& message, double progress);

private:
    int64_t countFiles(const std::vector<File>& files, const char* title, const char* countingText);
    bool replaceTargets();
    void restoreTargets();
    void deleteLeftovers();
    // Deletes what was copied of source i; anything else in it stays, and so does the folder holding it.
    void deleteCopiedSource(size_t index);

    std::vector<File> sources;
    std::vector<File> targets;
    std::vector<File> temporaries;
    std::vector<File> setAside; // empty where the target was not set aside
    std::vector<bool> movedIn;
    std::vector<std::vector<File>> copied; // per source, the files and links copied out of its folder
    bool success = false;
    std::unique_ptr<FileOperations> operations;
    OCGuiCallQueue queue;
};

} // namespace oc
