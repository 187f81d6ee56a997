#pragma once

#include "oc_services/webservices/oc_WebAPIResult.h"

#include <rapidjson/fwd.h>

#include <map>
#include <string>
#include <vector>

namespace oc
{

class IOCHttpRequestDelegate;
class Radio;
class RadioStream;
class UserActivity;
class UserActivityRepository;

// The client of the maker's web service. Every call runs synchronously on the calling thread; the calls
// only read the three texts that Init stores, so worker threads may call them at the same time.
// The operations that return bool return true when the delegate cancelled the transfer.
class WebAPI
{
public:
    using Parameters = std::map<std::string, std::string>;

    // Once at start-up, before any call: the identity fields "aid", "avr" and "lang" of every request.
    static void Init(const std::string& appName, const std::string& appVersion, const std::string& language);

    // One POST to the service's base address followed by path, which must begin with "/". Paths that
    // begin with "/api" (any case) go as a plain form; every other path goes enciphered in the single
    // field "p". The reply is parsed into document and its "s" and "m" go into result.
    static bool RESTCall(const std::string& path, const Parameters& parameters, IOCHttpRequestDelegate* delegate,
                         WebAPIResult& result, rapidjson::Document& document);

    // Appends the streams of the station's reply to streams (which is not cleared).
    static bool GetRadioStreams(IOCHttpRequestDelegate* delegate, const Radio& station, WebAPIResult& result,
                                std::vector<RadioStream>& streams);
    // The server's field errors go into errors, one line each.
    static WebAPIResult SuggestStation(const Parameters& parameters, std::string& errors);
    static WebAPIResult GiveFeedback(const Parameters& parameters, std::string& errors);
    // Uploads every queued activity when result enters successful; deletes them after a successful reply.
    static bool LogUserActivity(IOCHttpRequestDelegate* delegate, WebAPIResult& result,
                                UserActivityRepository& repository);
    static bool LogUserActivityOrvane(IOCHttpRequestDelegate* delegate, WebAPIResult& result,
                                      const std::vector<UserActivity>& activities, UserActivityRepository& repository);
    static WebAPIResult InsertOrUpdateRadio(const Radio& station, rapidjson::Document& document);

private:
    static std::string& appName();
    static std::string& appVersion();
    static std::string& language();
};

} // namespace oc
