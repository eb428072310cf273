/*
 * Items live in the collection's items_ vector, which owns them, and they join, leave and move
 * only through TCollection's private methods. Each insertion gives the item the next id and a
 * name, and sends cnAdded. Removal runs from the item's destructor or from SetCollection, and
 * sends cnExtracting. Every change ends in Changed, which calls Update(nullptr) only while no
 * update is open. Each item caches its last position, so Index and removal often skip a linear
 * search.
 */
#include "platform/ui/core/collection.h"

#include <algorithm>

#include "platform/ui/core/update_scope.h"

namespace ui {

namespace {

[[noreturn]] void IndexError(int index) {
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
}

}  // namespace

TCollectionItem::TCollectionItem(TCollection* collection) : collection_(collection) {}

TCollectionItem::~TCollectionItem() {
    // Only an inserted item is looked up. An item the collection's destructor already unlinked
    // skips this step.
    if (collection_ != nullptr && inserted_) collection_->RemoveItem(this);
}

void TCollectionItem::SetCollection(TCollection* collection) {
    // Nothing to do when the item is already inserted here, or when it is asked out of no
    // collection while already out of one.
    if (collection == collection_ && (inserted_ || collection == nullptr)) return;
    if (collection_ != nullptr && inserted_) collection_->RemoveItem(this);
    collection_ = collection;
    if (collection_ != nullptr) collection_->InsertItem(this);
}

int TCollectionItem::Index() const {
    if (collection_ == nullptr || !inserted_) return -1;
    const std::size_t position = collection_->PositionOf(this);
    return position < collection_->items_.size() ? static_cast<int>(position) : -1;
}

void TCollectionItem::SetIndex(int index) {
    if (collection_ == nullptr || !inserted_) return;
    collection_->MoveItem(this, index);
}

void TCollectionItem::SetDisplayName(const std::string& value) {
    (void)value;
    Changed(false);
}

void TCollectionItem::Changed(bool allItems) {
    // While an update is open, item changes are dropped; EndUpdate sends one whole-collection
    // Update instead.
    if (collection_ == nullptr || !inserted_ || collection_->UpdateCount() != 0) return;
    collection_->ItemChanged(allItems ? nullptr : this);
}

TCollection::TCollection(ItemFactory itemClass) : item_class_(std::move(itemClass)) {}

TCollection::~TCollection() {
    // Items are freed without notifications: the derived collection is already gone.
    ++update_count_;
    while (!items_.empty()) {
        TCollectionItem* item = items_.back();
        items_.pop_back();
        item->inserted_ = false;
        item->collection_ = nullptr;
        delete item;
    }
}

TCollectionItem* TCollection::Items(int index) const {
    if (index < 0 || index >= Count()) IndexError(index);
    return items_[static_cast<std::size_t>(index)];
}

TCollectionItem* TCollection::Add() {
    TCollectionItem* item = item_class_(this);
    try {
        InsertItem(item);
    } catch (...) {
        // A new item that never got inserted is freed here. Once inserted, it stays owned by the
        // collection even though the exception goes on.
        if (!item->inserted_) {
            item->collection_ = nullptr;
            delete item;
        }
        throw;
    }
    return item;
}

TCollectionItem* TCollection::Insert(int index) {
    if (index < 0 || index > Count()) IndexError(index);
    TCollectionItem* item = Add();
    // Add puts the item last, then SetIndex moves it. With Count 3, Insert(3) adds at 3, and the
    // clamp to 0..3 leaves it there.
    item->SetIndex(index);
    return item;
}

void TCollection::Delete(int index) {
    TCollectionItem* item = Items(index);
    // cnDeleting goes out first; the item's destructor then calls RemoveItem, which sends
    // cnExtracting.
    Notify(item, TCollectionNotification::cnDeleting);
    delete item;
}

void TCollection::Clear() {
    if (items_.empty()) return;
    WithinUpdate(*this, [&] {
        // The loop ends only because each delete shrinks items_ through the destructor's
        // RemoveItem.
        while (!items_.empty()) {
            TCollectionItem* item = items_.back();
            Notify(item, TCollectionNotification::cnDeleting);
            delete item;
        }
    });
}

TCollectionItem* TCollection::FindItemID(int id) const {
    for (TCollectionItem* item : items_) {
        if (item->id_ == id) return item;
    }
    return nullptr;
}

int TCollection::IndexOf(const TCollectionItem* item) const {
    // Any pointer may be asked about, also one already freed: it is compared, never read.
    const auto it = std::find(items_.begin(), items_.end(), item);
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

std::size_t TCollection::PositionOf(const TCollectionItem* item) const {
    const std::size_t hint = item->position_hint_;
    // A hint goes stale when an earlier item is removed or moved. The search then runs and
    // refreshes it.
    if (hint < items_.size() && items_[hint] == item) return hint;
    const auto position = static_cast<std::size_t>(std::find(items_.begin(), items_.end(), item) - items_.begin());
    if (position < items_.size()) item->position_hint_ = position;
    return position;
}

void TCollection::BeginUpdate() { ++update_count_; }

void TCollection::EndUpdate() {
    // An EndUpdate without a matching BeginUpdate is ignored.
    if (update_count_ == 0) return;
    --update_count_;
    Changed();
}

void TCollection::Assign(const TPersistent* source) {
    if (const auto* other = dynamic_cast<const TCollection*>(source)) {
        if (other == this) return;
        WithinUpdate(*this, [&] {
            Clear();
            for (TCollectionItem* item : other->items_) Add()->Assign(item);
        });
        return;
    }
    TPersistent::Assign(source);
}

void TCollection::Changed() {
    if (update_count_ == 0) Update(nullptr);
}

void TCollection::InsertItem(TCollectionItem* item) {
    items_.push_back(item);
    item->position_hint_ = items_.size() - 1;
    item->collection_ = this;
    item->inserted_ = true;
    item->id_ = next_id_++;
    SetItemName(item);
    Notify(item, TCollectionNotification::cnAdded);
    Changed();
}

void TCollection::RemoveItem(TCollectionItem* item) {
    // An item is in its collection once; the last one, as Clear frees them, leaves at no cost.
    const std::size_t position = PositionOf(item);
    if (position < items_.size()) items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(position));
    item->inserted_ = false;
    item->collection_ = nullptr;
    Notify(item, TCollectionNotification::cnExtracting);
    Changed();
}

void TCollection::MoveItem(TCollectionItem* item, int index) {
    const std::size_t position = PositionOf(item);
    if (position >= items_.size()) return;
    const int current = static_cast<int>(position);
    // With 5 items, SetIndex(9) moves to 4 and SetIndex(-2) to 0.
    index = std::clamp(index, 0, Count() - 1);
    if (index == current) return;
    // Erasing first shifts the later items down, so inserting at index puts the item exactly at
    // index in the final order.
    items_.erase(items_.begin() + current);
    items_.insert(items_.begin() + index, item);
    item->position_hint_ = static_cast<std::size_t>(index);
    Changed();
}

void TCollection::ItemChanged(TCollectionItem* item) { Update(item); }

}  // namespace ui
