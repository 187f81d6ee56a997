#pragma once

#include "oc_basics/memory/oc_ReferenceCountedObject.h"

#include <cstdint>
#include <string>

namespace oc
{

class File;

// Turns the byte range of one track inside a recorded media file into a standalone audio file: MP3 ranges
// are copied as they are, ADTS AAC ranges are repackaged into MP4 without re-encoding. Runs synchronously
// on the caller's thread; failures are traced at ERROR and reported through getSuccess(), never thrown.
class ITranscoder : public ReferenceCountedObject
{
public:
    // The three encoding parameters are not used by either path.
    static ReferenceCountedObjectPtr<ITranscoder> New(const File& input, int64_t begin, int64_t end,
                                                      const std::string& contentType, const File& output, int,
                                                      float, float);

    ~ITranscoder() override = default;

    // Once. The output appears only when the run succeeds; an existing output is replaced then, and only then.
    virtual void transcode() = 0;
    virtual bool getSuccess() = 0;
    // Nothing interrupts a run: always false.
    virtual bool getInterrupted() = 0;
};

} // namespace oc
