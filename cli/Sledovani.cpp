// orva-cli --trace: the line of each logged transaction, printed while a command runs.
#include "cli/Sledovani.h"

#include "cli/Cli.h"
#include "converters/Casy.h"
#include "converters/Spojeni.h"
#include "link/Txxx730.h"

namespace Cli {

namespace {

// Where the lines go while a command traces; null otherwise.
std::FILE* g_traceTo = nullptr;

void TraceLine(std::uint8_t typ, const Uxxx730_dekl::TZprava& z) {
    if (!g_traceTo) return;
    Print(g_traceTo, QStringLiteral("trace %1 #%2 sent %3 received %4 result %5 %6 repetitions %7 "
                                    "Doba485 %8 ms DobaRoz %9 ms\n")
                         .arg(Casy::LocalTimeText(z.Cas))
                         .arg(z.Index)
                         .arg(Spojeni::Hex(z.Vyslano, 8), Spojeni::Hex(z.Prijato))
                         .arg(z.StatusP)
                         .arg(Spojeni::CodeText(typ, z.StatusP))
                         .arg(z.Opak)
                         .arg(Spojeni::Ms(z.Doba485), Spojeni::Ms(z.DobaRoz)));
}

}  // namespace

Sledovani::Sledovani(bool on, std::FILE* err) {
    if (!on) return;
    g_traceTo = err;
    Txxx730::SetTrace(TraceLine);
}

Sledovani::~Sledovani() {
    Txxx730::SetTrace(nullptr);
    g_traceTo = nullptr;
}

}  // namespace Cli
