#pragma once

#include "oc_basics/files/oc_File.h"
#include "oc_engine/core/oc_IFolderSizeCalculator.h"

#include <vector>

namespace oc
{

class FolderSizeCalculator : public IFolderSizeCalculator
{
public:
    // State 0, total 0, empty message, no worker yet.
    static ReferenceCountedObjectPtr<IFolderSizeCalculator> New(std::vector<File> paths);
};

} // namespace oc
