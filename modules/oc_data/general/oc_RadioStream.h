#pragma once

#include "oc_core/io/oc_StreamDescription.h"

#include <rapidjson/fwd.h>

#include <cstdint>
#include <string>

struct sqlite3_stmt;

namespace oc
{

class Database;

// One stream address of a station, what is known of the stream, and the parameters with which the
// recorder cuts songs out of it. A plain, copyable value.
class RadioStream : public StreamDescription
{
public:
    enum ESplitpointCorrectionMethod : int32_t
    {
    };

    RadioStream() = default;
    // A stream as a probe found it, with every stored value at its default.
    explicit RadioStream(const StreamDescription& description) : StreamDescription(description) {}

    // Every field back to its default first; "id" and "rid" are 64-bit, missing or null members keep their
    // defaults, and "ac" and "di" are true only for JSON true. The probe values and RadioID stay empty.
    void FromJson(const rapidjson::Value& json);
    // Adds the keys that FromJson reads to the object.
    void ToJson(rapidjson::Value& json, rapidjson::MemoryPoolAllocator<rapidjson::CrtAllocator>& allocator) const;
    // Every field back to its default first, then the columns of the station repository's stream select:
    // RadioStreamID, RadioID, Url, Active, Disabled, Format, Bitrate and the seven recording values.
    void FromDB(Database& database, sqlite3_stmt* statement);

    int64_t RadioStreamID() const { return radioStreamID; }
    void RadioStreamID(int64_t id) { radioStreamID = id; }
    int64_t getRadioID() const { return radioID; }
    void setRadioID(int64_t id) { radioID = id; }
    int64_t getRadioServerID() const { return radioServerID; }
    void setRadioServerID(int64_t id) { radioServerID = id; }
    int32_t OfflineCount() const { return offlineCount; }
    void OfflineCount(int32_t count) { offlineCount = count; }
    bool Active() const { return active; }
    void Active(bool flag) { active = flag; }
    bool Disabled() const { return disabled; }
    void Disabled(bool flag) { disabled = flag; }
    ESplitpointCorrectionMethod SplitpointCorrectionMethod() const { return splitpointCorrectionMethod; }
    void SplitpointCorrectionMethod(ESplitpointCorrectionMethod method) { splitpointCorrectionMethod = method; }
    // The recording parameters, in milliseconds.
    int32_t SearchWindowLength() const { return searchWindowLength; }
    void SearchWindowLength(int32_t ms) { searchWindowLength = ms; }
    int32_t SearchWindowOffset() const { return searchWindowOffset; }
    void SearchWindowOffset(int32_t ms) { searchWindowOffset = ms; }
    int32_t PrePadding() const { return prePadding; }
    void PrePadding(int32_t ms) { prePadding = ms; }
    int32_t PostPadding() const { return postPadding; }
    void PostPadding(int32_t ms) { postPadding = ms; }
    int32_t LoudnessAnalyzeWindowSize() const { return loudnessAnalyzeWindowSize; }
    void LoudnessAnalyzeWindowSize(int32_t ms) { loudnessAnalyzeWindowSize = ms; }
    int32_t LoudnessFrameWindowSize() const { return loudnessFrameWindowSize; }
    void LoudnessFrameWindowSize(int32_t ms) { loudnessFrameWindowSize = ms; }

    // Bytes of a recording parameter's duration at the rate: kilobits of 1024 bits, truncated.
    static int64_t BytesForDuration(int ms, int kbps)
    {
        return static_cast<int64_t>(ms * (kbps * 1024.0) / 1000 * 0.125);
    }

private:
    int64_t radioStreamID = 0;
    int64_t radioID = 0;
    int64_t radioServerID = 0;
    int32_t offlineCount = 0;
    bool active = true;
    bool disabled = false;
    ESplitpointCorrectionMethod splitpointCorrectionMethod {};
    int32_t searchWindowLength = 30000;
    int32_t searchWindowOffset = 0;
    int32_t prePadding = 0;
    int32_t postPadding = 0;
    int32_t loudnessAnalyzeWindowSize = 20;
    int32_t loudnessFrameWindowSize = 1000;
};

} // namespace oc
