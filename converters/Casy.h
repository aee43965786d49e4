// The times of a link as the locale writes them: its log entries' and when it was opened.
#pragma once

#include <QString>
#include <cstdint>

#include "link/Uxxx730_dekl.h"

namespace Casy {

// The local date and the local time with milliseconds of a log entry's time (local
// milliseconds since 1970-01-01, Uxxx730_dekl::LocalMs), in the locale's forms.
QString LocalDateText(std::int64_t localMs);
QString LocalTimeText(std::int64_t localMs);
// A moment as the locale's short date and time, as a link shows when it was opened.
QString ShortDateTimeText(Uxxx730_dekl::WallTime t);

}  // namespace Casy
