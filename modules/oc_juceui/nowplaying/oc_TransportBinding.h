#pragma once

#include "oc_data/general/oc_ITrack.h"
#include "oc_data/general/oc_ITrackMedia.h"
#include "oc_data/general/oc_ITrackRef.h"
#include "oc_engine/core/oc_ITransport.h"
#include "oc_engine/library/oc_ILibrary.h"

namespace oc
{

class CoreView;
class SeekBar;

// What the transport bar and the mini player share: they listen to the loaded library and, from then on, to
// its transport, opening the seek bar with it, and keep the current source, reference, track and media up to
// date with the library's changes. Each shows them in its own layout through updateView. Message thread only.
class TransportBinding : public ILibrary::Listener, public ITransport::TransportListener
{
public:
    TransportBinding(CoreView& view, SeekBar& seekBar);
    ~TransportBinding() override;

    // The current track or its library data changed.
    virtual void updateView() = 0;

    void onTransportCurrentTrackSourceChanged(ITransport::SourcePtr source, ITransport::RefPtr ref) override;
    void onLibraryTrackMediaUpdated(ReferenceCountedObjectPtr<ITrackMedia> media) override;
    void onLibraryTrackUpdated(ReferenceCountedObjectPtr<ITrack> track) override;
    void onLibraryAlbumUpdated(ReferenceCountedObjectPtr<Artist> artist,
                               ReferenceCountedObjectPtr<Album> album) override;

    bool isTransportOpen() const { return transportOpen; }
    bool isLibraryBound() const { return libraryBound; }

protected:
    // Another library unbinds the previous one; the first library with a core opens its transport, which
    // calls onTransportOpened.
    void bindLibrary(ReferenceCountedObjectPtr<ILibrary> newLibrary);
    // Leaves the library and the transport; true when the transport had been open.
    bool unbind();
    virtual void onTransportOpened() = 0;

    // The transport opened, or the core's while none is.
    ITransport* transport() const;
    void setCurrent(const ITransport::RefPtr& ref);

    CoreView& view;
    ITransport::SourcePtr currentTrackSource;
    ITransport::RefPtr currentTrackRef;
    ReferenceCountedObjectPtr<ITrack> playingTrack;
    ReferenceCountedObjectPtr<ITrackMedia> currentMedia;
    ReferenceCountedObjectPtr<ILibrary> library;

private:
    SeekBar& seekBar;
    bool transportOpen = false;
    bool libraryBound = false;
    ReferenceCountedObjectPtr<ITransport> openedTransport;
};

} // namespace oc
