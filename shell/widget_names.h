// Gives widgets the object names that tests, style rules and the accessibility tree find them by.
#pragma once

#include <QString>

namespace shell {

// Sets `name` (Latin-1) as the object name of `widget` and returns the widget, so a
// construction and its naming stay one expression. Never fails.
template <typename Widget> Widget* named(Widget* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

}  // namespace shell
