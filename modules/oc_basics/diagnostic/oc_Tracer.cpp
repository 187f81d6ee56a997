/*
 * Keeps the process-wide trace: Write formats a line into a shared buffer and sends it to the
 * trace file, if open, and to standard error. Changing the level or the path closes the file and
 * opens it again while tracing is on. One mutex guards the level, path, buffer and stream.
 */
#include "oc_basics/diagnostic/oc_Tracer.h"

#include "oc_basics/diagnostic/oc_TraceFile.h"
#include "oc_basics/diagnostic/oc_TraceLine.h"
#include "oc_basics/files/oc_File.h"
#include "oc_basics/threads/oc_RecursiveMutex.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace oc
{

namespace
{
// Traces name stations and files: the trace is the user's alone, also when an earlier version made it.
void createForOwnerAlone(const std::string& path)
{
    // The mode passed to open counts only when the file is created, so fchmod is what narrows an
    // existing one. Failure is left for openFile to notice.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return;
    ::fchmod(fd, S_IRUSR | S_IWUSR);
    ::close(fd);
}

class CTracerImpl final : public CTracer
{
public:
    CTracerImpl() : line(TraceLine::bufferSize) {}
    ~CTracerImpl() override { closeFile(); }

    void SetTraceLevel(TraceLevel newLevel) override
    {
        std::lock_guard<RecursiveMutex> guard(mutex);
        closeFile();
        level = newLevel < NONE ? NONE : newLevel;
        if (level > NONE)
            openFile();
    }

    void SetTraceFile(const std::string& path) override
    {
        std::lock_guard<RecursiveMutex> guard(mutex);
        // Stored before opening, so GetTraceFile also returns a path that could not be opened.
        tracePath = path;
        closeFile();
        if (level > NONE)
            openFile();
    }

    std::string GetTraceFile() override
    {
        std::lock_guard<RecursiveMutex> guard(mutex);
        return tracePath;
    }

    void Write(TraceLevel lineLevel, const char* format, ...) override
    {
        std::lock_guard<RecursiveMutex> guard(mutex);
        // Higher numbers are more detailed: at WARNING (2), a line of level 2 passes and one of
        // level 3 is dropped.
        if (level == NONE || lineLevel > level)
            return;
        try
        {
            va_list args;
            va_start(args, format);
            const size_t length = TraceLine::format(line.data(), lineLevel, format, args);
            va_end(args);
            if (file.is_open())
            {
                file.write(line.data(), static_cast<std::streamsize>(length));
                file.flush();
            }
            fwrite(line.data(), 1, length, stderr);
            fflush(stderr);
        }
        catch (...)
        {
            // A failing trace must never disturb the caller.
        }
    }

private:
    void openFile()
    {
        if (tracePath.empty())
            return;
        const File traceFile(tracePath);
        // This must come before the file is opened for appending, or new lines would join those of
        // the earlier day. The day is checked only on opening.
        TraceFile::moveAsideWhenFromEarlierDay(traceFile, Time::getCurrentTime());
        traceFile.getParentDirectory().createDirectory();
        // Creating the file first keeps the stream from creating it with wider default
        // permissions.
        createForOwnerAlone(tracePath);
        file.open(tracePath, std::ios::out | std::ios::app | std::ios::binary);
        if (!file.is_open())
        {
            // Clears the failure state so that a later open starts fresh.
            file.clear();
            throw std::runtime_error("Error opening " + tracePath);
        }
    }

    void closeFile()
    {
        if (file.is_open())
            file.close();
        file.clear();
    }

    RecursiveMutex mutex;
    TraceLevel level = NONE;
    std::vector<char> line;
    std::ofstream file;
    std::string tracePath;
};
} // namespace

CTracer* CTracer::Instance()
{
    // Built on the first call; the language makes that initialization thread-safe.
    static CTracerImpl tracer;
    return &tracer;
}

void CTracer::outputDebugString(const char* text)
{
    fputs(text != nullptr ? text : "", stderr);
    fflush(stderr);
}

} // namespace oc
