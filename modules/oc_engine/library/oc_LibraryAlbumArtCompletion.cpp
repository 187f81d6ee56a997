// What a finished album-art search writes into the album, the artist and the track.

#include "oc_basics/diagnostic/oc_Tracer.h"
#include "oc_data/general/oc_Album.h"
#include "oc_data/general/oc_Artist.h"
#include "oc_data/general/oc_Track.h"
#include "oc_data/general/oc_TrackMedia.h"
#include "oc_engine/library/oc_LibraryImp.h"

namespace oc
{

namespace
{

constexpr const char* requestThrottled = "RequestThrottled";
// A throttled request is tried four times in all.
constexpr int32_t maximumThrottledRepeats = 3;

} // namespace

void LibraryImp::onAlbumArtSearchFinished(AlbumArtProvider::WorkPtr work)
{
    runGuarded("onAlbumArtSearchFinished", [&] { completeAlbumArt(work); });
}

void LibraryImp::completeAlbumArt(const AlbumArtProvider::WorkPtr& work)
{
    if (work == nullptr)
        return;
    if (!work->searchFinished)
    {
        repeatThrottledAlbumArtSearch(work);
        return;
    }
    const ReferenceCountedObjectPtr<Artist> artist = work->artist;
    if (artist == nullptr)
    {
        CTracer::Instance()->Write(CTracer::WARNING, "Album-art result dropped: the work has no artist");
        return;
    }

    const ReferenceCountedObjectPtr<Album> album = work->album;
    if (album != nullptr)
    {
        if (album->getArtist() == nullptr)
            album->setArtist(artist);
        album->setShopUrl(work->albumShopUrl);
        album->setAlbumArtSearchPerformed(true);
        m_albumRepository.update(album);
    }

    if (artist->FacebookID().empty())
    {
        artist->FacebookID(work->facebookId);
        artist->FacebookLink(work->facebookLink);
        m_artistRepository.update(artist);
    }

    if (!work->trackShopUrl.empty() && work->track != nullptr)
    {
        work->track->setShopUrl(work->trackShopUrl);
        m_trackRepository.update(work->track);
        m_listeners.queue(&ILibrary::Listener::onLibraryTrackUpdated, ReferenceCountedObjectPtr<ITrack>(work->track));
    }

    if (auto* media = dynamic_cast<TrackMedia*>(work->media.get()))
        raiseScriptingEventGuarded("TrackChanged", media);

    m_listeners.queue(&ILibrary::Listener::onLibraryAlbumUpdated, artist, album);
}

void LibraryImp::repeatThrottledAlbumArtSearch(const AlbumArtProvider::WorkPtr& work)
{
    // Any other error is dropped: the album keeps its flag unset and a later completion asks again.
    if (isStopping() || work->errorCode != requestThrottled)
        return;
    // The record is the library's again until it goes back to the worker.
    work->errorCode.clear();
    work->errorMessage.clear();
    if (work->retryCount >= maximumThrottledRepeats)
        return;
    ++work->retryCount;
    m_albumArtProvider->appendWork(work);
}

} // namespace oc
