// SPDX-License-Identifier: GPL-3.0-or-later
// A pick-only list (channels, sample rate, ...) that screen readers announce by its
// label, with the current choice as its value.
#pragma once

#include <QComboBox>

namespace shell {

class PickList : public QComboBox {
    Q_OBJECT
public:
    // Its accessible name is what screen readers call it; set it to the label's text.
    explicit PickList(QWidget* parent = nullptr);
    ~PickList() override;
};

}  // namespace shell
