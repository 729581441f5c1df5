// SPDX-License-Identifier: GPL-3.0-or-later
// sonoglyph-cli: stamps a watermark onto audio files without a window.
#include "cli/app.h"

int main(int argc, char** argv) { return cli::run(argc, argv); }
