// SPDX-License-Identifier: GPL-3.0-or-later
// The settings panel's controls as the control store sees them: found by component name
// through the table of component names, read and set by property name as value text.
#pragma once

#include "settings/property_store.h"

#include <string_view>
#include <vector>

class QObject;
class QWidget;

namespace shell {

// Text of editable combo boxes and text boxes, Value of number boxes, Position of
// sliders, Checked of check boxes, ItemIndex of pick lists and radio groups; names in
// any letter case. Other controls and properties, and the owner itself, have no
// properties here. Setting a value acts as code setting the control: number boxes,
// sliders and check boxes run their handlers, item indexes run none. Numbers are held
// in the control's range; an item index outside the items is refused.
class ControlProperties final : public settings::PropertyTarget {
public:
    // `componentNames`: the names a file may use, as the table spells them; each must be
    // the object name of a child of `owner`.
    ControlProperties(QWidget* owner, std::vector<std::string_view> componentNames);

    bool hasComponent(std::string_view component) const override;
    std::optional<std::string> readProperty(std::string_view component, std::string_view property) const override;
    bool writeProperty(std::string_view component, std::string_view property, std::string_view value) override;

private:
    // The control named `component`, or null for the owner and for unknown names.
    QObject* control(std::string_view component) const;

    QWidget* owner_;
    std::vector<std::string_view> names_;
};

}  // namespace shell
