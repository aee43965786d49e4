// Live lines on a terminal (redrawn in place): the terminal's width and lines cut to it.
#pragma once

#include <QString>
#include <cstdio>

// Live lines show outside text (device paths, identifications) with its controls escaped.
#include "platform/Tisknutelne.h"

namespace Cli {

// The width in columns of the terminal that f writes to: its window size (TIOCGWINSZ), else
// $COLUMNS, else 80.
int SirkaTerminalu(std::FILE* f);

// The columns a text takes on a terminal: most characters one, East Asian wide ones and most
// emoji two, combining marks none.
int Sloupce(const QString& text);

// The line cut to at most `width` columns (never into a character), so that a line redrawn in
// place never wraps: a wrapped line leaves its first part behind when the cursor goes back over
// it, and a copy in the scrollback each time.
QString Orizni(const QString& line, int width);

}  // namespace Cli
