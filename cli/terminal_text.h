// SPDX-License-Identifier: GPL-3.0-or-later
// Text bound for the user's terminal with what could steer it escaped: a file name is
// outside input, and an escape sequence in one must not reach the terminal.
#pragma once

#include <string>
#include <string_view>

namespace cli {

// `text` as `ls -b` shows a name: each control byte (C0, DEL, and C1 in UTF-8) and each
// byte that is not part of valid UTF-8 becomes a backslash and three octal digits (ESC is
// "\033", a line end "\012"), a backslash becomes two, so no two texts look alike;
// everything else, printable UTF-8 included, is kept. Never fails.
std::string terminalText(std::string_view text);

}  // namespace cli
