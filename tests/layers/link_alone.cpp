// A program linked against the link layer alone (no Qt, no core): it opens a COM link on a
// pseudo-terminal from its description, sends a register read that nobody answers, and closes.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "link/Linka.h"
#include "link/Txxx730.h"

namespace {

int Fail(const std::string& why) {
    std::fprintf(stderr, "link alone: %s\n", why.c_str());
    return 1;
}

}  // namespace

int main() {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0)
        return Fail("no pseudo-terminal");
    const char* slave = ::ptsname(master);
    if (!slave) return Fail("no pseudo-terminal name");

    // A COM number alone reaches no device: the link opens only what it is given.
    {
        Linka::TLinka bez(Linka::TPopis{Linka::TCom{{3, "", 0, 0}}});
        if (bez || bez.Selhani().kod != 113) return Fail("a COM number alone opened something");
    }

    Linka::TCom com;
    com.port = 3;
    com.zarizeni = slave;
    Linka::TLinka linka(Linka::TPopis{com, 9600, 20, 0});
    if (!linka)
        return Fail("open failed: " + std::to_string(linka.Selhani().kod) + " " +
                    linka.Selhani().duvod);
    if (Linka::PopisLinky(linka.Handle()) != linka.Popis().rozhrani)
        return Fail("the link does not keep its description");

    std::uint8_t b3 = 0, b4 = 59, b5 = 59, b6 = 0, b7 = 0;
    std::int32_t result = -1;
    std::uint8_t reply[1024];
    Txxx730::LinkRequest(linka.Handle(), 1, 0x66, 0, b3, b4, b5, b6, b7, result, reply);
    if (result == 0) return Fail("a reply came from nobody");

    pollfd p{master, POLLIN, 0};
    std::uint8_t sent[16];
    if (::poll(&p, 1, 1000) != 1 || ::read(master, sent, sizeof sent) < 8 || sent[0] != 1 ||
        sent[1] != 0x66)
        return Fail("the request did not reach the line");
    linka.Zavri();
    ::close(master);
    std::puts("link alone: opened, sent, closed");
    return 0;
}
