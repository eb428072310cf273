// A list of controls that forgets each one the moment it is freed, so that a control destroyed
// elsewhere (by its owner, or by its own close button) is never touched through the list again.
// Watching one control tells whether it still lives: a control that lets other events run (a
// handler, a modal dialog, a message loop), which may free it, watches itself and stops once it
// is gone. The panel keeps the children it must not show again in one; the panel group keeps
// its panels in one. A list is never declared const: the frees it hears of change it.
#pragma once

#include <vector>

#include "platform/ui/controls/controls.h"
#include "platform/ui/core/component.h"

namespace ui {

class TControlWatchList : public TComponent {
public:
    TControlWatchList() : TComponent(nullptr) {}
    explicit TControlWatchList(TControl* control) : TControlWatchList() { Add(control); }
    ~TControlWatchList() override;

    std::string ClassName() const override { return "TControlWatchList"; }

    // Adds a control once; null is ignored.
    void Add(TControl* control);
    void Remove(TControl* control);
    void Clear();
    bool Contains(const TControl* control) const;
    bool Empty() const { return items_.empty(); }
    int Count() const { return static_cast<int>(items_.size()); }
    // The controls still alive, in the order they were added.
    const std::vector<TControl*>& Items() const { return items_; }

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    std::vector<TControl*> items_;
};

}  // namespace ui
