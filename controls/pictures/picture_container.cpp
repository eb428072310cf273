/*
 * Keeps a form's named pictures as collection items, each owning one markup picture, and finds a
 * picture by name. Changes to an item's name or picture are reported to the collection. The
 * collection counts them together with additions, removals and moves.
 */
#include "controls/pictures/picture_container.h"

#include "platform/ui/core/sysutils.h"

namespace pictures {

TPictureItem::TPictureItem(ui::TCollection* collection)
    : ui::TCollectionItem(collection), picture_(std::make_unique<THTMLPicture>()) {
    // A picture change is reported as an item change, so it reaches TPictureCollection::Update and
    // raises Changes.
    picture_->OnChange = [this](ui::TPersistent*) { Changed(false); };
}

// The picture is destroyed after this body, so its hook must not call back into a half-destroyed
// item.
TPictureItem::~TPictureItem() { picture_->OnChange = nullptr; }

void TPictureItem::SetName(const std::string& name) {
    name_ = name;
    Changed(false);
}

void TPictureItem::Assign(const ui::TPersistent* source) {
    if (const auto* item = dynamic_cast<const TPictureItem*>(source)) {
        name_ = item->name_;
        tag_ = item->tag_;
        picture_->Assign(item->picture_.get());
        return;
    }
    ui::TCollectionItem::Assign(source);
}

TPictureCollection::TPictureCollection(ui::TPersistent* owner)
    : ui::TOwnedCollection(owner, ui::ItemClass<TPictureItem>()) {}

void TPictureCollection::Update(ui::TCollectionItem*) { ++changes_; }

void TPictureCollection::Notify(ui::TCollectionItem*, ui::TCollectionNotification) { ++changes_; }

TPictureContainer::TPictureContainer(ui::TComponent* owner)
    : ui::TComponent(owner), items_(std::make_unique<TPictureCollection>(this)) {}

TPictureContainer::~TPictureContainer() = default;

THTMLPicture* TPictureContainer::FindPicture(const std::string& name) {
    const std::string wanted = ui::UpperCase(name);
    for (int i = 0; i < items_->Count(); ++i) {
        TPictureItem* item = items_->Items(i);
        // Both sides are upper-cased, so "Logo" finds an item named "LOGO"; the first match wins.
        if (ui::UpperCase(item->Name()) == wanted) return &item->Picture();
    }
    return nullptr;
}

}  // namespace pictures
