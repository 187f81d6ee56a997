#pragma once

#include "oc_basics/diagnostic/oc_Tracer.h"
#include "support/oc_Fixtures.h"
#include "support/oc_TempHome.h"

#include <filesystem>
#include <string>

namespace oc::test
{

// Switches tracing on into a file of a fresh folder for the object's lifetime, and off again afterwards.
class TraceCapture
{
public:
    explicit TraceCapture(CTracer::TraceLevel level = CTracer::DETAIL)
    {
        CTracer::Instance()->SetTraceFile((dir / "Orvane.log").string());
        CTracer::Instance()->SetTraceLevel(level);
    }
    ~TraceCapture()
    {
        CTracer::Instance()->SetTraceLevel(CTracer::NONE);
        CTracer::Instance()->SetTraceFile("");
    }
    TraceCapture(const TraceCapture&) = delete;
    TraceCapture& operator=(const TraceCapture&) = delete;

    // Everything traced so far.
    std::string text() const
    {
        std::filesystem::path file = dir / "Orvane.log";
        return std::filesystem::exists(file) ? readFileBytes(file) : std::string();
    }

private:
    TempDir dir;
};

} // namespace oc::test
