// SPDX-License-Identifier: GPL-3.0-or-later
// One small table per kind of control: which property names it answers and how.
#include "shell/settings_panel/control_properties.h"

#include "settings/ini_file.h"
#include "shell/widgets/radio_group.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSlider>
#include <QSpinBox>
#include <QWidget>

#include <algorithm>

namespace shell {

namespace {

using settings::equalIgnoringCase;

// Translates between value text and Qt widgets, so that settings code can address a control by
// component and property name. The public methods first resolve the component through control,
// then hand the widget to read or write, which pick the branch for its type with qobject_cast. A
// null widget, an unknown property or unusable text comes back as an empty optional or false, not
// as an error. Text crosses the border as UTF-8 in both directions.
std::string utf8(const QString& text) { return text.toStdString(); }
QString qtext(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// ItemIndex of a pick list or radio group: only an index of one of its items.
std::optional<int> itemIndex(std::string_view value, int count) {
    // With 3 items, "0" to "2" pass while "3" and "-1" are refused. A box with nothing selected
    // reads as "-1", so writing that text back leaves the selection alone.
    const std::optional<int> index = settings::parseInteger(value);
    if (!index || *index < 0 || *index >= count) return std::nullopt;
    return index;
}

// An empty optional means that the control has no such property, which differs from an empty
// string, the valid text of an empty box.
std::optional<std::string> read(QObject* control, std::string_view property) {
    const auto is = [&](std::string_view name) { return equalIgnoringCase(property, name); };
    if (auto* box = qobject_cast<QComboBox*>(control)) {
        // A pick list that is not editable has no Text and falls through to ItemIndex; an editable
        // box answers both names.
        if (is("Text") && box->isEditable()) return utf8(box->currentText());
        if (is("ItemIndex")) return std::to_string(box->currentIndex());
    } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        if (is("Text")) return utf8(edit->text());
    } else if (auto* spin = qobject_cast<QSpinBox*>(control)) {
        if (is("Value")) return std::to_string(spin->value());
    } else if (auto* slider = qobject_cast<QSlider*>(control)) {
        if (is("Position")) return std::to_string(slider->value());
    } else if (auto* check = qobject_cast<QCheckBox*>(control)) {
        if (is("Checked")) return settings::booleanText(check->isChecked());
    } else if (auto* group = qobject_cast<RadioGroup*>(control)) {
        if (is("ItemIndex")) return std::to_string(group->itemIndex());
    }
    return std::nullopt;
}

// True means that the property exists here and the value was usable; on false the control is
// unchanged.
bool write(QObject* control, std::string_view property, std::string_view value) {
    const auto is = [&](std::string_view name) { return equalIgnoringCase(property, name); };
    if (auto* box = qobject_cast<QComboBox*>(control)) {
        if (is("Text") && box->isEditable()) {
            box->setEditText(qtext(value));
            return true;
        }
        // Parsed before the property name is known, but used only for ItemIndex.
        const std::optional<int> index = itemIndex(value, box->count());
        if (is("ItemIndex") && index) box->setCurrentIndex(*index);
        return is("ItemIndex") && index;
    }
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        if (is("Text")) edit->setText(qtext(value));
        return is("Text");
    }
    if (auto* group = qobject_cast<RadioGroup*>(control)) {
        const std::optional<int> index = itemIndex(value, group->count());
        if (is("ItemIndex") && index) group->setItemIndex(*index);
        return is("ItemIndex") && index;
    }
    if (auto* check = qobject_cast<QCheckBox*>(control)) {
        // Text that is no boolean leaves the box as it is, rather than clearing it.
        const std::optional<bool> checked = settings::parseBoolean(value);
        if (is("Checked") && checked) check->setChecked(*checked);
        return is("Checked") && checked;
    }
    // Number boxes and sliders hold a number within their range, as they do for any.
    const std::optional<int> number = settings::parseInteger(value);
    if (auto* spin = qobject_cast<QSpinBox*>(control); spin && is("Value") && number) {
        // Qt clamps to the range: in a box of 0 to 100, 250 becomes 100 and the write still counts
        // as done.
        spin->setValue(*number);
        return true;
    }
    if (auto* slider = qobject_cast<QSlider*>(control); slider && is("Position") && number) {
        slider->setValue(*number);
        return true;
    }
    return false;
}

}  // namespace

// Only views of the names are kept, so their characters must outlive this object, as must the
// owner.
ControlProperties::ControlProperties(QWidget* owner, std::vector<std::string_view> componentNames)
    : owner_(owner), names_(std::move(componentNames)) { }

// The search has two steps because findChild compares case exactly: "edit3" first finds the
// table's "Edit3", and that spelling is then looked up among the owner's children at any depth. A
// child whose name is not in the table stays out of reach.
QObject* ControlProperties::control(std::string_view component) const {
    const auto name = std::find_if(names_.begin(), names_.end(),
                                   [&](std::string_view known) { return equalIgnoringCase(known, component); });
    if (name == names_.end()) return nullptr;
    return owner_->findChild<QObject*>(QLatin1StringView(name->data(), static_cast<qsizetype>(name->size())));
}

bool ControlProperties::hasComponent(std::string_view component) const {
    // The empty name stands for the owner: it exists, yet control finds nothing for it, so reading
    // or writing its properties fails.
    return component.empty() || control(component) != nullptr;
}

std::optional<std::string> ControlProperties::readProperty(std::string_view component,
                                                           std::string_view property) const {
    QObject* target = control(component);
    return target ? read(target, property) : std::nullopt;
}

bool ControlProperties::writeProperty(std::string_view component, std::string_view property, std::string_view value) {
    QObject* target = control(component);
    return target && write(target, property, value);
}

}  // namespace shell
