// SPDX-License-Identifier: GPL-3.0-or-later
// The program's own icons, drawn for each size so they stay crisp at 16 px.
#pragma once

#include <QIcon>
#include <QPixmap>

namespace shell {

// Positions in the image list: the buttons of every window refer to these numbers.
enum class ImageIndex {
    check = 0,    // Check all, Check selected, DONE !
    add = 1,      // Add files, Choose, Browse, Load preset
    cancel = 2,   // Cancel of the progress dialog
    save = 3,     // Save preset
    render = 4,   // RENDER
    invert = 5,   // Invert checked
    clear = 6,    // Clear list
    uncheck = 7,  // Uncheck all, Uncheck selected
    preset = 8,   // preset menu items
};

// An image list icon with 16 and 32 pixel versions. Never null.
QIcon imageListIcon(ImageIndex index);
// The play triangle and stop square of the preview bar, `size` pixels square.
QPixmap playPicture(int size);
QPixmap stopPicture(int size);
// The program's picture, `size` pixels square (32 in the windows).
QPixmap programPicture(int size = 32);
// The window icon: the program's picture at 16, 32 and 64 pixels.
QIcon programIcon();

}  // namespace shell
