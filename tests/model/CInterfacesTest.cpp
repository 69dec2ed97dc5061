/*
 * Tests the collection of interface records: adding, looking up by a one-based key, visiting in
 * order and removing. Records are shared, so a lookup hands out the stored record itself and not a
 * copy. Add takes the caller's pointer over and leaves it null, which shapes how the tests below
 * keep hold of their records.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "CInterfaces.h"

namespace qm {
namespace {

std::shared_ptr<CInterface> Named(const char16_t* name) {
    auto r = std::make_shared<CInterface>();
    r->InterfaceName(name);
    return r;
}

// Starts each test with records a, b and c in the collection and the same pointers in a plain
// vector, to compare identities.
struct Three : ::testing::Test {
    void SetUp() override {
        for (const char16_t* n : {u"a", u"b", u"c"}) {
            auto r = Named(n);
            // Must come before Add, which sets r to null.
            records.push_back(r);
            c.Add(r);
        }
    }
    CInterfaces c;
    std::vector<std::shared_ptr<CInterface>> records;
};

TEST(CInterfacesEmpty, HasNothingToVisitOrTake) {
    CInterfaces c;
    EXPECT_EQ(c.Count(), 0);
    int visited = 0;
    for (const auto& r : c) visited += r != nullptr;
    EXPECT_EQ(visited, 0);
    EXPECT_THROW(c.Item(1), std::out_of_range);
}

TEST(CInterfacesAdd, AppendsReturnsTheRecordAndEmptiesTheCaller) {
    CInterfaces c;
    auto r = Named(u"eth0");
    // Remembers the address, as r is null after Add.
    CInterface* raw = r.get();
    auto result = c.Add(r);
    EXPECT_EQ(r, nullptr);
    EXPECT_EQ(result.get(), raw);
    EXPECT_EQ(c.Count(), 1);
    EXPECT_EQ(c.Item(1).get(), raw);
}

TEST_F(Three, ForEachAndItemKeepTheOrderOfAdding) {
    std::u16string seen;
    for (const auto& r : c) seen += r->InterfaceName();
    for (const auto& r : c.NewEnum()) seen += r->InterfaceName();
    EXPECT_EQ(seen, u"abcabc");
    // Keys start at 1 and the vector at 0, so key 3 is records[2].
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(c.Item(i), records[i - 1]);
    EXPECT_EQ(c[2], records[1]);
}

TEST_F(Three, InvalidKeysFailAndChangeNothing) {
    // With three records, 0 and 4 lie just outside the valid range. The text "a" fails although a
    // record bears that name: names are no keys.
    const IndexKey keys[] = {0, 4, -1, std::u16string(u"a"), std::u16string()};
    for (const IndexKey& key : keys) {
        // A try block and not EXPECT_THROW, because the message is checked too.
        try {
            c.Item(key);
            ADD_FAILURE() << "Item accepted a key it has no record for";
        } catch (const std::out_of_range& e) {
            EXPECT_STREQ(e.what(), "invalid index");
        }
        EXPECT_THROW(c.Remove(key), std::out_of_range);
    }
    EXPECT_EQ(c.Count(), 3);
    EXPECT_EQ(c.Item(3), records[2]);
}

TEST_F(Three, ChangesThroughItemAreSeenLater) {
    c.Item(2)->Speed(1000);
    EXPECT_EQ(c.Item(2)->Speed(), 1000u);
}

TEST_F(Three, RemoveMovesTheRestUp) {
    c.Remove(1);
    EXPECT_EQ(c.Count(), 2);
    // The old second record now answers to key 1.
    EXPECT_EQ(c.Item(1), records[1]);
}

TEST(CInterfacesLifetime, RecordOutlivesItsCollection) {
    std::shared_ptr<CInterface> kept;
    {
        auto c = std::make_shared<CInterfaces>();
        auto r = Named(u"lo");
        c->Add(r);
        kept = c->Item(1);
    }
    EXPECT_EQ(kept->InterfaceName(), u"lo");
}

}  // namespace
}  // namespace qm
