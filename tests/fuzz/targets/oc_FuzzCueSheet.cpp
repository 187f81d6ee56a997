#include "oc_FuzzCheck.h"
#include "oc_FuzzInput.h"
#include "oc_FuzzTarget.h"

#include "oc_data/general/oc_CueSheet.h"

namespace
{
int64_t cueSheetFuzzNumber(oc::fuzz::FuzzInput& input)
{
    const uint64_t high = input.takeUint32();
    return static_cast<int64_t>((high << 32) | input.takeUint32());
}
} // namespace

// A media's in and out samples and sample rate as a stored track holds them (eight bytes each), then its
// file name.
OC_FUZZ_TARGET(cue_sheet)
{
    oc::fuzz::FuzzInput input(data, size);
    const int64_t inSample = cueSheetFuzzNumber(input);
    const int64_t outSample = cueSheetFuzzNumber(input);
    const int64_t sampleRate = cueSheetFuzzNumber(input);
    const std::string fileName = input.rest();
    const std::string time = oc::CueSheet::formatTime(inSample, sampleRate);
    // "mm:ss:ff", the frames 00 to 74.
    const size_t colon = time.rfind(':');
    OC_FUZZ_CHECK(colon != std::string::npos && colon + 3 == time.size());
    OC_FUZZ_CHECK(std::stoi(time.substr(colon + 1)) < 75);
    oc::CueSheet::text(fileName, inSample, outSample, sampleRate);
}
