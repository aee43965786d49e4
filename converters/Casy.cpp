// The times of a link's log and of its open, in the locale's forms.
#include "converters/Casy.h"

#include <QDateTime>
#include <QLocale>
#include <chrono>

namespace Casy {

namespace {

using Uxxx730_dekl::kMsPerDay;

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

QDateTime LocalDateTime(std::int64_t localMs) {
    const std::int64_t day = FloorDiv(localMs, kMsPerDay);
    return QDateTime(QDate(1970, 1, 1).addDays(day),
                     QTime::fromMSecsSinceStartOfDay(static_cast<int>(localMs - day * kMsPerDay)));
}

// The locale's long time format without the time zone, which the log has no use for.
QString LongTimeFormat(const QLocale& locale) {
    QString f = locale.timeFormat(QLocale::LongFormat);
    f.remove(QLatin1Char('t'));
    return f.trimmed();
}

}  // namespace

QString LocalDateText(std::int64_t localMs) {
    return QLocale().toString(LocalDateTime(localMs).date(), QLocale::ShortFormat);
}

QString LocalTimeText(std::int64_t localMs) {
    const QLocale locale;
    const QTime t = LocalDateTime(localMs).time();
    return locale.toString(t, LongTimeFormat(locale)) + QLatin1Char('.') +
           QStringLiteral("%1").arg(t.msec(), 3, 10, QLatin1Char('0'));
}

QString ShortDateTimeText(Uxxx730_dekl::WallTime t) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch());
    return QLocale().toString(QDateTime::fromMSecsSinceEpoch(ms.count()), QLocale::ShortFormat);
}

}  // namespace Casy
