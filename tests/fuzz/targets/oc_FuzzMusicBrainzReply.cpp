#include "oc_FuzzInput.h"
#include "oc_FuzzTarget.h"

#include "oc_services/webservices/musicbrainz/oc_MusicBrainzProvider.h"

#include <algorithm>

// The searched artist and track title lines, then one reply body read by each of the three reply
// readers, as the search reads its artist, recording and release pages.
OC_FUZZ_TARGET(musicbrainz_reply)
{
    oc::fuzz::FuzzInput input(data, size);
    const std::string artist = input.takeLine();
    const std::string title = input.takeLine();
    const std::string body = input.rest();

    std::vector<oc::MusicBrainzMetadata> artists;
    oc::MusicBrainzProvider::ParseArtistListImpl(artist, body, artists);
    std::sort(artists.begin(), artists.end(), oc::MusicBrainzProvider::SortByArtistScoreDescending);

    oc::MusicBrainzMetadata base;
    base.artistName = artist;
    base.title = title;
    std::vector<oc::MusicBrainzMetadata> recordings;
    oc::MusicBrainzProvider::ParseRecordingListImpl(body, base, recordings);
    for (const oc::MusicBrainzMetadata& recording : recordings)
        oc::MusicBrainzProvider::TitlesMatch(recording.title, title);

    oc::MusicBrainzMetadata release = base;
    oc::MusicBrainzProvider::ParseReleaseList(body, release);
    oc::MusicBrainzProvider::DateFromString(title);
}
