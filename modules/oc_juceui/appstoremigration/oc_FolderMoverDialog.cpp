/*
 * Replaces each target with a copy of its paired source and then deletes what was copied. run
 * drives the steps on the window's thread: it refuses overlapping paths, clears the temporaries,
 * copies into them, swaps them in through replaceTargets and cleans up last. The lists sources,
 * targets, temporaries, setAside, movedIn and copied belong together by index, and the earlier
 * steps fill what the later ones or restoreTargets read. Changes to the disk go through
 * operations, while progress goes through queue to applyProgress on the message thread.
 */
#include "oc_juceui/appstoremigration/oc_FolderMoverDialog.h"

#include "oc_basics/diagnostic/oc_Tracer.h"
#include "oc_basics/localisation/oc_Resources.h"

#include <filesystem>

namespace oc
{

namespace
{

// Resolves links and ".." as far as the path exists, so two spellings of one folder compare equal.
// Where that fails, the path is only tidied as text, which leaves links unresolved.
std::filesystem::path moverComparablePath(const File& file)
{
    std::error_code error;
    std::filesystem::path path = std::filesystem::weakly_canonical(file.getFullPathName(), error);
    if (error)
        path = std::filesystem::path(file.getFullPathName()).lexically_normal();
    return path;
}

// Compares whole path components, not characters: "/a/b/c" is inside "/a/b", but "/a/bc" is not,
// as "bc" differs from "b". Equal paths count as inside.
bool moverIsSameOrInside(const std::filesystem::path& inner, const std::filesystem::path& outer)
{
    auto i = inner.begin();
    for (auto o = outer.begin(); o != outer.end(); ++o, ++i)
    {
        if (o->empty() && std::next(o) == outer.end())
            break; // trailing separator
        if (i == inner.end() || *i != *o)
            return false;
    }
    return true;
}

// A negative count leaves the text as translated, so messages without a number use the default of
// -1.
juce::String moverText(const char* key, int64_t count)
{
    juce::String text = Resources::JuceTranslate(key);
    if (count >= 0)
        text = text.replace("{count}", juce::String(count));
    return text;
}

void moverTrace(const std::string& what, const File& file)
{
    CTracer::Instance()->Write(CTracer::WARNING, "Folder mover: %s %s", what.c_str(), file.getFullPathName().c_str());
}

// symlink_status does not follow a link, so a link to a folder gives false here, and so does a
// missing path. Copying and the deletion of sources rely on this to stay out of linked folders.
bool moverIsRealFolder(const File& file)
{
    std::error_code error;
    return std::filesystem::is_directory(std::filesystem::symlink_status(file.getFullPathName(), error));
}

// What a move copies out of a folder: its files and its symbolic links, which are never walked into, so a link
// to somewhere outside brings nothing of that place along. Other kinds (pipes, sockets, devices) are not copied.
std::vector<File> moverEntriesOf(const File& folder)
{
    std::vector<File> entries;
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator it(folder.getFullPathName(), error), end; !error && it != end;
         it.increment(error))
    {
        // The status is that of the entry itself, so a link is listed even when its destination is
        // gone. Folders are not listed; copyFile and copyLink create the ones their target needs.
        const auto status = it->symlink_status(error);
        if (std::filesystem::is_symlink(status) || std::filesystem::is_regular_file(status))
            entries.emplace_back(it->path().string());
    }
    if (error)
        moverTrace("could not list everything in", folder);
    return entries;
}

bool moverIsLink(const File& file)
{
    std::error_code error;
    return std::filesystem::is_symlink(std::filesystem::symlink_status(file.getFullPathName(), error));
}

// True when nothing but folders is left below the folder.
bool moverHoldsOnlyFolders(const File& folder)
{
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator it(folder.getFullPathName(), error), end; !error && it != end;
         it.increment(error))
        if (!std::filesystem::is_directory(it->symlink_status(error)))
            return false;
    // An incomplete walk counts as a no, so a folder that could not be read to the end is kept.
    return !error;
}

// Above 1 the progress bar shows an endless animation.
constexpr double moverCountingProgress = 100.0;

} // namespace

// The link is read before the target is deleted, so an unreadable link leaves the target alone.
// The target must go because create_symlink fails on a name that exists. The contents are taken
// over as they stand: a relative link such as "../x" then counts from its new folder.
bool FolderMoverDialog::FileOperations::copyLink(const File& link, const File& target)
{
    std::error_code error;
    const std::filesystem::path contents = std::filesystem::read_symlink(link.getFullPathName(), error);
    if (error || !target.deleteFile())
        return false;
    std::filesystem::create_symlink(contents, target.getFullPathName(), error);
    return !error;
}

// The window gets a progress bar but no cancel button, so the user cannot break off a move
// halfway. A null fileOperations selects the real file operations.
FolderMoverDialog::FolderMoverDialog(const std::string& title, const std::vector<File>& sourceList,
                                     const std::vector<File>& targetList, std::unique_ptr<FileOperations> fileOperations)
    : juce::ThreadWithProgressWindow(juce::String::fromUTF8(title.c_str()), true, false, 10000, juce::String(), nullptr),
      sources(sourceList), targets(targetList),
      operations(fileOperations != nullptr ? std::move(fileOperations) : std::make_unique<FileOperations>())
{
}

FolderMoverDialog::~FolderMoverDialog()
{
    // Queued progress calls capture this, so the queue is flushed and closed while the whole
    // object still exists.
    queue.flush();
    queue.close();
}

// For an existing folder "/m/Media" this gives "/m/Media-temp", beside the target, so moving it in
// later is a rename within one parent folder.
File FolderMoverDialog::getTemporary(const File& target)
{
    if (target.isDirectory())
        return File(target.getFullPathName() + "-temp");
    return target.getSiblingFile(target.getFileName() + "-temp");
}

File FolderMoverDialog::getSetAside(const File& target)
{
    File aside = target.getSiblingFile(target.getFileName() + "-old");
    // Takes the first free name: "Media-old", then "Media-old-2", "Media-old-3" and so on, so
    // leftovers of an earlier move keep their place.
    for (int n = 2; aside.exists(); ++n)
        aside = target.getSiblingFile(target.getFileName() + "-old-" + std::to_string(n));
    return aside;
}

bool FolderMoverDialog::overlaps(const std::vector<File>& sourceList, const std::vector<File>& targetList)
{
    for (const File& source : sourceList)
        for (const File& target : targetList)
        {
            // Every source is checked against every target, not just its own, and in both
            // directions: with sources A and B, a target for A that lies inside B is refused too.
            const auto a = moverComparablePath(source), b = moverComparablePath(target);
            if (moverIsSameOrInside(a, b) || moverIsSameOrInside(b, a))
                return true;
        }
    return false;
}

void FolderMoverDialog::updateProgress(const char* title, const char* message, double progress, int64_t count)
{
    // Translation happens on the calling thread and the lambda holds finished strings by value, so
    // it does not need title or message when it runs.
    const juce::String shownTitle = Resources::JuceTranslate(title);
    const juce::String shownMessage = moverText(message, count);
    queue.queuef([this, shownTitle, shownMessage, progress] { applyProgress(shownTitle, shownMessage, progress); });
}

void FolderMoverDialog::applyProgress(const juce::String& title, const juce::String& message, double progress)
{
    if (auto* window = getAlertWindow())
        window->setName(title);
    setStatusMessage(message);
    setProgress(progress);
}

void FolderMoverDialog::run()
{
    // Set to true only on the last line, so every early return reports failure through
    // wasSuccessful.
    success = false;
    temporaries.clear();
    for (const File& target : targets)
        temporaries.push_back(getTemporary(target));
    // The temporaries count as destinations too, since they are cleared and written before any
    // target is touched.
    std::vector<File> destinations = targets;
    destinations.insert(destinations.end(), temporaries.begin(), temporaries.end());
    // A move onto itself, into itself or over its own parent would delete what it copies.
    if (sources.size() != targets.size() || overlaps(sources, destinations))
    {
        CTracer::Instance()->Write(CTracer::WARNING, "Folder mover: sources and targets overlap, nothing moved");
        return;
    }

    // Leftovers of an earlier run would otherwise be mixed into the new copy and moved in with it.
    if (!deleteRecursively(temporaries, "Preparing", "Preparing to delete {count} objects in temporary target folder",
                           "Deleting {count} objects in temporary target folder"))
        return;
    // A failed copy costs only the temporaries: neither targets nor sources have been changed yet.
    if (!copyRecursively(sources, temporaries, "Copying", "Preparing to copy {count} objects to temporary target folder",
                         "Copying {count} objects to temporary target folder"))
    {
        deleteLeftovers();
        return;
    }
    updateProgress("Completing", "Moving objects to target folder", 1.0);
    if (!replaceTargets())
        return;

    // Pairs whose target did not exist, or had no copy to replace it, have an empty entry and are
    // left out.
    std::vector<File> oldTargets;
    for (size_t i = 0; i < setAside.size(); ++i)
        if (setAside[i].getFullPathName().size() > 0)
            oldTargets.push_back(setAside[i]);
    // The new targets are in place: what cannot be cleaned up now stays behind and is traced.
    if (!deleteRecursively(oldTargets, "Completing", "Preparing to delete {count} objects in target folder",
                           "Deleting {count} objects in target folder"))
        for (const File& old : oldTargets)
            if (old.exists())
                moverTrace("could not delete the old target", old);
    // Sources go last. A failure to delete one is traced but does not undo the move, since the
    // copies are already at their targets.
    for (size_t i = 0; i < sources.size(); ++i)
        deleteCopiedSource(i);
    success = true;
}

// Each old target waits aside until its copy is in place; a pair without a copy keeps its target.
bool FolderMoverDialog::replaceTargets()
{
    // Both lists get their full length before the first rename, because restoreTargets reads them
    // for every pair, including those not reached.
    setAside.assign(targets.size(), File());
    movedIn.assign(targets.size(), false);
    for (size_t i = 0; i < targets.size(); ++i)
    {
        if (!temporaries[i].exists())
            continue;
        if (targets[i].exists())
        {
            const File aside = getSetAside(targets[i]);
            if (!operations->rename(targets[i], aside))
            {
                moverTrace("could not set aside", targets[i]);
                restoreTargets();
                return false;
            }
            // Recorded only after the rename worked, so restoreTargets does not try to bring back
            // a target that never left.
            setAside[i] = aside;
        }
        // If this fails, the pair may have setAside filled but movedIn still false, and
        // restoreTargets then only renames the old target back.
        if (!operations->createDirectory(targets[i].getParentDirectory())
            || !operations->rename(temporaries[i], targets[i]))
        {
            moverTrace("could not move in", targets[i]);
            restoreTargets();
            return false;
        }
        movedIn[i] = true;
    }
    return true;
}

// Undoes the pairs from last to first. Within a pair the new copy must return to its temporary
// name before the old target can come back, as both need the same path. A failed step is traced
// and the rest goes on. The copies are deleted at the end; the sources still hold the data.
void FolderMoverDialog::restoreTargets()
{
    for (size_t i = targets.size(); i-- > 0;)
    {
        if (movedIn[i] && !operations->rename(targets[i], temporaries[i]))
            moverTrace("could not take back", targets[i]);
        if (setAside[i].getFullPathName().size() > 0 && !operations->rename(setAside[i], targets[i]))
            moverTrace("could not restore", targets[i]);
    }
    deleteLeftovers();
}

void FolderMoverDialog::deleteLeftovers()
{
    for (const File& temporary : temporaries)
        if (temporary.exists() && !operations->deleteRecursively(temporary))
            moverTrace("could not delete the temporary", temporary);
}

// Works from the list of copied entries, not from the folder's present contents. With a.wav and
// b.wav copied and c.wav added since, the first two are deleted, moverHoldsOnlyFolders finds
// c.wav, and the folder stays.
void FolderMoverDialog::deleteCopiedSource(size_t index)
{
    const File& source = sources[index];
    if (index >= copied.size())
        return;
    if (!moverIsRealFolder(source))
    {
        // A missing source, or a link to a folder, was not copied.
        if (!copied[index].empty() && !operations->deleteRecursively(source))
            moverTrace("could not delete the source", source);
        return;
    }
    for (const File& file : copied[index])
        if (!operations->deleteFile(file))
            moverTrace("could not delete", file);
    // Whatever came in during the move, or could not be copied, is not the mover's to delete.
    if (!moverHoldsOnlyFolders(source))
    {
        moverTrace("kept what was not copied in the source", source);
        return;
    }
    if (!operations->deleteRecursively(source))
        moverTrace("could not delete the source", source);
}

// Files are counted, folders are not; deleteRecursively divides by this number to get its progress
// steps.
int64_t FolderMoverDialog::countFiles(const std::vector<File>& files, const char* title, const char* countingText)
{
    int64_t count = 0;
    for (const File& entry : files)
    {
        if (entry.isDirectory())
        {
            std::vector<File> below;
            entry.findChildFiles(below, File::findFiles, true, "*");
            for (size_t i = 0; i < below.size(); ++i)
                updateProgress(title, countingText, moverCountingProgress, ++count);
        }
        else if (entry.existsAsFile())
            updateProgress(title, countingText, moverCountingProgress, ++count);
    }
    return count;
}

// Files are deleted one at a time so that the bar can move; the emptied folders then go in one
// call. The first failure stops the rest and gives false, and what was deleted before it stays
// deleted.
bool FolderMoverDialog::deleteRecursively(const std::vector<File>& files, const char* title, const char* countingText,
                                          const char* deletingText)
{
    int64_t count = countFiles(files, title, countingText);
    if (count > 0)
    {
        const double step = 1.0 / static_cast<double>(count);
        int64_t done = 0;
        const auto deleted = [&](const File& file)
        {
            if (!operations->deleteFile(file))
            {
                moverTrace("could not delete", file);
                return false;
            }
            // With 4 files the first deletion shows progress 0.25 and 3 objects left, the last one
            // 1.0 and 0.
            updateProgress(title, deletingText, static_cast<double>(++done) * step, --count);
            return true;
        };
        for (const File& entry : files)
        {
            if (entry.isDirectory())
            {
                std::vector<File> below;
                entry.findChildFiles(below, File::findFiles, true, "*");
                for (const File& file : below)
                    if (!deleted(file))
                        return false;
            }
            else if (entry.existsAsFile() && !deleted(entry))
                return false;
            if (entry.exists() && !operations->deleteRecursively(entry))
            {
                moverTrace("could not delete", entry);
                return false;
            }
        }
    }
    updateProgress(title, deletingText, moverCountingProgress, 0);
    return true;
}

// Lists all sources before copying anything, so the total is known for the bar, and files added
// meanwhile are neither copied nor marked as copied.
bool FolderMoverDialog::copyRecursively(const std::vector<File>& sourceList, const std::vector<File>& targetList,
                                        const char* title, const char* countingText, const char* copyingText)
{
    updateProgress(title, countingText, moverCountingProgress, 0);
    copied.assign(sourceList.size(), {});
    std::vector<std::vector<File>> entries(sourceList.size());
    int64_t count = 0;
    for (size_t i = 0; i < sourceList.size(); ++i)
    {
        if (moverIsRealFolder(sourceList[i]))
            entries[i] = moverEntriesOf(sourceList[i]);
        else if (sourceList[i].existsAsFile())
            entries[i] = { sourceList[i] };
        for (size_t n = 0; n < entries[i].size(); ++n)
            updateProgress(title, countingText, moverCountingProgress, ++count);
    }
    if (count > 0)
    {
        const double step = 1.0 / static_cast<double>(count);
        int64_t done = 0;
        for (size_t i = 0; i < sourceList.size() && i < targetList.size(); ++i)
        {
            const File& source = sourceList[i];
            if (moverIsRealFolder(source))
            {
                for (const File& file : entries[i])
                {
                    if (!(moverIsLink(file) ? copyLink(source, targetList[i], file)
                                            : copyFile(source, targetList[i], file)))
                        return false;
                    // Noted only after the copy succeeded, as an entry in this list is what lets
                    // deleteCopiedSource delete the file.
                    copied[i].push_back(file);
                    updateProgress(title, copyingText, static_cast<double>(++done) * step, --count);
                }
            }
            else if (source.existsAsFile())
            {
                // For a single file the target is the file itself, so only its parent folder is
                // created.
                if (!operations->createDirectory(targetList[i].getParentDirectory())
                    || !operations->copyFile(source, targetList[i]))
                {
                    moverTrace("could not copy", source);
                    return false;
                }
                copied[i].push_back(source);
                updateProgress(title, copyingText, static_cast<double>(++done) * step, --count);
            }
        }
    }
    updateProgress(title, copyingText, moverCountingProgress, 0);
    return true;
}

bool FolderMoverDialog::copyLink(const File& sourceFolder, const File& targetFolder, const File& link)
{
    const File target = targetFolder.getChildFile(link.getRelativePathFrom(sourceFolder));
    if (!operations->createDirectory(target.getParentDirectory()) || !operations->copyLink(link, target))
    {
        moverTrace("could not copy the link", link);
        return false;
    }
    return true;
}

bool FolderMoverDialog::copyFile(const File& sourceFolder, const File& targetFolder, const File& file)
{
    // The path below the source is kept: "/s/day1/a.wav" out of "/s" into "/t-temp" becomes
    // "/t-temp/day1/a.wav", with day1 created on the way.
    const File target = targetFolder.getChildFile(file.getRelativePathFrom(sourceFolder));
    if (!operations->createDirectory(target.getParentDirectory()) || !operations->copyFile(file, target))
    {
        moverTrace("could not copy", file);
        return false;
    }
    return true;
}

} // namespace oc
