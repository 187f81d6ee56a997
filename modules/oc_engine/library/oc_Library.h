#pragma once

#include "oc_engine/library/oc_ILibrary.h"
#include "oc_engine/library/oc_LibraryState.h"

#include <memory>
#include <string>

namespace oc
{

class IAlbumArtWorker;
class IMetadataSearchWorker;
class IStreamManager;
class LogProvider;
class VoteProvider;

// The library service's factory. The constructor starts the "Library" thread, which opens the database;
// calls made before then wait in its queue.
class Library : public ILibrary
{
public:
    using State = LibraryState;

    // With the real metadata and album-art workers.
    static ReferenceCountedObjectPtr<Library> New(const std::string& databasePath, LogProvider& logProvider,
                                                  VoteProvider& voteProvider, IStreamManager& streamManager);
    // With the given workers, which the library starts, stops and owns.
    static ReferenceCountedObjectPtr<Library> New(const std::string& databasePath, LogProvider& logProvider,
                                                  VoteProvider& voteProvider, IStreamManager& streamManager,
                                                  std::unique_ptr<IMetadataSearchWorker> metadataWorker,
                                                  std::unique_ptr<IAlbumArtWorker> albumArtWorker);

    // The tree a node list of that number shows: 0 stations, 1 personal radios, 3 station selection,
    // 4 personal-radio selection, 5 a new track-source selection, 6 to 8 the phone, tablet and desktop
    // menus; null for numbers without a tree.
    virtual ReferenceCountedObjectPtr<OVNode> getListViewTree(int tree) = 0;

    // Runs the calls queued so far and ends the thread and the workers; calls made later are dropped. The owner
    // of the services given to New (the event log among them) closes the library before they go: holders of
    // the object may outlive both.
    virtual void close() = 0;
};

} // namespace oc
