// The command line's whole program: arguments in, exit status out.
#pragma once

namespace cli {

// Parses the arguments, installs the Ctrl+C handler and runs the batch. Returns the
// exit status (0, 1, 2 or 130; see batch.h).
int run(int argc, const char* const* argv);

}  // namespace cli
