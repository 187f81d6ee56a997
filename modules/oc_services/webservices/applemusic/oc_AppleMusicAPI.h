#pragma once

#include "oc_services/webservices/applemusic/oc_IAppleMusicAPI.h"

#include <map>
#include <string>

namespace oc
{

class AppleMusicAPI : public IAppleMusicAPI
{
public:
    AppleMusicAPI(const std::string& keyId, const std::string& privateKey, const std::string& teamId);

    bool trackSearch(const std::string& artist, const std::string& album, const std::string& title,
                     IOCHttpRequestDelegate* delegate, Track& track) override;

    // A JSON Web Token signed with ES256; made anew for every call. The iat claim is nowSeconds.
    std::string createDeveloperToken(int64_t nowSeconds) const;
    std::string createDeveloperToken() const;
    static std::string getStoreFront(const std::string& language);
    static std::string getWebserviceEndpointUrl(const std::string& language);
    // Fills track from a search reply.
    static void readSearchReply(const std::string& reply, Track& track);

private:
    bool apiCall(const std::map<std::string, std::string>& parameters, IOCHttpRequestDelegate* delegate,
                 std::string& response, Track& track);

    std::string keyId;
    std::string privateKey;
    std::string teamId;
};

} // namespace oc
