#pragma once

#include "oc_basics/files/oc_File.h"
#include "oc_basics/http/oc_OCHttpRequest.h"

#include <fstream>

namespace oc
{

// A request that downloads the body into a file. The body goes to a temporary file beside the
// target, which replaces the target only when the whole transfer succeeded; on any failure the
// target is left as it was.
class OCHttpRequestFile : public OCHttpRequest
{
public:
    // allowedContentTypes and extensions are lists separated by ";" ("image/jpeg;image/png", ".jpg;.png");
    // the extension at the position of the response's content type replaces the target's extension.
    OCHttpRequestFile(const File& target, const std::string& allowedContentTypes, const std::string& extensions);
    ~OCHttpRequestFile() override;

    const File& getPath() const { return target; }

protected:
    size_t writeImpl(const char* data, size_t size, size_t count) override;
    bool finishedImpl() override;

private:
    bool startDownload();
    void removeTemporaryFile();

    File target;
    std::string allowedContentTypes;
    std::string extensions;
    std::ofstream output;
    std::string temporaryPath;
    bool started = false;
};

} // namespace oc
