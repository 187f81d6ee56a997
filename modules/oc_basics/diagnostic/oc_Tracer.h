#pragma once

#include <string>

namespace oc
{

// The process-wide trace log. Off (level NONE) at start; when on, every line goes to the trace file
// (when one is set) and to standard error.
class CTracer
{
public:
    enum TraceLevel
    {
        NONE = 0,
        ERROR = 1,
        WARNING = 2,
        STANDARD = 3,
        INFO = 4,
        DEBUG_LEVEL = 5, // printed "DEBUG"; JUCE defines DEBUG as a macro in debug builds
        DETAIL = 6,
    };

    static CTracer* Instance();
    static void outputDebugString(const char* text);

    // Both may throw std::runtime_error "Error opening <path>" when the trace file cannot be opened;
    // the level is kept and lines then go to standard error only.
    virtual void SetTraceLevel(TraceLevel level) = 0;
    virtual void SetTraceFile(const std::string& path) = 0;
    virtual std::string GetTraceFile() = 0;
    virtual void Write(TraceLevel level, const char* format, ...) __attribute__((format(printf, 3, 4))) = 0;
    virtual ~CTracer() = default;
};

} // namespace oc
