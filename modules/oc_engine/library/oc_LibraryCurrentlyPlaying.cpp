/*
 * Records in a track list which entry is playing and at which frame, and announces a track when it
 * starts. The public call only posts its arguments; the work itself runs later on the library's
 * queue, where the list is changed, its row written and, for frame 0 alone, a notification
 * delivered.
 */
#include "oc_basics/settings/oc_Options.h"
#include "oc_basics/threads/oc_ThreadRules.h"
#include "oc_data/general/oc_TrackList.h"
#include "oc_data/general/oc_TrackRef.h"
#include "oc_engine/library/oc_LibraryImp.h"
#include "usernotifications/oc_UserNotificationCenter.h"

namespace oc
{

void LibraryImp::updateCurrentlyPlaying(ReferenceCountedObjectPtr<ITrackRef> ref, int64_t frame,
                                        ReferenceCountedObjectPtr<TrackList> trackList)
{
    post("doUpdateCurrentlyPlaying", &LibraryImp::doUpdateCurrentlyPlaying, ref, frame, trackList);
}

void LibraryImp::doUpdateCurrentlyPlaying(ReferenceCountedObjectPtr<ITrackRef> ref, int64_t frame,
                                          ReferenceCountedObjectPtr<TrackList> trackList)
{
    OC_ASSERT_ON_QUEUE(m_thread);
    if (trackList == nullptr)
        return;
    // A null ref stays null through the cast and is passed on as the current entry, so a report
    // without a track still updates the frame and the row.
    trackList->setCurrentTrackRef(dynamic_cast<TrackRef*>(ref.get()));
    trackList->setCurrentFrame(frame);
    m_trackRepository.update(trackList);

    // Only the start of a track is announced; every other report costs the row update alone.
    if (ref == nullptr || frame != 0 || ref->getITrack() == nullptr || !Options::ShowNotifications())
        return;
    UserNotificationCenter& center = UserNotificationCenter::defaultCenter();
    if (!center.isAvailable())
        return;
    const std::string details =
        ref->getColumnString(TrackRefColumn::artist) + "\n" + ref->getColumnString(TrackRefColumn::station);
    center.deliver(ref->getColumnString(TrackRefColumn::title), details);
}

} // namespace oc
