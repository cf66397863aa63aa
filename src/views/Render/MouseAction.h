#pragma once

namespace orvale::view {

// The gesture record that a view's mouse handler reports to the editing adapters
// (press, drag step, release of an entity, handle, pan or rubber band). The views
// fill it in; undoable drag edits receive it by const reference.
class MouseAction
{
public:
    MouseAction() = default;
};

} // namespace orvale::view
