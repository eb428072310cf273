/*
 * Checks TCollection's bookkeeping. Item ids stay with their items and are never reused. Index
 * moves are clamped and each real move sends one update. Cached indexes stay right through a long
 * fixed mix of changes, checked against a plain list. Nested update brackets send one update, and
 * freeing an item directly takes it out with a notification. Recording counts Update calls and
 * keeps every Notify action for the tests to compare.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/ui/core/collection.h"

namespace ui {
namespace {

struct Named : TCollectionItem {
    explicit Named(TCollection* c) : TCollectionItem(c) {}
    std::string text;
};

// Records the update notifications a collection sends.
class Recording : public TCollection {
public:
    // The collection is made with ItemClass<Named>(), the item type its Add and Insert are given.
    Recording() : TCollection(ItemClass<Named>()) {}
    int updates = 0;
    std::vector<TCollectionNotification> notes;

protected:
    // Counts every update the collection sends, whatever item it names.
    void Update(TCollectionItem*) override { ++updates; }
    // Keeps each notification in order, so a test can compare the exact sequence.
    void Notify(TCollectionItem*, TCollectionNotification action) override { notes.push_back(action); }
};

TEST(Collection, IdsStayWithTheirItemsAndGrow) {
    Recording c;
    TCollectionItem* a = c.Add();
    TCollectionItem* b = c.Add();
    TCollectionItem* d = c.Add();
    EXPECT_EQ(a->ID(), 0);
    EXPECT_EQ(d->ID(), 2);
    // Deleting index 1 takes out b. d moves to index 1 but keeps id 2.
    c.Delete(1);
    (void)b;
    EXPECT_EQ(c.Add()->ID(), 3);  // ids are never reused
    // FindItemID searches by id, not position: id 2 still finds d, and the deleted id 1 finds
    // nothing.
    EXPECT_EQ(c.FindItemID(2), d);
    EXPECT_EQ(c.FindItemID(1), nullptr);
    // Items checks its index: three items remain, so 4 and -1 are out of range.
    EXPECT_THROW(c.Items(4), EListError);
    EXPECT_THROW(c.Items(-1), EListError);
}

TEST(Collection, IndexMovesClampAndNotify) {
    Recording c;
    std::vector<TCollectionItem*> items;
    for (int i = 0; i < 4; ++i) items.push_back(c.Add());
    // Reset so that the updates sent by the four Adds are not counted.
    c.updates = 0;
    items[3]->SetIndex(0);
    EXPECT_EQ(c.IndexOf(items[3]), 0);
    EXPECT_EQ(c.IndexOf(items[0]), 1);
    // Moving the last item to the front shifts the others down by one place and sends exactly one
    // update.
    EXPECT_EQ(c.updates, 1);
    items[3]->SetIndex(99);  // clamped to the end
    EXPECT_EQ(items[3]->Index(), 3);
    // The clamped move above counted one more update; setting the index the item already has sends
    // none, so the count stays at 2.
    items[3]->SetIndex(3);  // no move: no update
    EXPECT_EQ(c.updates, 2);
}

// An item remembers where it stood to answer its index without a search; whatever moves around
// it (inserts and deletes before it, moves, a trip to another collection), the answer is where
// it is now. Checked against a plain list after every step of a long fixed mix of changes.
TEST(Collection, IndexesStayRightWhateverMovesAroundThem) {
    Recording c;
    Recording other;
    std::vector<TCollectionItem*> model;
    // A fixed seed and a plain linear congruential step give the same mix on every run. The shift
    // drops the low bits, which repeat with short periods.
    std::uint32_t seed = 12345;
    auto next = [&seed](std::size_t bound) {
        seed = seed * 1103515245u + 12345u;
        return bound == 0 ? 0 : static_cast<std::size_t>((seed >> 8) % bound);
    };
    for (int step = 0; step < 600; ++step) {
        const std::size_t n = model.size();
        // With fewer than 4 items only Add (0) and Insert (1) are drawn, so the list grows before
        // anything removes from it. Otherwise 0 to 6, with 6 taken by default.
        switch (next(n < 4 ? 2 : 7)) {
        case 0:
            model.push_back(c.Add());
            break;
        case 1: {
            // n + 1 choices, so an insert may also land just past the last item.
            const std::size_t at = next(n + 1);
            model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), c.Insert(static_cast<int>(at)));
            break;
        }
        case 2: {
            const std::size_t at = next(n);
            c.Delete(static_cast<int>(at));
            model.erase(model.begin() + static_cast<std::ptrdiff_t>(at));
            break;
        }
        case 3: {
            const std::size_t from = next(n);
            const std::size_t to = next(n);
            TCollectionItem* item = model[from];
            // SetIndex agrees with removing the item and reinserting it at `to` in the plain list,
            // for moves in either direction.
            item->SetIndex(static_cast<int>(to));
            model.erase(model.begin() + static_cast<std::ptrdiff_t>(from));
            model.insert(model.begin() + static_cast<std::ptrdiff_t>(to), item);
            break;
        }
        case 4: {
            // Out to another collection and back: it comes back last.
            const std::size_t from = next(n);
            TCollectionItem* item = model[from];
            item->SetCollection(&other);
            EXPECT_EQ(item->Index(), other.Count() - 1);
            item->SetCollection(&c);
            model.erase(model.begin() + static_cast<std::ptrdiff_t>(from));
            model.push_back(item);
            break;
        }
        case 5: {
            const std::size_t at = next(n);
            // Freeing an item on its own must take it out of the collection, as
            // FreeingAnItemTakesItOutAndNotifies checks.
            delete model[at];
            model.erase(model.begin() + static_cast<std::ptrdiff_t>(at));
            break;
        }
        default:
            // The last items leave as Clear takes them, from the end.
            delete model.back();
            model.pop_back();
            break;
        }
        // The count and every index are compared after each step, so a stale cached index fails at
        // the step that caused it.
        ASSERT_EQ(c.Count(), static_cast<int>(model.size())) << "step " << step;
        for (std::size_t i = 0; i < model.size(); ++i) {
            ASSERT_EQ(model[i]->Index(), static_cast<int>(i)) << "step " << step;
            ASSERT_EQ(c.Items(static_cast<int>(i)), model[i]) << "step " << step;
        }
    }
    // The mix must leave more than four items behind, so that Clear below has something to take.
    EXPECT_GT(model.size(), 4u);
    c.Clear();
    EXPECT_EQ(c.Count(), 0);
}

TEST(Collection, UpdateBracketsSendOneUpdate) {
    Recording c;
    c.BeginUpdate();
    c.BeginUpdate();
    // Inside the brackets, five Adds and a Delete send no update.
    for (int i = 0; i < 5; ++i) c.Add();
    c.Delete(0);
    c.EndUpdate();
    EXPECT_EQ(c.updates, 0);
    // Only the outermost EndUpdate sends the single update.
    c.EndUpdate();
    EXPECT_EQ(c.updates, 1);
    c.EndUpdate();  // unbalanced: ignored
    EXPECT_EQ(c.updates, 1);
    // Five added and one deleted leave four.
    EXPECT_EQ(c.Count(), 4);
}

TEST(Collection, FreeingAnItemTakesItOutAndNotifies) {
    Recording c;
    TCollectionItem* a = c.Add();
    c.Add();
    c.notes.clear();
    delete a;
    EXPECT_EQ(c.Count(), 1);
    // Freeing an item directly sends only cnExtracting for it.
    EXPECT_EQ(c.notes, std::vector<TCollectionNotification>{TCollectionNotification::cnExtracting});
    c.notes.clear();
    c.Clear();
    EXPECT_EQ(c.Count(), 0);
    // Clear sends cnDeleting before anything else it sends.
    EXPECT_EQ(c.notes.front(), TCollectionNotification::cnDeleting);
}

TEST(Collection, DisplayNameDefaultsToTheClassName) {
    Recording c;
    // The expected name is that of the base item class, though the collection was made with Named.
    EXPECT_EQ(c.Add()->GetDisplayName(), "TCollectionItem");
}

}  // namespace
}  // namespace ui
