/*
 * Keeps a vector of control pointers and asks each control for its free notification, so that
 * Notification drops a control from the vector while it is being destroyed. Remove and Clear take
 * a control out of the vector and cancel its notification.
 */
#include "platform/ui/controls/control_watch_list.h"

#include <algorithm>

namespace ui {

// Clear cancels the notification of every watched control before the list itself goes.
TControlWatchList::~TControlWatchList() { Clear(); }

void TControlWatchList::Add(TControl* control) {
    if (control == nullptr || Contains(control)) return;
    items_.push_back(control);
    FreeNotification(control);
}

void TControlWatchList::Remove(TControl* control) {
    const auto it = std::find(items_.begin(), items_.end(), control);
    if (it == items_.end()) return;
    items_.erase(it);
    RemoveFreeNotification(control);
}

void TControlWatchList::Clear() {
    while (!items_.empty()) Remove(items_.back());
}

bool TControlWatchList::Contains(const TControl* control) const {
    return std::find(items_.begin(), items_.end(), control) != items_.end();
}

void TControlWatchList::Notification(TComponent* component, TOperation operation) {
    // The control is part way through its destruction: only its address is compared.
    if (operation == TOperation::opRemove) {
        // The controls are compared as TComponent pointers. The notifying object is no longer a
        // whole TControl at this point.
        items_.erase(std::remove_if(items_.begin(), items_.end(),
                                    [component](TControl* c) { return static_cast<TComponent*>(c) == component; }),
                     items_.end());
    }
    TComponent::Notification(component, operation);
}

}  // namespace ui
