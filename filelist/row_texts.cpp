// SPDX-License-Identifier: GPL-3.0-or-later
// Length and date texts in the user's locale, and the sort comparison of texts.
#include "filelist/row_texts.h"

#include <QLocale>

#include <algorithm>
#include <limits>

namespace filelist {

namespace {

// The separator the locale writes between hours and minutes ("." in some locales).
QString timeSeparator() {
    const QString format = QLocale().timeFormat(QLocale::ShortFormat);
    const auto hour = format.indexOf(QLatin1Char('h'), 0, Qt::CaseInsensitive);
    if (hour < 0) return QStringLiteral(":");
    for (auto i = hour; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c != QLatin1Char('h') && c != QLatin1Char('H')) return c == QLatin1Char('m') ? QString() : QString(c);
    }
    return QStringLiteral(":");
}

QString twoDigits(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

// The locale's long time format without its time zone, which the Created column has no room for.
QString longTimeFormat() {
    QString format = QLocale().timeFormat(QLocale::LongFormat);
    format.remove(QLatin1Char('t'));
    return format.trimmed();
}

char16_t folded(char16_t unit) { return unit >= u'a' && unit <= u'z' ? unit - (u'a' - u'A') : unit; }

}  // namespace

namespace {

QString timeText(long long ms, long long hourModulus) {
    const long long seconds = std::max(ms, 0LL) / 1000;
    const QString sep = timeSeparator();
    const QString minutesSeconds
        = twoDigits(static_cast<int>(seconds / 60 % 60)) + sep + twoDigits(static_cast<int>(seconds % 60));
    if (ms < 3600000) return minutesSeconds;
    const long long hours = seconds / 3600 % hourModulus;
    return QStringLiteral("%1").arg(hours, 2, 10, QLatin1Char('0')) + sep + minutesSeconds;
}

}  // namespace

QString lengthText(int ms) { return timeText(ms, 24); }

QString totalLengthText(long long ms) { return timeText(ms, std::numeric_limits<long long>::max()); }

QString dateText(const QDateTime& when) {
    const QLocale locale;
    const QString date = locale.toString(when.date(), QLocale::ShortFormat);
    if (when.time() == QTime(0, 0)) return date;
    return date + QLatin1Char(' ') + locale.toString(when.time(), longTimeFormat());
}

int compareText(const QString& a, const QString& b) {
    const auto n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = folded(a[i].unicode());
        const char16_t y = folded(b[i].unicode());
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

}  // namespace filelist
