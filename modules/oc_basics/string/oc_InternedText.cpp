#include "oc_basics/string/oc_InternedText.h"

#include <mutex>
#include <unordered_set>

namespace oc
{

const std::string& internedText(std::string_view text)
{
    static const std::string empty;
    if (text.empty())
        return empty;
    static std::mutex lock;
    // Never destroyed: objects that outlive static destruction may still read their texts.
    static auto* texts = new std::unordered_set<std::string>();
    std::lock_guard<std::mutex> guard(lock);
    return *texts->emplace(text).first;
}

} // namespace oc
