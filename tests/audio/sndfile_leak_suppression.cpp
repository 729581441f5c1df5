// SPDX-License-Identifier: GPL-3.0-or-later
// Leak report suppression for the decoding tests.

// libsndfile 1.2.0 leaks its Vorbis info when an Ogg file fails to open; that is not
// ours to free, and it would hide our own leaks behind a standing report.
// NOLINTNEXTLINE(bugprone-reserved-identifier): the name the sanitizer runtime looks for
extern "C" const char* __lsan_default_suppressions() { return "leak:vorbis_info_init\n"; }
