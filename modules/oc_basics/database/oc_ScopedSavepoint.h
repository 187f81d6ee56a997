#pragma once

#include "oc_basics/database/oc_Database.h"

namespace oc
{

// Groups the statements of one write so that they take effect together or not at all. A savepoint nests
// inside a transaction that the caller has open (and inside other savepoints); without one it acts as a
// transaction of its own. Undone when it goes out of scope without release().
class ScopedSavepoint
{
public:
    explicit ScopedSavepoint(Database& database);
    ~ScopedSavepoint();
    ScopedSavepoint(const ScopedSavepoint&) = delete;
    ScopedSavepoint& operator=(const ScopedSavepoint&) = delete;

    // Keeps what was written since the savepoint began.
    void release();

private:
    Database& database;
    bool open = true;
};

} // namespace oc
