// SPDX-License-Identifier: GPL-3.0-or-later
// A picture that acts as a button: clicked with the mouse, or with Enter or Space once it
// has the keyboard. Screen readers hear a button, named by its accessible name, whose
// press action clicks it.
#pragma once

#include "shell/widgets/clickable_label.h"

namespace shell {

class PictureButton : public ClickableLabel {
    Q_OBJECT
public:
    explicit PictureButton(QWidget* parent = nullptr);
    ~PictureButton() override;

    // Acts as a click with the mouse does.
    void click();
};

}  // namespace shell
