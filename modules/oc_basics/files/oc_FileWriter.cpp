/*
 * Writes bytes straight to a file descriptor without a buffer of its own. The Write overloads and
 * writeAt all end in writeAll, which repeats the system call until everything is out. A failure
 * goes through fail, which sets a flag and throws; from then on Write throws at once, until
 * openFile clears the flag.
 */
#include "oc_basics/files/oc_FileWriter.h"

#include "oc_basics/diagnostic/oc_Tracer.h"
#include "oc_basics/files/oc_IFileReader.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <ios>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace oc
{

FileWriter::FileWriter(const File& file) : file(file) {}

FileWriter::~FileWriter()
{
    // The derived part is already destroyed here, so this runs FileWriter's own Close; a subclass
    // with closing work must do it in its own destructor.
    Close();
}

bool FileWriter::Open()
{
    return openFile(true);
}

bool FileWriter::openFile(bool append)
{
    // This call is virtual: reopening a WavWriter first completes the header of the file it still
    // had open.
    Close();
    failed = false;
    const File folder = file.getParentDirectory();
    if (!folder.isDirectory())
        folder.createDirectory();
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : 0);
    descriptor = open(file.getFullPathName().c_str(), flags, 0666);
    // Existing content is not truncated, so the position is moved to the end. Without this,
    // Position would start at 0 even when appending. A target that cannot seek is refused.
    if (descriptor < 0 || lseek(descriptor, 0, SEEK_END) < 0)
    {
        const std::string reason = std::system_error(errno, std::generic_category()).what();
        CTracer::Instance()->Write(CTracer::ERROR, "FileWriter::Open failed %s", reason.c_str());
        Close();
        return false;
    }
    return true;
}

void FileWriter::fail(const char* what)
{
    // errno is saved first because building the message may change it.
    const int error = errno;
    failed = true;
    throw std::ios_base::failure(std::string("FileWriter ") + what + " " + file.getFullPathName(),
                                 std::error_code(error, std::generic_category()));
}

unsigned long FileWriter::Write(const unsigned char* data, unsigned long size)
{
    if (descriptor < 0 || failed)
    {
        errno = EBADF;
        fail("write");
    }
    writeAll(data, size, -1);
    return size;
}

bool FileWriter::Write(const void* data, unsigned long size)
{
    // A size of 0 gives false although nothing failed; real failures arrive as exceptions.
    return Write(static_cast<const unsigned char*>(data), size) != 0;
}

// Copies in large blocks: a copy costs two system calls per block.
bool FileWriter::Write(IFileReader& reader)
{
    std::vector<unsigned char> chunk(readerCopyChunkSize);
    while (const unsigned long got = reader.Read(chunk.data(), readerCopyChunkSize))
        if (Write(chunk.data(), got) == 0)
            return false;
    return true;
}

void FileWriter::writeAt(int64_t position, const void* data, unsigned long size)
{
    writeAll(static_cast<const unsigned char*>(data), size, position);
}

void FileWriter::writeAll(const unsigned char* bytes, unsigned long size, int64_t position)
{
    unsigned long done = 0;
    while (done < size)
    {
        // The system may accept only part of the bytes: if 4096 of 10000 are taken, the next round
        // offers the remaining 5904 from offset 4096.
        const ssize_t put = position < 0 ? write(descriptor, bytes + done, size - done)
                                         : pwrite(descriptor, bytes + done, size - done,
                                                  static_cast<off_t>(position + static_cast<int64_t>(done)));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            fail("write");
        done += static_cast<unsigned long>(put);
    }
}

int64_t FileWriter::Seek(int64_t position)
{
    if (descriptor < 0 || lseek(descriptor, static_cast<off_t>(position), SEEK_SET) < 0)
        fail("seek");
    return position;
}

int64_t FileWriter::Position()
{
    if (descriptor < 0 || failed)
        return -1;
    return static_cast<int64_t>(lseek(descriptor, 0, SEEK_CUR));
}

void FileWriter::Close()
{
    if (descriptor < 0)
        return;
    // A recording must survive a crash or power loss once it is closed.
    const bool synced = fsync(descriptor) == 0 || errno == EINVAL;
    // close stands first in the condition so that the descriptor is released even when syncing
    // failed. Errors are traced and not thrown, since the destructor calls this too.
    if (close(descriptor) != 0 || !synced)
        CTracer::Instance()->Write(CTracer::ERROR, "FileWriter::Close failed for \"%s\": %s",
                                   file.getFullPathName().c_str(), strerror(errno));
    descriptor = -1;
}

} // namespace oc
