// SPDX-License-Identifier: GPL-3.0-or-later
// The texts of a row's Length and Created columns, and the comparison the list sorts by.
#pragma once

#include <QDateTime>
#include <QString>

namespace filelist {

// A length in milliseconds as "mm:ss", or "hh:mm:ss" from one hour on, with the
// locale's time separator. Hours count within a day (25 h shows as 01:00:00);
// negative lengths show as 00:00.
QString lengthText(int ms);
// A total length in milliseconds as lengthText writes it, with hours not wrapped at a day
// ("62:05:10" for a long catalogue).
QString totalLengthText(long long ms);

// A local date and time in the locale's short date and long time formats (without a
// time zone), or the date alone when the time is exactly midnight.
QString dateText(const QDateTime& when);

// Compares two column texts UTF-16 unit by unit, a to z folded to upper case: negative
// when `a` sorts first, 0 when equal; a text sorts before its own continuations.
int compareText(const QString& a, const QString& b);

}  // namespace filelist
