#include "oc_FuzzTarget.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <vector>

#include <gtest/gtest.h>

// The fuzz targets' corpora, regression inputs included, through the same target bodies in this build:
// an input that crashes or trips a check ends the test executable.

namespace
{
namespace fs = std::filesystem;

fs::path fuzzCorpusRoot()
{
    const char* source = std::getenv("OC_SOURCE_DIR");
    return fs::path(source != nullptr ? source : ".") / "tests" / "fuzz" / "corpus";
}

std::vector<fs::path> fuzzCorpusFiles(const fs::path& folder)
{
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file())
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

std::string fuzzCorpusBytes(const fs::path& file)
{
    std::ifstream stream(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

// libFuzzer's simplest mutations with a fixed seed, so that a build without clang still runs every target
// over inputs near its corpus, the same ones on every run: flipped bits, bytes set to edge values, ranges
// cut out, repeated or cut off, and splices of two inputs.
class FuzzCorpusMutator
{
public:
    explicit FuzzCorpusMutator(uint64_t seed) : state(seed) {}

    std::string mutate(std::string bytes, const std::string& other)
    {
        const int steps = 1 + static_cast<int>(next() % 4);
        for (int i = 0; i < steps; ++i)
            mutateOnce(bytes, other);
        return bytes;
    }

private:
    uint64_t next()
    {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return state >> 33;
    }
    size_t below(size_t bound) { return bound == 0 ? 0 : static_cast<size_t>(next() % bound); }

    void mutateOnce(std::string& bytes, const std::string& other)
    {
        static const char edgeValues[] = { '\0', '\x01', '\x7F', '\x80', '\xFF', '\'', ';', '<', '>', '\n', '=', '-' };
        switch (next() % 6)
        {
        case 0:
            if (!bytes.empty())
                bytes[below(bytes.size())] ^= static_cast<char>(1u << below(8));
            break;
        case 1:
            if (!bytes.empty())
                bytes[below(bytes.size())] = edgeValues[below(sizeof(edgeValues))];
            break;
        case 2:
        {
            const size_t at = below(bytes.size() + 1);
            bytes.erase(at, below(64));
            break;
        }
        case 3:
        {
            const size_t at = below(bytes.size() + 1);
            const std::string copied = bytes.substr(at, below(64));
            bytes.insert(below(bytes.size() + 1), copied);
            break;
        }
        case 4:
            bytes.resize(below(bytes.size() + 1));
            break;
        default:
        {
            const size_t from = below(other.size() + 1);
            bytes = bytes.substr(0, below(bytes.size() + 1)) + other.substr(from, below(256));
            break;
        }
        }
    }

    uint64_t state;
};

// With OC_FUZZ_KEEP_CURRENT naming a file, each variant is written there before it runs: after a crash the
// file holds the input that caused it, ready for the fuzz target or the corpus.
void keepCurrentFuzzInput(const std::string& bytes)
{
    static const char* const path = std::getenv("OC_FUZZ_KEEP_CURRENT");
    if (path == nullptr)
        return;
    std::ofstream stream(path, std::ios::binary | std::ios::trunc);
    stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Enough variants of each input to reach past its first checks, few enough for a sanitizer build.
constexpr int fuzzCorpusMutationsPerInput = 300;
} // namespace

TEST(FuzzCorpus, EveryTargetHasACorpusAndEveryCorpusATarget)
{
    std::set<std::string> folders;
    for (const auto& entry : fs::directory_iterator(fuzzCorpusRoot()))
        if (entry.is_directory())
            folders.insert(entry.path().filename().string());
    std::set<std::string> targets;
    for (const auto& [name, entry] : oc::fuzz::registeredTargets())
    {
        targets.insert(name);
        EXPECT_TRUE(folders.count(name) == 1) << "no corpus folder for " << name;
        if (folders.count(name) == 1)
        {
            EXPECT_FALSE(fuzzCorpusFiles(fuzzCorpusRoot() / name).empty()) << "empty corpus for " << name;
        }
    }
    for (const std::string& folder : folders)
        EXPECT_TRUE(targets.count(folder) == 1) << "corpus folder without a target: " << folder;
}

TEST(FuzzCorpus, EveryInputPassesItsTarget)
{
    for (const auto& [name, entry] : oc::fuzz::registeredTargets())
    {
        const fs::path folder = fuzzCorpusRoot() / name;
        if (!fs::is_directory(folder))
            continue;
        for (const fs::path& file : fuzzCorpusFiles(folder))
        {
            SCOPED_TRACE(name + "/" + file.filename().string());
            const std::string bytes = fuzzCorpusBytes(file);
            entry(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        }
    }
}

TEST(FuzzCorpus, InputsNearTheCorpusPassTheirTargets)
{
    for (const auto& [name, entry] : oc::fuzz::registeredTargets())
    {
        const fs::path folder = fuzzCorpusRoot() / name;
        if (!fs::is_directory(folder))
            continue;
        std::vector<std::string> inputs;
        for (const fs::path& file : fuzzCorpusFiles(folder))
            inputs.push_back(fuzzCorpusBytes(file));
        uint64_t seed = 14695981039346656037ull;
        for (char c : name)
            seed = (seed ^ static_cast<unsigned char>(c)) * 1099511628211ull;
        FuzzCorpusMutator mutator(seed);
        for (size_t i = 0; i < inputs.size(); ++i)
            for (int round = 0; round < fuzzCorpusMutationsPerInput; ++round)
            {
                const std::string mutated = mutator.mutate(inputs[i], inputs[(i + 1 + round) % inputs.size()]);
                keepCurrentFuzzInput(mutated);
                entry(reinterpret_cast<const uint8_t*>(mutated.data()), mutated.size());
            }
    }
}
