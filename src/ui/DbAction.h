#pragma once

#include <functional>
#include <type_traits>

class QWidget;

// Runs a window's action that touches the database. An error is caught where the action runs and
// shown in the German error box through the dialogs service; the window stays usable. False when
// the action failed.
bool runAction(QWidget* window, const std::function<void()>& action);

// A slot for connect(): the window's member action, or any other action, run through runAction().
template <class Window, class Action>
auto guarded(Window* window, Action action) {
    return [window, action] {
        runAction(window, [&] {
            if constexpr (std::is_member_function_pointer_v<Action>)
                (window->*action)();
            else
                action();
        });
    };
}
