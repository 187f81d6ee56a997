#include "oc_basics/files/oc_FileReader.h"

#include "oc_basics/diagnostic/oc_Tracer.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace oc
{

FileReader::FileReader(const File& file) : file(file) {}

FileReader::~FileReader()
{
    Close();
}

ReferenceCountedObjectPtr<FileReader> FileReader::Create(const File& file)
{
    ReferenceCountedObjectPtr<FileReader> reader(new FileReader(file));
    reader->Open();
    return reader;
}

bool FileReader::Open()
{
    const char* path = file.getFullPathName().c_str();
    if (!file.exists())
    {
        CTracer::Instance()->Write(CTracer::ERROR, "FileReader::Open Can't open file \"%s\". It does not exist.", path);
        return false;
    }
    Close();
    descriptor = open(path, O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
    {
        CTracer::Instance()->Write(CTracer::ERROR, "FileReader::Open Can't open file \"%s\": %s.", path,
                                   strerror(errno));
        return false;
    }
    position = 0;
    return true;
}

bool FileReader::IsOpen()
{
    return descriptor >= 0;
}

// Asked of the open file rather than of its path, so a reader keeps following a file that is renamed.
int64_t FileReader::Length()
{
    struct stat info;
    if (descriptor >= 0 && fstat(descriptor, &info) == 0)
        return static_cast<int64_t>(info.st_size);
    return file.getSize();
}

// No length is asked first: a read of a plain file comes back short only at its end, so pread alone
// tells where a growing file ends now, at one system call per read.
unsigned long FileReader::Read(unsigned char* buffer, unsigned long size)
{
    unsigned long done = 0;
    while (IsOpen() && done < size)
    {
        const unsigned long wanted = size - done;
        const ssize_t got = pread(descriptor, buffer + done, wanted, static_cast<off_t>(position + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += static_cast<unsigned long>(got);
        if (static_cast<unsigned long>(got) < wanted)
            break;
    }
    position += static_cast<int64_t>(done);
    if (done == 0)
        endOfStream = true;
    return done;
}

int64_t FileReader::Seek(int64_t newPosition)
{
    position = std::max<int64_t>(0, std::min(newPosition, Length()));
    return position;
}

void FileReader::Close()
{
    if (descriptor >= 0)
        close(descriptor);
    descriptor = -1;
}

} // namespace oc
