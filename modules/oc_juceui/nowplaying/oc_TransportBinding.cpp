/*
 * Subscribes a view to a library and, once, to the core's transport, and turns their notifications
 * into updateView calls. bindLibrary swaps libraries and opens the transport the first time a core
 * is there. unbind undoes both and has to run before the object goes, because the destructor
 * removes no listener. The current reference, track and media are set together in setCurrent, and
 * library updates redraw only when they concern them.
 */
#include "oc_juceui/nowplaying/oc_TransportBinding.h"

#include "oc_basics/threads/oc_ThreadRules.h"
#include "oc_data/general/oc_Album.h"
#include "oc_data/general/oc_Artist.h"
#include "oc_engine/core/oc_IOVCore.h"
#include "oc_juceui/general/oc_CoreView.h"
#include "oc_juceui/nowplaying/oc_SeekBar.h"

namespace oc
{

TransportBinding::TransportBinding(CoreView& coreView, SeekBar& bar) : view(coreView), seekBar(bar) {}

TransportBinding::~TransportBinding() = default;

ITransport* TransportBinding::transport() const
{
    OC_ASSERT_MESSAGE_THREAD();
    if (openedTransport != nullptr)
        return openedTransport.get();
    return view.core != nullptr ? view.core->getTransport() : nullptr;
}

void TransportBinding::bindLibrary(ReferenceCountedObjectPtr<ILibrary> newLibrary)
{
    if (newLibrary == library)
        return;
    if (library != nullptr)
    {
        library->removeListener(this);
        // The old library's listener is gone before the flush, so that library can add nothing
        // after it.
        view.flush();
        libraryBound = false;
    }
    library = std::move(newLibrary);
    if (library == nullptr)
        return;
    library->addListener(this, view);
    libraryBound = true;
    // Without a core transportOpen stays false, so a later library can still open the transport.
    if (transportOpen || view.core == nullptr)
        return;
    // Taken once: the same transport is left on close.
    openedTransport = view.core->getTransportPtr();
    transportOpen = true;
    if (openedTransport != nullptr)
        openedTransport->addTransportListener(this, view);
    seekBar.open();
    onTransportOpened();
}

bool TransportBinding::unbind()
{
    // The library pointer stays set after unbinding; libraryBound is what keeps a second call from
    // removing the listener again.
    if (library != nullptr && libraryBound)
        library->removeListener(this);
    const bool wasOpen = transportOpen;
    if (transportOpen)
    {
        seekBar.aboutToClose();
        if (openedTransport != nullptr)
            openedTransport->removeTransportListener(this);
    }
    transportOpen = libraryBound = false;
    return wasOpen;
}

void TransportBinding::setCurrent(const ITransport::RefPtr& ref)
{
    currentTrackRef = ref;
    playingTrack = ref != nullptr ? ref->getITrack() : nullptr;
    currentMedia = ref != nullptr ? ref->getITrackMedia() : nullptr;
}

void TransportBinding::onTransportCurrentTrackSourceChanged(ITransport::SourcePtr source, ITransport::RefPtr ref)
{
    OC_ASSERT_MESSAGE_THREAD();
    currentTrackSource = source;
    setCurrent(ref);
    updateView();
}

void TransportBinding::onLibraryTrackMediaUpdated(ReferenceCountedObjectPtr<ITrackMedia> media)
{
    OC_ASSERT_MESSAGE_THREAD();
    if (media == nullptr || media != currentMedia)
        return;
    // The track is read from the media again, as the update may have given it another one.
    playingTrack = ReferenceCountedObjectPtr<ITrack>(media->getITrack());
    updateView();
}

void TransportBinding::onLibraryTrackUpdated(ReferenceCountedObjectPtr<ITrack> track)
{
    OC_ASSERT_MESSAGE_THREAD();
    if (track != nullptr && track == playingTrack)
        updateView();
}

void TransportBinding::onLibraryAlbumUpdated(ReferenceCountedObjectPtr<Artist> artist,
                                             ReferenceCountedObjectPtr<Album> album)
{
    OC_ASSERT_MESSAGE_THREAD();
    if (playingTrack == nullptr)
        return;
    // Either match is enough. The null checks keep a missing album or artist from matching a track
    // that has none.
    if ((album != nullptr && playingTrack->getAlbum() == album) ||
        (artist != nullptr && playingTrack->getArtist() == artist))
        updateView();
}

} // namespace oc
