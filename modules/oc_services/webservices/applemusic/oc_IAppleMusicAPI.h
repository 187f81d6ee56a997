#pragma once

#include "oc_basics/memory/oc_ReferenceCountedObject.h"

#include <string>

namespace oc
{

class IOCHttpRequestDelegate;

// The Apple Music catalogue: one song search by artist, album and title.
class IAppleMusicAPI : public ReferenceCountedObject
{
public:
    struct Track
    {
        std::string id;
        std::string url;
        std::string artworkUrl;
        // Why the search got no reply to read (empty when it got one), and the HTTP status it got.
        std::string error;
        int status = 0;
    };

    ~IAppleMusicAPI() override = default;

    // True when the delegate cancelled the transfer. Throws std::runtime_error or std::logic_error when
    // the developer token cannot be made.
    virtual bool trackSearch(const std::string& artist, const std::string& album, const std::string& title,
                             IOCHttpRequestDelegate* delegate, Track& track) = 0;

    // A client for the configured team and private key of that key identifier.
    static ReferenceCountedObjectPtr<IAppleMusicAPI> New(const std::string& keyId);
};

} // namespace oc
