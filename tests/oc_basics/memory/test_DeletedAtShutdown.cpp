/*
 * Checks the order in which deleteAll() destroys registered objects, using heap objects that
 * append their letter to a shared string as they die. The string outlives each test, so a test
 * clears it first, and a closing deleteAll() leaves nothing registered for the next test.
 */
#include "oc_basics/memory/oc_DeletedAtShutdown.h"

#include <gtest/gtest.h>

#include <string>

namespace oc
{

namespace
{

std::string deletionOrder;

class Named : public DeletedAtShutdown
{
public:
    explicit Named(char name, Named* alsoDelete = nullptr, bool createLate = false)
        : name(name), alsoDelete(alsoDelete), createLate(createLate)
    {
    }
    ~Named() override
    {
        deletionOrder += name;
        delete alsoDelete;
        if (createLate)
            late = new Named('L');
    }

    static Named* late;

private:
    char name;
    Named* alsoDelete;
    bool createLate;
};

Named* Named::late = nullptr;

} // namespace

TEST(DeletedAtShutdown, DeletesNewestFirst)
{
    deletionOrder.clear();
    new Named('A');
    new Named('B');
    new Named('C');
    DeletedAtShutdown::deleteAll();
    EXPECT_EQ(deletionOrder, "CBA");
    DeletedAtShutdown::deleteAll();
    EXPECT_EQ(deletionOrder, "CBA");
}

TEST(DeletedAtShutdown, AnObjectDeletedByAnotherIsNotDeletedTwice)
{
    deletionOrder.clear();
    Named* a = new Named('A');
    // B is newer than A, so it dies first and deletes A from its destructor while A is still
    // registered. A must drop out of the running call, or its letter would appear twice.
    new Named('B', a);
    new Named('C');
    DeletedAtShutdown::deleteAll();
    EXPECT_EQ(deletionOrder, "CBA");
}

TEST(DeletedAtShutdown, ObjectsCreatedDuringTheCallWaitForTheNextOne)
{
    deletionOrder.clear();
    // A's destructor registers L in the middle of the first call. L survives that call, and the
    // second one deletes it.
    new Named('A', nullptr, true);
    DeletedAtShutdown::deleteAll();
    EXPECT_EQ(deletionOrder, "A");
    ASSERT_NE(Named::late, nullptr);
    DeletedAtShutdown::deleteAll();
    EXPECT_EQ(deletionOrder, "AL");
}

TEST(DeletedAtShutdown, AnObjectDeletedEarlyUnregisters)
{
    deletionOrder.clear();
    new Named('A');
    delete new Named('B');
    DeletedAtShutdown::deleteAll();
    EXPECT_EQ(deletionOrder, "BA");
}

} // namespace oc
