/*
 * Holds the values behind a card list: items that store one typed value each and convert it on
 * read and write, the item lists that own them, the cards that own those lists, and the collection
 * of cards tied to a host. An item change climbs from the item to its list, its card and the cards
 * collection, which re-checks the item's visibility, lays the card out again and tells the host.
 * Item lists refuse structural edits unless PermitEdit is set, so the code that matches a card's
 * items to the host's template opens that permission for the length of the edit. Layout,
 * rating-picture places and appearance all read the host's template and state appearances, and
 * each step does nothing when a card has no host.
 */
#include "controls/cardlist/cards.h"

#include <algorithm>
#include <cmath>

#include "controls/cardlist/card_list_host.h"
#include "platform/ui/core/update_scope.h"

namespace cardlist {

namespace {

using DT = TFineCardItemDataType;

using ui::Store;

// Round for conversions that must not fail: a value out of the integer range reads as 0.
bool TryRound(double value, int& out) {
    // Rejects NaN, infinities and any value that would round past the int range: 2147483647.4
    // passes, 2147483647.5 does not.
    if (!std::isfinite(value) || value >= 2147483647.5 || value < -2147483648.5) return false;
    out = static_cast<int>(ui::Round(value));
    return true;
}

// Any non-empty text other than kFalseText counts as true, compared in upper case, so text of any
// other wording reads as true.
bool TextIsTrue(const std::string& text) {
    return !text.empty() && ui::AnsiUpperCase(text) != ui::AnsiUpperCase(kFalseText);
}

// Runs `body` within an update of `target`, or without one when there is no target.
template <typename Target, typename Body>
void WithinUpdateOf(Target* target, Body&& body) {
    if (target != nullptr) {
        ui::WithinUpdate(*target, body);
    } else {
        body();
    }
}

// Lets an item list be edited while it lives, and puts the permission back as it was.
class EditPermitted {
public:
    // Saves the current permission first, so nested guards each put back the value they found.
    explicit EditPermitted(TFineCardItemList& items) : items_(items), saved_(items.PermitEdit) {
        items.PermitEdit = true;
    }
    ~EditPermitted() { items_.PermitEdit = saved_; }
    EditPermitted(const EditPermitted&) = delete;
    EditPermitted& operator=(const EditPermitted&) = delete;

private:
    TFineCardItemList& items_;
    bool saved_;
};

}  // namespace

// --- TFineCardItem ---------------------------------------------------------------------------

TFineCardItem::TFineCardItem(ui::TCollection* collection)
    : ui::TCollectionItem(collection), picture_(std::make_unique<ui::TPicture>()) {
    // A picture change goes through Changed, so it reaches the cards collection like any value
    // change.
    picture_->OnChange = [this](ui::TPersistent*) { Changed(); };
}

// The callback is cleared first, so the picture, which is destroyed after this body, cannot call
// Changed on an item that is being torn down.
TFineCardItem::~TFineCardItem() { picture_->OnChange = nullptr; }

TFineCardItemList* TFineCardItem::List() const { return dynamic_cast<TFineCardItemList*>(Collection()); }

TFineCard* TFineCardItem::Card() const {
    TFineCardItemList* list = List();
    return list != nullptr ? list->Card() : nullptr;
}

// Does nothing unless the item sits in a list, the list in a card and the card in a cards
// collection; otherwise ItemChanged re-checks visibility, lays the card out and refreshes the
// host.
void TFineCardItem::Changed() {
    TFineCard* card = Card();
    TFineCards* cards = card != nullptr ? card->Cards() : nullptr;
    if (cards != nullptr) cards->ItemChanged(card, this);
}

std::string TFineCardItem::AsString() const {
    switch (data_type_) {
    case DT::idtString:
        return text_value_;
    case DT::idtFloat:
        try {
            // A format that FormatFloat rejects yields an empty text rather than an exception.
            return ui::FormatFloat(format_, float_value_);
        } catch (const ui::Exception&) {
            return std::string();
        }
    case DT::idtInteger:
        return ui::IntToStr(int_value_);
    case DT::idtBoolean:
        return bool_value_ ? kTrueText : kFalseText;
    case DT::idtDate:
        return ui::DateToStr(date_value_);
    case DT::idtTime:
        return ui::TimeToStr(time_value_);
    case DT::idtImage:
        return std::string();
    }
    return std::string();
}

double TFineCardItem::AsFloat() const {
    switch (data_type_) {
    case DT::idtString: {
        double v = 0;
        // Text that does not parse as a number reads as 0.
        return ui::TryStrToFloat(text_value_, v) ? v : 0.0;
    }
    case DT::idtFloat:
        return float_value_;
    case DT::idtInteger:
        return int_value_;
    case DT::idtBoolean:
        return bool_value_ ? 1.0 : 0.0;
    case DT::idtDate:
        return date_value_;
    case DT::idtTime:
        return time_value_;
    case DT::idtImage:
        return 0.0;
    }
    return 0.0;
}

int TFineCardItem::AsInteger() const {
    int v = 0;
    switch (data_type_) {
    case DT::idtString:
        return ui::TryStrToInt(text_value_, v) ? v : 0;
    case DT::idtFloat:
        // Floats, dates and times are rounded with ui::Round; any value TryRound rejects reads as
        // 0.
        return TryRound(float_value_, v) ? v : 0;
    case DT::idtInteger:
        return int_value_;
    case DT::idtBoolean:
        return bool_value_ ? 1 : 0;
    case DT::idtDate:
        return TryRound(date_value_, v) ? v : 0;
    case DT::idtTime:
        return TryRound(time_value_, v) ? v : 0;
    case DT::idtImage:
        return 0;
    }
    return 0;
}

bool TFineCardItem::AsBoolean() const {
    switch (data_type_) {
    case DT::idtString:
        // A text item reads as true by the same rule SetAsString uses for boolean items.
        return TextIsTrue(text_value_);
    case DT::idtFloat:
        return float_value_ != 0.0;
    case DT::idtInteger:
        return int_value_ != 0;
    case DT::idtBoolean:
        return bool_value_;
    case DT::idtDate:
    // Dates, times and images never read as true.
    case DT::idtTime:
    case DT::idtImage:
        return false;
    }
    return false;
}

// Dates and times read a text each by their own format; every other kind converts alike.
ui::TDateTime TFineCardItem::AsDateTime(bool (*parse)(const std::string&, ui::TDateTime&)) const {
    switch (data_type_) {
    case DT::idtString: {
        ui::TDateTime v = 0;
        // Text that the given parser rejects reads as 0; booleans also read as 0 here, unlike
        // AsFloat, which turns true into 1.
        return parse(text_value_, v) ? v : 0.0;
    }
    case DT::idtFloat:
        return float_value_;
    case DT::idtInteger:
        return int_value_;
    case DT::idtDate:
        return date_value_;
    case DT::idtTime:
        return time_value_;
    case DT::idtBoolean:
    case DT::idtImage:
        return 0.0;
    }
    return 0.0;
}

ui::TDateTime TFineCardItem::AsDate() const { return AsDateTime(ui::TryStrToDate); }

ui::TDateTime TFineCardItem::AsTime() const { return AsDateTime(ui::TryStrToTime); }

// The stored value keeps its data type: the text is parsed into it, and text that does not parse
// leaves the old value. Changed still fires in that case for every kind but images, which ignore
// the call and send no notice.
void TFineCardItem::SetAsString(const std::string& value) {
    switch (data_type_) {
    case DT::idtString:
        text_value_ = value;
        break;
    case DT::idtFloat: {
        double v = 0;
        if (ui::TryStrToFloat(value, v)) float_value_ = v;
        break;
    }
    case DT::idtInteger: {
        int v = 0;
        if (ui::TryStrToInt(value, v)) int_value_ = v;
        break;
    }
    case DT::idtBoolean:
        bool_value_ = TextIsTrue(value);
        break;
    case DT::idtDate: {
        ui::TDateTime v = 0;
        if (ui::TryStrToDate(value, v)) date_value_ = v;
        break;
    }
    case DT::idtTime: {
        ui::TDateTime v = 0;
        if (ui::TryStrToTime(value, v)) time_value_ = v;
        break;
    }
    case DT::idtImage:
        return;
    }
    Changed();
}

// FloatToStr gives the text that a string item stores; other kinds take the number itself.
void TFineCardItem::SetAsFloat(double value) { StoreNumber(value, ui::FloatToStr(value)); }

// Store reports whether the value changed, so Changed fires only on a real change. Image items
// ignore the value.
void TFineCardItem::SetAsInteger(int value) {
    bool changed = false;
    switch (data_type_) {
    case DT::idtString:
        changed = Store(text_value_, ui::IntToStr(value));
        break;
    case DT::idtFloat:
        changed = Store(float_value_, static_cast<double>(value));
        break;
    case DT::idtInteger:
        changed = Store(int_value_, value);
        break;
    case DT::idtBoolean:
        changed = Store(bool_value_, value != 0);
        break;
    case DT::idtDate:
        changed = Store(date_value_, static_cast<double>(value));
        break;
    case DT::idtTime:
        changed = Store(time_value_, static_cast<double>(value));
        break;
    case DT::idtImage:
        return;
    }
    if (changed) Changed();
}

void TFineCardItem::SetAsBoolean(bool value) {
    switch (data_type_) {
    case DT::idtString:
        // Unlike SetAsInteger, every kind but a boolean item notifies even when nothing changed;
        // dates, times and images notify without taking the value.
        text_value_ = value ? kTrueText : kFalseText;
        break;
    case DT::idtFloat:
        float_value_ = value ? 1.0 : 0.0;
        break;
    case DT::idtInteger:
        int_value_ = value ? 1 : 0;
        break;
    case DT::idtBoolean:
        if (!Store(bool_value_, value)) return;
        break;
    case DT::idtDate:
    case DT::idtTime:
    case DT::idtImage:
        break;  // they keep their value
    }
    Changed();
}

void TFineCardItem::SetAsDate(ui::TDateTime value) { StoreNumber(value, ui::DateToStr(value)); }

void TFineCardItem::SetAsTime(ui::TDateTime value) { StoreNumber(value, ui::TimeToStr(value)); }

// Floats, dates and times are stored alike; only a text item shows which of them it was given.
void TFineCardItem::StoreNumber(double value, const std::string& as_text) {
    bool changed = false;
    switch (data_type_) {
    case DT::idtString:
        changed = Store(text_value_, as_text);
        break;
    case DT::idtFloat:
        changed = Store(float_value_, value);
        break;
    case DT::idtInteger: {
        int v = 0;
        // A value TryRound rejects leaves the integer as it was and sends no notice.
        if (TryRound(value, v)) changed = Store(int_value_, v);
        break;
    }
    case DT::idtBoolean:
        changed = Store(bool_value_, value != 0.0);
        break;
    case DT::idtDate:
        changed = Store(date_value_, value);
        break;
    case DT::idtTime:
        changed = Store(time_value_, value);
        break;
    case DT::idtImage:
        return;
    }
    if (changed) Changed();
}

bool TFineCardItem::PictureEmpty() const {
    const ui::TGraphic* g = picture_->Graphic();
    // No graphic at all counts as empty, the same as an empty graphic.
    return g == nullptr || g->Empty();
}

void TFineCardItem::LoadPictureFrom(const std::string& file_name) {
    try {
        picture_->LoadFromFile(file_name);
    } catch (const ui::Exception&) {
        // A file that fails to load leaves the item with no graphic instead of the previous one.
        picture_->SetGraphic(static_cast<const ui::TGraphic*>(nullptr));
    }
}

void TFineCardItem::SetItemObject(ui::TPersistent* object) {
    // Returning on the same object keeps an owned object from being freed by reset and then held
    // again.
    if (object == item_object_) return;
    // Frees the previously owned object, if any, before the pointer moves on.
    owned_object_.reset();
    item_object_ = object;
    // The new object is owned only while owns_item_object_ is set; otherwise the item just refers
    // to it.
    if (owns_item_object_) owned_object_.reset(object);
}

void TFineCardItem::SetOwnsItemObject(bool owns) {
    owns_item_object_ = owns;
    if (owns && owned_object_ == nullptr) {
        // Switching ownership on adopts the object already referred to, which may be null.
        owned_object_.reset(item_object_);
    } else if (!owns) {
        (void)owned_object_.release();  // the caller takes the object back
    }
}

// Copies the source's value converted into this item's own data type, plus Hint, Tag and the item
// object; the name, data type and format stay. A source of another class goes to the base Assign.
void TFineCardItem::Assign(const ui::TPersistent* source) {
    const auto* o = dynamic_cast<const TFineCardItem*>(source);
    if (o == nullptr) {
        ui::TCollectionItem::Assign(source);
        return;
    }
    if (o == this) return;
    try {
        switch (data_type_) {
        case DT::idtString:
            text_value_ = o->AsString();
            break;
        case DT::idtFloat:
            float_value_ = o->AsFloat();
            break;
        case DT::idtInteger:
            int_value_ = o->AsInteger();
            break;
        case DT::idtBoolean:
            bool_value_ = o->AsBoolean();
            break;
        case DT::idtDate:
            date_value_ = o->AsDate();
            break;
        case DT::idtTime:
            time_value_ = o->AsTime();
            break;
        case DT::idtImage: {
            // OnChange is parked while the picture is copied, so the copy does not fire Changed
            // before the single notice at the end.
            auto saved = std::move(picture_->OnChange);
            picture_->OnChange = nullptr;
            try {
                picture_->Assign(o->picture_.get());
            } catch (const std::exception&) {
                // A picture that cannot be copied leaves the old one.
            }
            picture_->OnChange = std::move(saved);
            break;
        }
        }
        Hint = o->Hint;
        Tag = o->Tag;
        // The object moves with its ownership: two owners would free it twice. An object this
        // item owns and the source only refers to stays owned here, so it is not freed under
        // both items.
        if (owned_object_ != nullptr && owned_object_.get() == o->item_object_) {
            item_object_ = o->item_object_;
        } else {
            owned_object_.reset();
            item_object_ = o->item_object_;
            owns_item_object_ = o->owns_item_object_;
            if (o->owned_object_ != nullptr) {
                owned_object_ = std::move(o->owned_object_);
                o->owns_item_object_ = false;
            }
        }
    } catch (...) {
        // A failure still sends a change notice for whatever was copied before it, then passes the
        // exception on.
        Changed();
        throw;
    }
    Changed();
}

// --- TFineCardItemList -----------------------------------------------------------------------

TFineCardItemList::TFineCardItemList(TFineCard* card) : ui::TCollection(ui::ItemClass<TFineCardItem>()), card_(card) {}

TFineCardItemList::~TFineCardItemList() { PermitEdit = true; }

// Linear search; the first item of that name wins, and null means none has it.
TFineCardItem* TFineCardItemList::ItemByName(const std::string& name) const {
    for (int i = 0; i < Count(); ++i) {
        if (Items(i)->Name() == name) return Items(i);
    }
    return nullptr;
}

// All structural edits and BeginUpdate/EndUpdate pass through here, so code that must change a
// card's items wraps itself in EditPermitted.
void TFineCardItemList::Check(const char* operation) const {
    if (!PermitEdit) throw ECardItemListError(std::string("''") + operation + "'' operation is not allowed");
}

TFineCardItem* TFineCardItemList::Add() {
    Check("Add");
    return static_cast<TFineCardItem*>(ui::TCollection::Add());
}
TFineCardItem* TFineCardItemList::Insert(int index) {
    Check("Insert");
    return static_cast<TFineCardItem*>(ui::TCollection::Insert(index));
}
void TFineCardItemList::Delete(int index) {
    Check("Delete");
    ui::TCollection::Delete(index);
}
void TFineCardItemList::Clear() {
    Check("Clear");
    ui::TCollection::Clear();
}
void TFineCardItemList::BeginUpdate() {
    Check("BeginUpdate");
    ui::TCollection::BeginUpdate();
}
void TFineCardItemList::EndUpdate() {
    Check("EndUpdate");
    ui::TCollection::EndUpdate();
}

// Copies values pair by pair up to the shorter count and never adds or removes items: a list of 5
// given a source of 3 changes its first 3 items and keeps the other 2.
void TFineCardItemList::Assign(const ui::TPersistent* source) {
    const auto* o = dynamic_cast<const TFineCardItemList*>(source);
    if (o == nullptr) {
        ui::TCollection::Assign(source);
        return;
    }
    if (o == this) return;
    // Assigning runs BeginUpdate and EndUpdate, which Check would refuse without the permission.
    const EditPermitted permitted(*this);
    ui::WithinUpdate(*this, [&] {
        const int n = std::min(Count(), o->Count());
        for (int i = 0; i < n; ++i) Items(i)->Assign(o->Items(i));
    });
}

// --- TFineCard -------------------------------------------------------------------------------

TFineCard::TFineCard(ui::TCollection* collection) : ui::TCollectionItem(collection) {
    TFineCards* cards = Cards();
    // The items and appearance are built inside an update of the owning collection, which may be
    // absent while the card is still unattached.
    WithinUpdateOf(cards, [&] {
        items_ = std::make_unique<TFineCardItemList>(this);
        appearance_ = std::make_unique<TFineCardAppearance>();
        // The appearance is switched back on whenever a change turns it off, and every change asks
        // the host to repaint.
        appearance_->OnChange = [this](ui::TPersistent*, bool) {
            if (!appearance_->Enabled()) appearance_->SetEnabled(true);
            if (CardListHost* list = CardList()) list->RequestPaint();
        };
        // A new card gets items matching the template, then its layout, then the appearance for
        // its state, in that order.
        if (cards != nullptr) {
            cards->SyncItems(this);
            cards->LayoutCard(this);
            cards->ApplyCardAppearance(this);
        }
    });
}

TFineCard::~TFineCard() {
    // The callback is dropped before the host hears that the card is leaving, so an appearance
    // change from here on does not reach the host.
    if (appearance_) appearance_->OnChange = nullptr;
    if (CardListHost* list = CardList()) list->CardLeaving(this);
}

TFineCards* TFineCard::Cards() const { return dynamic_cast<TFineCards*>(Collection()); }

CardListHost* TFineCard::CardList() const {
    TFineCards* cards = Cards();
    return cards != nullptr ? cards->List() : nullptr;
}

// Copies caption, hint, tag, visibility and item values within one update of the host; selection
// and the selected item index are not copied.
void TFineCard::Assign(const ui::TPersistent* source) {
    const auto* o = dynamic_cast<const TFineCard*>(source);
    if (o == nullptr) {
        ui::TCollectionItem::Assign(source);
        return;
    }
    if (o == this) return;
    WithinUpdateOf(CardList(), [&] {
        SetCaption(o->caption_);
        Hint = o->Hint;
        Tag = o->Tag;
        Visible = o->Visible;
        items_->Assign(o->items_.get());
    });
}

void TFineCard::SetCaption(const std::string& value) {
    // Store reports whether the caption changed; an unchanged caption causes no host work.
    if (!Store(caption_, value)) return;
    if (CardListHost* list = CardList()) {
        list->CardChanged(this, nullptr, false);
        list->RefreshList(kRearrange);
    }
}

void TFineCard::SetSelected(bool value) {
    if (value == selected_) return;
    selected_ = value;
    CardListHost* list = CardList();
    // Deselecting a card also forgets its selected item index.
    if (!value) {
        item_index_ = -1;
        if (list != nullptr) list->CardDeselected(this);
    } else if (list != nullptr) {
        list->CardSelected(this);
    }
    // Selection can change which state appearance the card shows, so it is applied again.
    if (TFineCards* cards = Cards()) cards->ApplyCardAppearance(this);
    NotifySelectionChange();
}

void TFineCard::SetItemIndex(int value) {
    // Ignored when the card is not selected, the index is unchanged, or it is past the last item:
    // with 3 items, index 3 is refused. An index of -1 only clears the old item's selection.
    if (value == item_index_ || !selected_ || value > items_->Count() - 1) return;
    // The old index is checked against the current count before use, since the item list can have
    // shrunk.
    if (item_index_ >= 0 && item_index_ < items_->Count()) items_->Items(item_index_)->Selected = false;
    item_index_ = value;
    if (value >= 0) items_->Items(value)->Selected = true;
    NotifySelectionChange();
}

void TFineCard::NotifySelectionChange() {
    TFineCards* cards = Cards();
    CardListHost* list = CardList();
    if (cards == nullptr || list == nullptr) return;
    // RepaintOnChange decides only the repaint; the host hears about the selection change every
    // time.
    if (cards->RepaintOnChange()) list->RequestPaint();
    list->SelectionChanged();
}

// Lays cells left to right from the rectangle's top-left and wraps when x reaches Right -
// hor_spacing - 5. With Left 0, Right 100, spacing 5 and 20-pixel cells the wrap point is 90, so
// cells start at 0, 20, 40, 60 and 80 and the sixth goes to the next row. Placing stops after
// count cells or once a row would start below Bottom; a cell of zero or negative size gives no
// places.
std::vector<ui::TRect> RatingPicturePlaces(const ui::TRect& value, ui::TSize cell, int hor_spacing, int count) {
    std::vector<ui::TRect> places;
    if (cell.cx <= 0 || cell.cy <= 0) return places;
    const int row_end = value.Right - hor_spacing - 5;
    int x = value.Left;
    int y = value.Top;
    for (int n = 1; n <= count && y <= value.Bottom; ++n) {
        places.push_back(ui::Bounds(x, y, cell.cx, cell.cy));
        x += cell.cx;
        if (x >= row_end) {
            x = value.Left;
            y += cell.cy;
        }
    }
    return places;
}

// Finds where the n-th rating picture (counting from 1) would go; if fewer than n cells fit, or
// any argument is out of range, the result is the all -1 rectangle.
ui::TRect TFineCard::RatingPictureRect(int itemIndex, int n) const {
    const ui::TRect none{-1, -1, -1, -1};
    CardListHost* list = CardList();
    if (list == nullptr || itemIndex < 0 || itemIndex >= items_->Count() || n < 1) return none;
    const std::vector<ui::TRect> places = RatingPicturePlaces(items_->Items(itemIndex)->ValueClientRect,
                                                              list->RatingPictureSize(), list->CardHorSpacing(), n);
    return static_cast<int>(places.size()) == n ? places.back() : none;
}

// Returns the 1-based number of the rating cell that holds the point, using the template item's
// rating count, or -1 when no cell does or the indexes are out of range.
int TFineCard::RatingAtPoint(int itemIndex, int x, int y) const {
    const CardListHost* list = CardList();
    if (list == nullptr || itemIndex < 0 || itemIndex >= items_->Count()) return -1;
    const TFineCardTemplateItems& tis = list->CardTemplate().Items();
    if (itemIndex >= tis.Count()) return -1;
    const std::vector<ui::TRect> places =
        RatingPicturePlaces(items_->Items(itemIndex)->ValueClientRect, list->RatingPictureSize(),
                            list->CardHorSpacing(), tis.Items(itemIndex)->RatingCount());
    for (std::size_t i = 0; i < places.size(); ++i) {
        if (places[i].Contains(ui::Point(x, y))) return static_cast<int>(i) + 1;
    }
    return -1;
}

// --- TFineCards ------------------------------------------------------------------------------

TFineCards::TFineCards(CardListHost* list) : ui::TCollection(ui::ItemClass<TFineCard>()), list_(list) {}

TFineCards::~TFineCards() = default;

TFineCard* TFineCards::Add() {
    auto* card = static_cast<TFineCard*>(ui::TCollection::Add());
    // Each item's visibility is evaluated once the card, whose constructor already synced its
    // items to the template, is in place.
    for (int i = 0; i < card->Items().Count(); ++i) EvaluateItemVisibility(card, i);
    if (OnCardAdded) OnCardAdded(this, card);
    return card;
}

TFineCard* TFineCards::Insert(int index) {
    auto* card = static_cast<TFineCard*>(ui::TCollection::Insert(index));
    if (OnCardAdded) OnCardAdded(this, card);
    return card;
}

void TFineCards::Clear() {
    // The host lets go of its view cards before the collection frees the cards they refer to.
    if (list_ != nullptr) list_->ClearViewCards();
    ui::TCollection::Clear();
}

void TFineCards::SetRepaintOnChange(bool value) {
    repaint_on_change_ = value;
    if (value && list_ != nullptr) list_->RequestPaint();
}

void TFineCards::Update(ui::TCollectionItem* item) {
    (void)item;
    // Any collection update just tells the host that the cards changed; the item is not looked at.
    if (list_ != nullptr) list_->CardsChanged();
}

void TFineCards::Notify(ui::TCollectionItem* item, ui::TCollectionNotification action) {
    // Only the pointer is used: on extraction the card's own part is already gone.
    if (action != ui::TCollectionNotification::cnAdded && list_ != nullptr) {
        // Each action other than an addition is reported to the host.
        list_->CardRemoved(static_cast<const void*>(item));
    }
}

// A null card means every card in the collection.
void TFineCards::SyncItems(TFineCard* card) {
    if (card != nullptr) {
        SyncOne(card);
        return;
    }
    for (int i = 0; i < Count(); ++i) SyncOne(Items(i));
}

void TFineCards::SyncOne(TFineCard* card) {
    if (list_ == nullptr) return;
    const TFineCardTemplateItems& tis = list_->CardTemplate().Items();
    TFineCardItemList& items = card->Items();
    // Builds the item for template position t at list position at, appending when at is past the
    // end. Name, type and format are set directly; a non-empty default value is then loaded as a
    // picture file for image items or parsed by SetAsString for the rest.
    auto make_item = [&](int t, int at) {
        TFineCardItem* item = at >= items.Count() ? items.Add() : items.Insert(at);
        const TFineCardTemplateItem* ti = tis.Items(t);
        item->name_ = ti->Name();
        item->data_type_ = ti->DataType();
        item->format_ = ti->Format();
        if (item->data_type_ == TFineCardItemDataType::idtImage && !ti->DefaultValue().empty()) {
            item->LoadPictureFrom(ti->DefaultValue());
        } else if (!ti->DefaultValue().empty()) {
            item->SetAsString(ti->DefaultValue());
        }
    };
    // The whole sync runs inside one host update, with edits permitted, since Add, Insert, Delete
    // and Clear would otherwise be refused by Check.
    ui::WithinUpdate(*list_, [&] {
        const EditPermitted permitted(items);
        if (tis.Count() == 0) {
            items.Clear();
        } else {
            // Position t takes the first card item at t or later that carries template item t's
            // name, or a new item. Every step fixes one position, so the sync ends on any input,
            // also when the card holds several items of one name.
            for (int t = 0; t < tis.Count(); ++t) {
                const std::string& name = tis.Items(t)->Name();
                int found = -1;
                for (int j = t; j < items.Count(); ++j) {
                    if (items.Items(j)->Name() == name) {
                        found = j;
                        break;
                    }
                }
                if (found < 0) {
                    make_item(t, t);
                } else if (found != t) {
                    items.Items(found)->SetIndex(t);
                }
            }
            while (items.Count() > tis.Count()) items.Delete(items.Count() - 1);
        }
        // A selected item index past the end would name nothing.
        if (card->item_index_ >= items.Count()) card->item_index_ = -1;
    });
}

// A null card lays out every card in the collection.
void TFineCards::LayoutCard(TFineCard* card) {
    if (card != nullptr) {
        LayoutOne(card);
        return;
    }
    for (int i = 0; i < Count(); ++i) LayoutOne(Items(i));
}

void TFineCards::LayoutOne(TFineCard* card) {
    // Cards that are not shown keep the rectangles of their last layout.
    if (list_ == nullptr || !card->Shown()) return;
    const TFineCardTemplate& t = list_->CardTemplate();
    const TFineCardTemplateItems& tis = t.Items();
    card->CaptionRect = ui::TRect{0, 0, t.CardWidth(), t.CardCaptionHeight()};
    card->CaptionRect2 = card->CaptionRect;
    // Items start below the caption plus the vertical margin.
    int y = t.CardCaptionHeight() + t.VertMargins();
    int label_width = 0;
    int value_width = 0;
    int gap = 0;
    const int n = std::min(card->Items().Count(), tis.Count());
    for (int i = 0; i < n; ++i) {
        const TFineCardTemplateItem* ti = tis.Items(i);
        TFineCardItem* item = card->Items().Items(i);
        // Hidden items and items whose template entry is not visible take no room and keep their
        // previous rectangles.
        if (!ti->Visible() || item->Hidden) continue;
        // Plain items use the full inner width for the value, labels use it for the caption, and
        // labeled items and progress bars split it into label width, indent and value width.
        switch (ti->ItemType()) {
        case TFineCardItemType::itItem:
            label_width = 0;
            gap = 0;
            value_width = t.CardWidth() - 2 * t.HorMargins();
            break;
        case TFineCardItemType::itLabel:
            label_width = t.CardWidth() - 2 * t.HorMargins();
            value_width = 0;
            gap = 0;
            break;
        case TFineCardItemType::itLabeledItem:
        case TFineCardItemType::itProgressBar:
            label_width = t.EffectiveLabelWidth();
            value_width = t.ItemValueWidth();
            gap = t.Indent();
            break;
        }
        int h = ti->Height();
        // Auto-sized rows take the larger of the caption text height and the value height, each
        // measured with a placeholder letter when its text is empty.
        if (ti->AutoSize()) {
            int c = 0;
            if (ti->ItemType() == TFineCardItemType::itLabeledItem || ti->ItemType() == TFineCardItemType::itLabel) {
                c = list_->MeasureTextHeight(ti->CaptionFont(), ti->Caption().empty() ? "A" : ti->Caption(), 0, false);
            }
            int v = ti->Height();
            if (item->DataType() == TFineCardItemDataType::idtImage) {
                if (!item->PictureEmpty()) {
                    const int pw = item->Picture().Width();
                    const int ph = item->Picture().Height();
                    v = ph;
                    if (ti->ItemType() == TFineCardItemType::itLabeledItem &&
                        ti->ImageSize() == TFineCardImageSize::isStretchedProp && pw >= 1) {
                        // A proportionally stretched image scales its height to the value width: a
                        // 200 by 100 picture in a 100-wide value area gives 50.
                        v = static_cast<int>(ph * (static_cast<double>(t.ItemValueWidth()) / pw));
                    }
                }
            } else if (ShowsRatingPictures(ti->ItemEditor()) && ti->RatingCount() > 0 &&
                       list_->RatingPicturesLoaded()) {
                const ui::TSize cell = list_->RatingPictureSize();
                // Rating pictures fill as many rows as needed: a value width of 100 with 20-pixel
                // cells holds 5 per row, so a rating count of 7 needs 2 rows, 40 pixels high with
                // 20-pixel cells.
                const int per_row = cell.cx > 0 ? std::max(value_width / cell.cx, 1) : 1;
                const int rows = std::max(ti->RatingCount() / per_row + (ti->RatingCount() % per_row != 0 ? 1 : 0), 1);
                v = rows * cell.cy;
            } else {
                std::string text = ti->Prefix() + item->AsString() + ti->Suffix();
                if (text.empty()) text = "A";
                v = list_->MeasureTextHeight(ti->ValueFont(), text, value_width, ti->WordWrap());
            }
            h = std::max(v, c);
        }
        // A MaxHeight of 0 means no cap.
        if (ti->MaxHeight() != 0 && h >= ti->MaxHeight()) h = ti->MaxHeight();
        // The spacing goes before every laid-out item whose index is above 0.
        if (i > 0) y += t.ItemSpacing();
        // Item rectangles have their origin at the item itself, card rectangles at the card's
        // top-left.
        item->LabelItemRect = ui::TRect{0, 0, label_width, h};
        item->LabelCardRect = ui::Bounds(t.HorMargins(), y, label_width, h);
        item->ValueItemRect = ui::TRect{0, 0, value_width, h};
        item->ValueCardRect = ui::Bounds(t.HorMargins() + label_width + gap, y, value_width, h);
        y += h;
    }
    // The card's height ends one vertical margin below its last item; a card with no items is its
    // caption height plus two margins.
    y += t.VertMargins();
    card->CardRect = ui::TRect{0, 0, t.CardWidth(), y};
    card->CardHeight = y;
}

void TFineCards::ApplyCardAppearance(TFineCard* card) {
    if (card != nullptr) {
        ApplyOne(card);
        return;
    }
    // Over the whole collection only shown cards are updated, while a single named card is updated
    // whatever its visibility.
    for (int i = 0; i < Count(); ++i) {
        if (Items(i)->Shown()) ApplyOne(Items(i));
    }
}

void TFineCards::ApplyOne(TFineCard* card) {
    if (list_ == nullptr) return;
    TCardState state = TCardState::csNormal;
    // The card's first state (editing, selected, hovered) whose appearance is enabled; else normal.
    auto shows = [&](TCardState candidate, bool card_is) {
        return card_is && list_->StateAppearance(candidate).Enabled();
    };
    if (shows(TCardState::csEditing, card->Editing)) {
        state = TCardState::csEditing;
    } else if (shows(TCardState::csSelected, card->Selected())) {
        state = TCardState::csSelected;
    } else if (shows(TCardState::csHover, card->Hovered)) {
        state = TCardState::csHover;
    }
    // The card first takes the state's appearance as a copy, then the host may adjust it for this
    // card.
    card->Appearance().Assign(&list_->StateAppearance(state));
    list_->DoCardAppearance(card, state, &card->Appearance());
}

void TFineCards::ItemChanged(TFineCard* card, TFineCardItem* item) {
    if (list_ == nullptr) return;
    // Visibility is evaluated before layout, so the layout already skips an item that has just
    // become hidden.
    EvaluateItemVisibility(card, item->Index());
    LayoutCard(card);
    list_->RefreshList(kCollectionRefresh);
    list_->CardChanged(card, item, true);
}

void TFineCards::TemplateItemsChanged() {
    if (list_ == nullptr) return;
    // Every card is matched to the new template before the host refreshes in full.
    SyncItems(nullptr);
    list_->RefreshList(kFullRefresh);
}

// Returns whether the item should show; a null card re-evaluates the same index on every card, and
// indexes outside the card's items or the template count as shown.
bool TFineCards::EvaluateItemVisibility(TFineCard* card, int itemIndex) {
    if (card == nullptr) {
        for (int c = 0; c < Count(); ++c) EvaluateItemVisibility(Items(c), itemIndex);
        return true;
    }
    if (list_ == nullptr || itemIndex < 0 || itemIndex >= card->Items().Count()) return true;
    const TFineCardTemplateItems& tis = list_->CardTemplate().Items();
    if (itemIndex >= tis.Count()) return true;
    const TFineCardTemplateItem* ti = tis.Items(itemIndex);
    TFineCardItem* item = card->Items().Items(itemIndex);
    bool shown = true;
    int condition = 0;
    switch (item->DataType()) {
    case DT::idtString:
        condition = static_cast<int>(ti->HideStringCondition());
        break;
    case DT::idtFloat:
        condition = static_cast<int>(ti->HideFloatCondition());
        break;
    case DT::idtInteger:
        condition = static_cast<int>(ti->HideIntegerCondition());
        break;
    case DT::idtBoolean:
        condition = static_cast<int>(ti->HideBooleanCondition());
        break;
    // Dates and times share one hide condition.
    case DT::idtDate:
    case DT::idtTime:
        condition = static_cast<int>(ti->HideDateCondition());
        break;
    case DT::idtImage:
        condition = static_cast<int>(ti->HidePictureCondition());
        break;
    }
    // Condition 1 hides the item in its empty case and condition 2 hides it otherwise; any other
    // value leaves it shown.
    if (condition == 1 || condition == 2) {
        bool empty_case = false;  // the case condition 1 hides
        switch (item->DataType()) {
        case DT::idtString:
            empty_case = item->AsString().empty();
            break;
        case DT::idtFloat:
            empty_case = item->AsFloat() == 0.0;
            break;
        case DT::idtInteger:
            empty_case = item->AsInteger() == 0;
            break;
        case DT::idtDate:
            empty_case = item->AsDate() == 0.0;
            break;
        case DT::idtTime:
            empty_case = item->AsTime() == 0.0;
            break;
        case DT::idtBoolean:
            // For booleans the case that condition 1 hides is a true value.
            empty_case = item->AsBoolean();
            break;
        case DT::idtImage:
            empty_case = item->PictureEmpty();
            break;
        }
        shown = condition == 1 ? !empty_case : empty_case;
    }
    // The host hears the result before the item's Hidden flag is set.
    list_->DoShowCardItem(card->Index(), itemIndex, shown);
    // At design time no item is ever hidden.
    item->Hidden = list_->DesignTime() ? false : !shown;
    // A hidden item cannot stay the card's selected item.
    if (item->Hidden && card->item_index_ == itemIndex) card->item_index_ = -1;
    return shown;
}

}  // namespace cardlist
