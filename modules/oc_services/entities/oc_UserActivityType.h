#pragma once

#include <cstdint>

namespace oc
{

// The kinds of user activity the web service counts. The numbers are the service's own.
struct UserActivityType
{
    enum eUserActivityType : int32_t
    {
        FavoriteAdded = 3,
        FavoriteRemoved = 5,
        TrackRecorded = 22, // a recording of at least 60 seconds finished
        PersonalRadioMemberAdded = 37,
        PersonalRadioMemberRemoved = 38,
        StationUnavailable = 500, // none of the station's streams worked
    };
};

} // namespace oc
