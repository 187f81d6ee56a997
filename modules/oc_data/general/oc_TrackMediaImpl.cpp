/*
 * Keeps the state of one media, decides whether it should be deleted, hands out its readers and
 * writers, and stores it as a database row. Offsets, lengths and flags live in one locked state
 * that getters, setters and deletion rules go through; listeners get a snapshot when they register
 * and buffering changes afterwards, on their own queues. Readers and writers come from one shared
 * buffer, made on demand and linked without a count, under a separate lock. A row is loaded in two
 * steps: the constructor takes the names, then fromDB fills in the rest.
 */
#include "oc_data/general/oc_TrackMediaImpl.h"

#include "oc_basics/database/oc_Database.h"
#include "oc_basics/diagnostic/oc_OrvaException.h"
#include "oc_basics/diagnostic/oc_Tracer.h"
#include "oc_basics/info/oc_SystemInfo.h"
#include "oc_basics/localisation/oc_Resources.h"
#include "oc_basics/string/oc_InternedText.h"
#include "oc_data/general/oc_Track.h"
#include "oc_data/general/oc_TrackMediaCircularBuffer.h"
#include "oc_data/general/oc_TrackMediaFileBuffer.h"

#include <sqlite3.h>

namespace oc
{

namespace
{

// The search resumes after the inserted text, so a replacement that contains the searched text is
// not expanded again. The searched text must not be empty, since an empty one matches everywhere
// and the loop would not end.
void replaceAll(std::string& text, const std::string& what, const std::string& with)
{
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

} // namespace

TrackMediaImpl::TrackMediaImpl(int64_t trackMediaID, ReferenceCountedObjectPtr<OVTrackSource> feed,
                               const std::string& feedName, const std::string& feedHomepage,
                               const std::string& filename, const std::string& contentType)
    : feed(std::move(feed)), feedName(&internedText(feedName)), feedHomepage(&internedText(feedHomepage)),
      contentType(&internedText(contentType)), trackMediaID(trackMediaID), created(Time::getCurrentTime())
{
    // Without a filename the file stays empty, which later selects the ring in memory and makes
    // removeFiles do nothing.
    if (filename.empty())
        return;
    file = File::isAbsolutePath(filename) ? File(filename) : SystemInfo::getStorageDirectory().getChildFile(filename);
    const std::string& path = file.getFullPathName();
    // The name is usually the tail of the path, so an offset replaces a second string. In a
    // storage folder "/data", "medias/a.mp3" gives a path of 18 characters and a start of 18 - 12
    // = 6. A name that the path does not end with is kept apart, so getFilename still returns it
    // as given.
    if (path.size() >= filename.size() && path.compare(path.size() - filename.size(), filename.size(), filename) == 0)
        filenameStart = static_cast<uint32_t>(path.size() - filename.size());
    else
        filenameApart = std::make_unique<const std::string>(filename);
}

const std::string& TrackMediaImpl::getComments() const
{
    // The result is a reference, so the empty case needs a string that outlives the call.
    static const std::string none;
    return comments != nullptr ? *comments : none;
}

// Memory is taken at the first text that is not empty. After that the same string is reused, even
// for an empty text.
void TrackMediaImpl::setComments(const std::string& text)
{
    if (comments != nullptr)
        *comments = text;
    else if (!text.empty())
        comments = std::make_unique<std::string>(text);
}

std::string TrackMediaImpl::getFilename() const
{
    if (filenameApart != nullptr)
        return *filenameApart;
    const std::string& path = file.getFullPathName();
    // The clamp keeps substr from throwing if the start lies beyond the path.
    return path.substr(std::min<size_t>(filenameStart, path.size()));
}

TrackMediaImpl::~TrackMediaImpl()
{
    try
    {
        // A stored media's files go together with its row, in the library's purge. Deleting them here, when
        // the library lets go of its entities at the quit, would leave a row naming a missing file.
        if (trackMediaID == 0 && shouldBeDeleted())
            removeFiles();
    }
    catch (...)
    {
        // A media going away must not take its holder down with it.
    }
}

void TrackMediaImpl::addListener(Listener* listener, CallQueue& queue)
{
    // The snapshot is queued under the lock, so no change can come between registration and it.
    ReadState s(state);
    // Changes made before this lock are in the snapshot, and later ones find the listener
    // registered. A change whose notice is still to be queued can therefore arrive twice, but none
    // is missed.
    listeners.add(listener, queue);
    listeners.queue1(listener, &Listener::onTrackMediaBeginChanged, self(), s->primeOffset, s->inOffset, s->inSample,
                     static_cast<long>(s->sampleRate));
    listeners.queue1(listener, &Listener::onTrackMediaEndChanged, self(), s->outOffset, s->outSample, s->lengthInFrames,
                     s->writingHasFinished);
    listeners.queue1(listener, &Listener::onTrackMediaBufferStateChanged, self(), s->bufferTarget, s->buffered);
}

void TrackMediaImpl::removeListener(Listener* listener)
{
    listeners.remove(listener);
}

// This getter and those below lock for a single field, and two calls in a row may see different
// states. Code that combines fields must read them under one ReadState, as getTrackFileSize does.
int64_t TrackMediaImpl::getPrimeOffset() const
{
    return ReadState(state)->primeOffset;
}
int64_t TrackMediaImpl::getInOffset() const
{
    return ReadState(state)->inOffset;
}
int64_t TrackMediaImpl::getOutOffset() const
{
    return ReadState(state)->outOffset;
}
int64_t TrackMediaImpl::getInSample() const
{
    return ReadState(state)->inSample;
}
int64_t TrackMediaImpl::getOutSample() const
{
    return ReadState(state)->outSample;
}
int64_t TrackMediaImpl::getLengthInFrames() const
{
    return ReadState(state)->lengthInFrames;
}
int64_t TrackMediaImpl::getFileSize() const
{
    return ReadState(state)->fileSize;
}
int64_t TrackMediaImpl::getSampleRate() const
{
    return ReadState(state)->sampleRate;
}
bool TrackMediaImpl::getPartial() const
{
    return ReadState(state)->partial;
}
bool TrackMediaImpl::getNoPartialTrackCheck() const
{
    return ReadState(state)->noPartialTrackCheck;
}
bool TrackMediaImpl::getNoTrackLengthCheck() const
{
    return ReadState(state)->noTrackLengthCheck;
}
bool TrackMediaImpl::getWritingHasFinished() const
{
    return ReadState(state)->writingHasFinished;
}
bool TrackMediaImpl::getDeleted() const
{
    return ReadState(state)->deleted;
}

int64_t TrackMediaImpl::getTrackFileSize() const
{
    ReadState s(state);
    return s->outOffset - s->inOffset;
}

// Works on a state the caller has already locked. An end sample below 1 means no length yet, and a
// negative span or a missing sample rate also gives 0. From sample 88200 to 308700 at 44100 per
// second is 220500 / 44100 = 5 seconds.
double TrackMediaImpl::lengthInSeconds(const State& s)
{
    int64_t frames = s.outSample < 1 ? 0 : s.outSample - s.inSample;
    if (frames < 0)
        frames = 0;
    return s.sampleRate < 1 ? 0.0 : static_cast<double>(frames) / static_cast<double>(s.sampleRate);
}

bool TrackMediaImpl::partialRuleApplies(const State& s)
{
    return !s.noPartialTrackCheck && s.partial;
}

// Does not look at whether writing has finished, so a recording that has just begun counts as
// short here; callers that decide on deletion check that themselves.
bool TrackMediaImpl::lengthRuleApplies(const State& s)
{
    return !s.noTrackLengthCheck && lengthInSeconds(s) < SystemInfo::getMinimumMediaLength();
}

double TrackMediaImpl::getLengthInSeconds() const
{
    return lengthInSeconds(*ReadState(state));
}

bool TrackMediaImpl::getIsBuffering() const
{
    ReadState s(state);
    // Strictly less, so the 0 and 0 set when writing finishes read as not buffering.
    return s->buffered < s->bufferTarget;
}

// Tells the verdict as early as it is known: a deleted or partial media is marked even while it is
// being written, whereas the length counts only after writing has finished. Pinning overrules all
// of it.
bool TrackMediaImpl::markedForDeletion() const
{
    ReadState s(state);
    if (s->pinned)
        return false;
    if (s->deleted || partialRuleApplies(*s))
        return true;
    return s->writingHasFinished && lengthRuleApplies(*s);
}

// The stricter test, which allows the files to go: nothing qualifies while writing goes on. A
// partial media still being recorded is marked for deletion but gives false here.
bool TrackMediaImpl::shouldBeDeleted() const
{
    ReadState s(state);
    if (s->pinned || !s->writingHasFinished)
        return false;
    if (s->deleted || partialRuleApplies(*s))
        return true;
    if (s->noTrackLengthCheck)
        return false;
    return lengthInSeconds(*s) < SystemInfo::getMinimumMediaLength();
}

// Names the first cause that applies, in the order deleted, partial, short. Pinning and unfinished
// writing are not considered, so a reason alone does not mean that the media will be deleted.
std::string TrackMediaImpl::getShouldBeDeletedReason() const
{
    ReadState s(state);
    if (s->deleted)
        return s->deletionReason != nullptr ? *s->deletionReason : std::string();
    if (partialRuleApplies(*s))
        return Resources::Translate("Partial track");
    if (lengthRuleApplies(*s))
    {
        std::string reason = Resources::Translate("Short track");
        // The cast cuts the fraction: 29.9 seconds are shown as 29.
        replaceAll(reason, "{length}", std::to_string(static_cast<int64_t>(lengthInSeconds(*s))));
        return reason;
    }
    return {};
}

ITrack* TrackMediaImpl::getITrack() const
{
    return getTrack();
}

// This setter and the plain ones after it change one field and notify no listener.
void TrackMediaImpl::setOutOffset(int64_t offset)
{
    WriteState(state)->outOffset = offset;
}
void TrackMediaImpl::setOutSample(int64_t sample)
{
    WriteState(state)->outSample = sample;
}
void TrackMediaImpl::setLengthInFrames(int64_t length)
{
    WriteState(state)->lengthInFrames = length;
}
void TrackMediaImpl::setFileSize(int64_t size)
{
    WriteState(state)->fileSize = size;
}
void TrackMediaImpl::setNoPartialTrackCheck(bool flag)
{
    WriteState(state)->noPartialTrackCheck = flag;
}
void TrackMediaImpl::setNoTrackLengthCheck(bool flag)
{
    WriteState(state)->noTrackLengthCheck = flag;
}
void TrackMediaImpl::setPartial(bool flag)
{
    WriteState(state)->partial = flag;
}

void TrackMediaImpl::setWritingHasFinished(bool finished)
{
    {
        WriteState s(state);
        s->writingHasFinished = finished;
        if (finished)
            s->bufferTarget = s->buffered = 0;
    }
    // Queued after the state lock is released, with the same zeros that were just stored. Setting
    // the flag back to false leaves the buffer values alone and sends nothing.
    if (finished)
        listeners.queue(&Listener::onTrackMediaBufferStateChanged, self(), int64_t(0), int64_t(0));
}

// Does not check for a pin. A deletion set on a pinned media is stored but has no effect until the
// pin is removed.
void TrackMediaImpl::setDeleted(bool flag, const std::string& reason)
{
    WriteState s(state);
    s->deleted = flag;
    s->deletionReason = &internedText(reason);
}

void TrackMediaImpl::setPinned(bool flag)
{
    WriteState s(state);
    s->pinned = flag;
    // Pinning also forgets an earlier deletion and its reason, so removing the pin later does not
    // bring them back.
    if (flag)
    {
        s->deleted = false;
        s->deletionReason = nullptr;
    }
}

void TrackMediaImpl::raiseBufferStateChanged(int64_t target, int64_t current)
{
    {
        // Both values change under one lock, so getIsBuffering cannot compare a new target with an
        // old fill.
        WriteState s(state);
        s->bufferTarget = target;
        s->buffered = current;
    }
    listeners.queue(&Listener::onTrackMediaBufferStateChanged, self(), target, current);
}

void TrackMediaImpl::removeFiles()
{
    if (file.getFullPathName().empty())
        return;
    // The name comes from the database: whatever it holds, nothing outside the storage folder goes.
    const File storage = SystemInfo::getStorageDirectory();
    // withFileExtension adds a missing dot: all three name the side files.
    for (const File& path :
         { file, file.withFileExtension("sei"), file.withFileExtension(".env"), file.withFileExtension("cue") })
    {
        // Side files are optional, so a missing one is passed over without a warning.
        if (!path.existsAsFile())
            continue;
        if (path.liesWithin(storage))
            path.deleteFile();
        else
            CTracer::Instance()->Write(CTracer::WARNING, "TrackMedia: %s is not in the storage folder; it stays",
                                       path.getFullPathName().c_str());
    }
}

ReferenceCountedObjectPtr<ITrackMediaBuffer> TrackMediaImpl::acquireBuffer()
{
    // Held from the check to the new link, so a reader and a writer requested at the same moment
    // get the same buffer.
    std::lock_guard<RecursiveMutex> guard(bufferLink);
    // Every release of a hold happens under this lock, so a linked buffer is alive here.
    if (buffer != nullptr)
        return ReferenceCountedObjectPtr<ITrackMediaBuffer>(buffer);
    ReferenceCountedObjectPtr<ITrackMediaBuffer> created =
        !hasFilename() ? ReferenceCountedObjectPtr<ITrackMediaBuffer>(
                               TrackMediaCircularBuffer::New(*this, ringInitialSize, ringMaximumSize))
                         : ReferenceCountedObjectPtr<ITrackMediaBuffer>(TrackMediaFileBuffer::New(*this));
    // A plain pointer: the buffer holds the media, and a counted link back would keep both alive
    // for good.
    buffer = created.get();
    return created;
}

void TrackMediaImpl::bufferDestroyed(ITrackMediaBuffer* dying)
{
    std::lock_guard<RecursiveMutex> guard(bufferLink);
    // The comparison keeps a dying buffer from clearing the link to another one.
    if (buffer == dying)
        buffer = nullptr;
}

ReferenceCountedObjectPtr<IFileReader> TrackMediaImpl::createReader()
{
    ReferenceCountedObjectPtr<ITrackMediaBuffer> hold = acquireBuffer();
    ReferenceCountedObjectPtr<IFileReader> reader = hold->createReader();
    // By now the reader has its own hold, so this does not destroy the buffer. The release goes
    // through releaseBuffer rather than the end of the scope, so that it happens under bufferLink.
    releaseBuffer(hold);
    return reader;
}

ReferenceCountedObjectPtr<IFileWriter> TrackMediaImpl::createWriter()
{
    // While a reader exists this finds the same buffer, which is how both ends of a live stream
    // meet in one ring.
    ReferenceCountedObjectPtr<ITrackMediaBuffer> hold = acquireBuffer();
    ReferenceCountedObjectPtr<IFileWriter> writer = hold->createWriter();
    releaseBuffer(hold);
    return writer;
}

// Binds in the column order of the caller's statement and leaves column after the last value, so
// the caller can go on from there. Adding or moving a line here means changing that statement too.
void TrackMediaImpl::toDB(Database& database, sqlite3_stmt* statement, int& column)
{
    const Track* owner = track;
    // Checked before the first bind, so a media without a track leaves the statement untouched.
    if (owner == nullptr)
        OC_THROW("TrackMedia::toDB: media %lld has no track", static_cast<long long>(trackMediaID));
    sqlite3_stmt** stmt = &statement;
    database.BindInt64(stmt, column++, owner->getTrackID());
    database.BindText(stmt, column++, getFilename());
    database.BindText(stmt, column++, *contentType);
    database.BindInt64(stmt, column++, streamTag);
    database.BindInt64(stmt, column++, streamInOffset);
    {
        ReadState s(state);
        database.BindInt64(stmt, column++, s->primeOffset);
        database.BindInt64(stmt, column++, s->inOffset);
        database.BindInt64(stmt, column++, s->inSample);
        database.BindInt64(stmt, column++, s->outOffset);
        database.BindInt64(stmt, column++, s->outSample);
        database.BindInt(stmt, column++, s->numberOfChannels);
        database.BindInt64(stmt, column++, s->sampleRate);
        database.BindInt64(stmt, column++, s->lengthInFrames);
        database.BindInt64(stmt, column++, s->fileSize);
        database.BindBool(stmt, column++, s->partial);
        database.BindBool(stmt, column++, s->noPartialTrackCheck);
        database.BindBool(stmt, column++, s->noTrackLengthCheck);
    }
    database.BindBool(stmt, column++, trimmed);
    database.BindInt(stmt, column++, playStatus);
    // A missing feed is stored as 0, whereas TrackMedia::getFeedID reports it as -1.
    database.BindInt64(stmt, column++, feed != nullptr ? feed->getID() : 0);
    database.BindInt(stmt, column++, feed != nullptr ? feed->getKind() : 0);
    // Taken from the media's own copies, so name and homepage are stored even without a feed
    // object.
    database.BindText(stmt, column++, *feedName);
    database.BindText(stmt, column++, *feedHomepage);
    database.BindDateTime(stmt, column++, created);
    database.BindText(stmt, column++, getComments());
}

// The columns are not those of toDB: track, filename, content type and the four feed values are
// not read here, so created follows directly on playStatus. The query must select its columns in
// this order.
void TrackMediaImpl::fromDB(Database& database, sqlite3_stmt* statement, int& column)
{
    streamTag = sqlite3_column_int64(statement, column++);
    streamInOffset = sqlite3_column_int64(statement, column++);
    {
        WriteState s(state);
        s->primeOffset = sqlite3_column_int64(statement, column++);
        s->inOffset = sqlite3_column_int64(statement, column++);
        s->inSample = sqlite3_column_int64(statement, column++);
        s->outOffset = sqlite3_column_int64(statement, column++);
        s->outSample = sqlite3_column_int64(statement, column++);
        s->numberOfChannels = sqlite3_column_int(statement, column++);
        s->sampleRate = sqlite3_column_int(statement, column++);
        s->lengthInFrames = sqlite3_column_int64(statement, column++);
        s->fileSize = sqlite3_column_int64(statement, column++);
        // A row without a size takes it from the file on disk, so the constructor must have set
        // the file before this runs.
        if (s->fileSize < 1)
            s->fileSize = file.getSize();
        s->partial = Database::ColumnBool(statement, column++);
        s->noPartialTrackCheck = Database::ColumnBool(statement, column++);
        s->noTrackLengthCheck = Database::ColumnBool(statement, column++);
    }
    trimmed = Database::ColumnBool(statement, column++);
    playStatus = sqlite3_column_int(statement, column++);
    created = Database::ColumnTime(statement, column++);
    setComments(Database::ColumnText(statement, column++));

    // Every stored media counts as finished.
    WriteState s(state);
    // Set directly instead of through setWritingHasFinished, so loading sends no notice. From here
    // on the length rule applies to the media.
    s->writingHasFinished = true;
    s->bufferTarget = s->buffered = 0;
}

} // namespace oc
