#pragma once

#include "oc_basics/database/oc_Database.h"

namespace oc
{

// The base of every class that issues SQL; it holds a counted reference to its database.
class Repository
{
public:
    Repository() = default;
    explicit Repository(const ReferenceCountedObjectPtr<Database>& database) : database(database) {}
    virtual ~Repository() = default;

    // Replaces the held database.
    virtual void Init(const ReferenceCountedObjectPtr<Database>& newDatabase) { database = newDatabase; }
    // Repositories that keep prepared statements finalize them here.
    virtual void Close() {}
    virtual void BeginTransaction() { database->BeginTransaction(); }
    virtual void CommitTransaction() { database->CommitTransaction(); }
    virtual void RollbackTransaction() { database->RollbackTransaction(); }

    const ReferenceCountedObjectPtr<Database>& DB() const { return database; }

private:
    ReferenceCountedObjectPtr<Database> database;
};

} // namespace oc
