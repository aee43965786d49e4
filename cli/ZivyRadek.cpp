// The terminal's width from the kernel or the environment, and the columns that a text takes.
#include "cli/ZivyRadek.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <QList>
#include <cstdlib>

namespace Cli {

namespace {

int SirkaZnaku(char32_t c) {
    const QChar::Category cat = QChar::category(c);
    // Tested before the wide ranges, because some combining marks lie inside them: U+3099 falls in
    // 0x3041 to 0x33FF and would otherwise count two.
    if (cat == QChar::Mark_NonSpacing || cat == QChar::Mark_Enclosing || c == 0x200B) return 0;
    const bool wide = (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) ||
                      (c >= 0x3041 && c <= 0x33FF) || (c >= 0x3400 && c <= 0x4DBF) ||
                      (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
                      (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
                      (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
                      (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1F64F) ||
                      (c >= 0x1F900 && c <= 0x1F9FF) || (c >= 0x20000 && c <= 0x3FFFD);
    return wide ? 2 : 1;
}

}  // namespace

int SirkaTerminalu(std::FILE* f) {
    winsize ws{};
    // The call fails when f is a pipe or a file, and a terminal may report zero columns; both fall
    // through to the environment.
    if (f && ::ioctl(::fileno(f), TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0) return ws.ws_col;
    if (const char* columns = std::getenv("COLUMNS")) {
        char* end = nullptr;
        const long n = std::strtol(columns, &end, 10);
        // Takes only a whole number from 1 to 10000: "120x" and an empty value are refused, and
        // the upper bound also stops strtol's overflow result before the cast.
        if (end != columns && *end == '\0' && n > 0 && n <= 10000) return static_cast<int>(n);
    }
    return 80;
}

int Sloupce(const QString& text) {
    int n = 0;
    // UCS-4 joins surrogate pairs, so U+1F600 is measured once, as two columns.
    for (const char32_t c : text.toUcs4()) n += SirkaZnaku(c);
    return n;
}

QString Orizni(const QString& line, int width) {
    int used = 0;
    for (qsizetype i = 0; i < line.size();) {
        const char32_t c = line.at(i).isHighSurrogate() && i + 1 < line.size()
                               ? QChar::surrogateToUcs4(line.at(i), line.at(i + 1))
                               : line.at(i).unicode();
        const qsizetype units = c > 0xFFFF ? 2 : 1;
        used += SirkaZnaku(c);
        // Checked after adding, so combining marks stay with the last character that fits; two
        // wide characters at width 3 leave one, filling two columns.
        if (used > width) return line.left(i);
        i += units;
    }
    return line;
}

}  // namespace Cli
