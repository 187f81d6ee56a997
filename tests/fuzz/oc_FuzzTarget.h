#pragma once

// One fuzz target: a function that hands outside bytes to a parser entry point. It must return normally
// for every input; a crash, a sanitizer report or an escaping exception is a fault of the parser.
//
// Built for libFuzzer (OC_FUZZ_LIBFUZZER, one target file per executable) the body becomes
// LLVMFuzzerTestOneInput; built into the corpus replay test it is registered under its name, so the
// test runs the same inputs through the same body.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace oc::fuzz
{
using Entry = void (*)(const uint8_t* data, size_t size);

struct Registration
{
    Registration(const char* name, Entry entry);
};

// Every target compiled into this executable, by name (the name of its corpus folder).
const std::map<std::string, Entry>& registeredTargets();
} // namespace oc::fuzz

#ifdef OC_FUZZ_LIBFUZZER
#define OC_FUZZ_TARGET(name)                                                                                   \
    static void ocFuzzTarget_##name(const uint8_t* data, size_t size);                                          \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)                                    \
    {                                                                                                          \
        ocFuzzTarget_##name(data, size);                                                                       \
        return 0;                                                                                              \
    }                                                                                                          \
    static void ocFuzzTarget_##name(const uint8_t* data, size_t size)
#else
#define OC_FUZZ_TARGET(name)                                                                                   \
    static void ocFuzzTarget_##name(const uint8_t* data, size_t size);                                          \
    static const ::oc::fuzz::Registration ocFuzzRegistration_##name(#name, ocFuzzTarget_##name);               \
    static void ocFuzzTarget_##name(const uint8_t* data, size_t size)
#endif
