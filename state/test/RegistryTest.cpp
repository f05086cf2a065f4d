// The registry shared by worlds and figures: identifiers, lookups, ownership and the wrap-around.
#include "state/Registry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

using tarnview::Registry;

namespace {

// Counts its own destructions, to see which registry owns what.
struct Tracked {
    explicit Tracked(int& destroyed) : destroyed_(destroyed) {}
    ~Tracked() { ++destroyed_; }
    int& destroyed_;
};

std::vector<double> listed(const Registry<Tracked>& r, std::size_t n) {
    std::vector<double> out(n, -1.0);
    out.resize(r.listIdentifiers(out));
    return out;
}

TEST(RegistryTest, IdentifiersCountUpFromOneAndAreNotReused) {
    int destroyed = 0;
    Registry<Tracked> r;
    EXPECT_EQ(r.add(std::make_unique<Tracked>(destroyed)), 1u);
    EXPECT_EQ(r.add(std::make_unique<Tracked>(destroyed)), 2u);
    EXPECT_EQ(r.add(std::make_unique<Tracked>(destroyed)), 3u);
    EXPECT_TRUE(r.remove(2));
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(r.add(std::make_unique<Tracked>(destroyed)), 4u);
    EXPECT_EQ(listed(r, 10), (std::vector<double>{1, 3, 4}));

    r.clear();
    EXPECT_EQ(destroyed, 4);
    EXPECT_EQ(r.count(), 0u);
    EXPECT_EQ(r.add(std::make_unique<Tracked>(destroyed)), 5u);  // clearing keeps the counter
}

TEST(RegistryTest, LookupsInBothDirections) {
    int destroyed = 0;
    Registry<Tracked> r;
    auto owned = std::make_unique<Tracked>(destroyed);
    const Tracked* first = owned.get();
    const auto id1 = r.add(std::move(owned));
    const auto id2 = r.add(std::make_unique<Tracked>(destroyed));
    EXPECT_EQ(r.find(id1), first);
    EXPECT_NE(r.find(id2), nullptr);
    EXPECT_EQ(r.find(0), nullptr);
    EXPECT_EQ(r.find(77), nullptr);
    EXPECT_EQ(r.identifierOf(first), id1);
    const Tracked stranger(destroyed);
    EXPECT_EQ(r.identifierOf(&stranger), 0u);
    EXPECT_EQ(r.identifierOf(nullptr), 0u);

    EXPECT_FALSE(r.remove(77));
    EXPECT_EQ(r.count(), 2u);
    EXPECT_EQ(listed(r, 1), (std::vector<double>{1}));  // only the first n
    EXPECT_EQ(listed(r, 0), (std::vector<double>{}));
}

TEST(RegistryTest, ARegistryOfReferencesDestroysNothing) {
    int destroyed = 0;
    Tracked a(destroyed), b(destroyed);
    Registry<Tracked, Tracked*> r;
    const auto ida = r.add(&a);
    r.add(&b);
    EXPECT_EQ(r.find(ida), &a);
    EXPECT_EQ(r.identifierOf(&b), 2u);
    EXPECT_TRUE(r.remove(ida));
    r.clear();
    EXPECT_EQ(destroyed, 0);
    EXPECT_TRUE(r.empty());
}

TEST(RegistryTest, CounterWrapsPastZeroAndIdentifiersInUse) {
    constexpr auto maxId = std::numeric_limits<std::uint32_t>::max();
    int destroyed = 0;
    Registry<Tracked> r;
    // 1, 2 and 4 are in use when the counter wraps.
    for (int i = 0; i < 4; ++i) r.add(std::make_unique<Tracked>(destroyed));
    EXPECT_TRUE(r.remove(3));
    r.setNextIdentifierForTesting(maxId - 1);
    EXPECT_EQ(r.add(std::make_unique<Tracked>(destroyed)), maxId - 1);
    EXPECT_EQ(r.add(std::make_unique<Tracked>(destroyed)), maxId);
    EXPECT_EQ(r.add(std::make_unique<Tracked>(destroyed)), 3u);  // 0, 1 and 2 skipped
    EXPECT_EQ(r.add(std::make_unique<Tracked>(destroyed)), 5u);  // 4 skipped
    EXPECT_EQ(r.find(0), nullptr);

    // The hook follows the same rule: it never lands on 0 or on an identifier in use.
    r.setNextIdentifierForTesting(0);
    EXPECT_EQ(r.add(std::make_unique<Tracked>(destroyed)), 6u);
}

TEST(RegistryTest, WalkSeesRemovalsDuringTheWalk) {
    int destroyed = 0;
    Registry<Tracked> r;
    for (int i = 0; i < 4; ++i) r.add(std::make_unique<Tracked>(destroyed));
    std::vector<std::uint32_t> visited;
    r.forEach([&](std::uint32_t id, Tracked&) {
        visited.push_back(id);
        if (id == 2) {
            r.remove(3);                                       // not visited any more
            r.add(std::make_unique<Tracked>(destroyed));       // added during the walk: not visited
        }
    });
    EXPECT_EQ(visited, (std::vector<std::uint32_t>{1, 2, 4}));
}

TEST(RegistryTest, DestroyedObjectNoLongerFindsItsEntry) {
    // An owned object's destructor may look itself up; by then its entry is gone.
    struct SelfLookup {
        Registry<SelfLookup>* registry = nullptr;
        std::uint32_t* seen = nullptr;
        ~SelfLookup() { *seen = registry->identifierOf(this); }
    };
    Registry<SelfLookup> r;
    std::uint32_t seen = 99;
    auto object = std::make_unique<SelfLookup>();
    object->registry = &r;
    object->seen = &seen;
    const auto id = r.add(std::move(object));
    r.remove(id);
    EXPECT_EQ(seen, 0u);
}

}  // namespace
