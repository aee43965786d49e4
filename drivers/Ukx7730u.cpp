// KX-7730 LAN module driver: the texts, the exchange over our UDP client and the link operations.
#include "drivers/Ukx7730u.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>
#include <vector>

#include "platform/Texty.h"

namespace Uxxx730_dekl {

namespace {
// The rows must stay in the unbroken order of their codes, 413, 414 and 415, which the assertion
// below checks at build time.
constexpr TKod kOwnKX7730[] = {
    {Ukx7730u::kKxAccess, ORVA_TEXT("Kody", "KX-7730 access error")},
    {Ukx7730u::kKxNetwork, ORVA_TEXT("Kody", "Network access error")},
    {Ukx7730u::kKxFile, ORVA_TEXT("Kody", "File access error")},
};
static_assert(KodySouvisle(kOwnKX7730));
}  // namespace

const TCodeBlock kBlockKX7730{Uxxx730_dekl::kx7730::kBase, kOwnKX7730};

}  // namespace Uxxx730_dekl

namespace Ukx7730u {

using namespace Uxxx730_dekl;

namespace {

// Code() turns an offset within the block into the public code: kKxAccess becomes 413.
const TCodeBlock& kBlock = kBlockKX7730;

// Codes 0 .. 10: 600 to 460800 Bd.
constexpr auto kLanRates = RychlostiDo(10);

// Upper case matters: LanCheckReply compares the reply's checksum with these very characters.
constexpr char kDigits[] = "0123456789ABCDEF";

void AppendHex(std::string& s, std::uint8_t x) {
    s += kDigits[x >> 4];
    s += kDigits[x & 15];
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The hexadecimal pair at a position (from 1), or -1 when it is none.
int HexPair(std::string_view text, std::size_t pos) {
    // No bounds are checked here. LanCheckReply first makes sure of 68 characters, and the last
    // pair it reads starts at position 65.
    const int hi = HexDigit(text[pos - 1]);
    const int lo = HexDigit(text[pos]);
    return hi < 0 || lo < 0 ? -1 : hi * 16 + lo;
}

// Sends a text and waits for the datagram that repeats its first match characters.
// Returns 0 with the reply text, 413 when none came within Par_Timeout, 414 when the send failed.
std::uint32_t LanExchange(TData& s, Clock& clock, std::string_view text, std::size_t match,
                          std::string* reply) {
    platform::UdpClient& udp = s.IdUDPClient1;
    const TZastaveni* stop = s.Zastaveni.get();
    if (Zastaveno(stop)) return kStopped;
    udp.Drain();  // replies to earlier requests that came too late
    const std::string datagram = LanDatagram(text);
    s.PrijatoLAN = false;
    // A failed send ends the exchange at once with 414 and a zero wait, since no reply can come.
    if (!udp.Send(reinterpret_cast<const std::uint8_t*>(datagram.data()), datagram.size())) {
        s.DobaUDP = 0;
        return kBlock.Code(kKxNetwork);
    }
    const std::uint32_t start = clock.MsOfDay();
    std::vector<std::uint8_t> got;
    std::uint32_t e = 0;
    bool found = false;
    for (;;) {
        // Each round waits only for what is left of the limit, so foreign datagrams cannot prolong
        // it. With a limit of 500 ms and a stray datagram after 200 ms, the next wait is 300 ms.
        const auto rx = udp.Receive(got, s.Par_Timeout > e ? s.Par_Timeout - e : 0, stop);
        if (rx == platform::UdpClient::Rx::Datagram) {
            std::string t = LanText(got);
            // For a data request the 16 characters are the tag of 8 and the message id of 8, so a
            // late reply to another request is passed over and the wait goes on.
            if (t.size() >= match &&
                std::string_view(t).substr(0, match) == text.substr(0, match)) {
                *reply = std::move(t);
                found = true;
            }
        }
        e = MsSince(start, clock.MsOfDay());
        // A match is tested before the limit and the stop, so a reply that arrives just as either
        // occurs is still used. A failed receive ends the wait as no reply, 413.
        if (found || e >= s.Par_Timeout || rx == platform::UdpClient::Rx::Failed) break;
        if (Zastaveno(stop)) {
            s.DobaUDP = e;
            return kStopped;
        }
    }
    s.DobaUDP = e;
    return found ? kOK : kBlock.Code(kKxAccess);
}

// The module's type and version; "???" for each that did not come.
void LanReadIdentity(TData& s, Clock& clock, std::string* type, std::string* version) {
    std::string reply;
    // A module silent on its type is not asked for its version, which spares a second full wait.
    if (LanExchange(s, clock, "[TYP]", kIdentMatch, &reply) != kOK) {
        *type = *version = "???";
        return;
    }
    *type = reply.substr(5, 8);
    // Only "[VERZ" is sure to be present after a match, so the size is tested before reading from
    // the eighth character; substr throws when it starts beyond the end.
    if (LanExchange(s, clock, "[VERZE]", kIdentMatch, &reply) != kOK)
        *version = "???";
    else
        *version = reply.size() > 7 ? reply.substr(7, 4) : std::string();
}

// One process at a time on a module's address and port: the address as it resolves, in its one
// spelling (a name that does not resolve now as it is written). False with the holder in Detail.
bool LanLockModule(TData& s) {
    platform::UdpClient& udp = s.IdUDPClient1;
    udp.SetRemote(s.Par_IP, static_cast<std::uint16_t>(s.Par_Port & 0xFFFF));
    // Resolving first lets a host name and the numeric address of the same module lead to the same
    // lock.
    std::string address = udp.Resolve() ? udp.CanonicalAddress() : std::string();
    // A failed resolution is no failure of the lock, and its error must not later turn up as the
    // link's detail.
    udp.ClearError();
    if (address.empty()) {
        // Host names ignore letter case, so the fallback key is in lower case. The cast to
        // unsigned char is needed because tolower is undefined for negative values.
        address = "host ";
        for (const char c : s.Par_IP)
            address += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    const std::string port = std::to_string(udp.Port());
    if (s.zamek.Zamkni("udp " + address + " port " + port)) return true;
    s.Detail = s.Par_IP + " UDP port " + port + ": " + s.zamek.Chyba();
    return false;
}

std::uint32_t LanOpenModule(TData* s, Clock& clock) {
    if (!s) return kBlock.Code(kHandleError);
    s->Otevreno = 0;
    // The remote is set again only if the client is not open or points to another host; normally
    // LanLockModule has already done it.
    if (!s->IdUDPClient1.IsOpen() || s->IdUDPClient1.Host() != s->Par_IP)
        s->IdUDPClient1.SetRemote(s->Par_IP, static_cast<std::uint16_t>(s->Par_Port & 0xFFFF));
    s->OdpovedLAN.clear();
    s->PrijatoLAN = false;
    std::string type, version;
    LanReadIdentity(*s, clock, &type, &version);
    if (Zastaveno(s->Zastaveni.get())) return kStopped;
    // The parts fit the 16 characters of TypFW exactly at their longest: 8 of the type, 4 of " v.
    // " and 4 of the version.
    const std::string fw = type.substr(0, 12) + " v. " + version.substr(0, 4);
    // A shorter text replaces only the beginning of TypFW and leaves the remaining characters as
    // they were.
    std::copy_n(fw.begin(), std::min(fw.size(), s->TypFW.size()), s->TypFW.begin());
    s->Otevreno = 1;
    s->CasSpusteni = SystemClock::Instance().Now();
    return kOK;
}

std::uint32_t LanCloseClient(TData* s) {
    if (!s) return kBlock.Code(kHandleError);
    s->IdUDPClient1.Close();
    s->Index = 0;
    s->TypFW = TLinkState::Spaces16();
    s->Otevreno = 0;
    return kOK;
}

}  // namespace

// ---- Texts ----------------------------------------------------------------------------------

std::uint8_t LanBaudCode(std::uint32_t baud) {
    return RateCode(kLanRates, baud);
}

std::uint8_t LanChecksum(std::string_view text, std::size_t first, std::size_t last) {
    // Positions count from 1, as in the module's texts, and a range reaching past the end is cut
    // at the last character.
    std::uint32_t sum = 0;
    for (std::size_t i = first; i <= last && i <= text.size(); ++i)
        sum += static_cast<unsigned char>(text[i - 1]);
    // The negated sum brings the total to zero modulo 256. For "AB" the sum is 65 + 66 = 131 and
    // the checksum 125, or 7D.
    return static_cast<std::uint8_t>(0u - sum);
}

std::string LanBuildRequest(std::uint32_t id, std::uint32_t baud, std::uint32_t timeout,
                            std::uint32_t repetitions, const std::uint8_t* request) {
    std::string t = "[AIBUS2]";
    t.reserve(kRequestLength);
    // The id goes out with its lowest byte first: 0x12345678 is written as "78563412".
    for (int shift = 0; shift < 32; shift += 8)
        AppendHex(t, static_cast<std::uint8_t>(id >> shift));
    AppendHex(t, LanBaudCode(baud));
    // Only the low 16 bits of the timeout are sent, low byte first, so 1000 ms (0x03E8) becomes
    // "E803". Of the repetitions the low 8 bits are sent.
    AppendHex(t, static_cast<std::uint8_t>(timeout));
    AppendHex(t, static_cast<std::uint8_t>(timeout >> 8));
    AppendHex(t, static_cast<std::uint8_t>(repetitions));
    for (int i = 0; i < 8; ++i) AppendHex(t, request[i]);
    // The tag's 8 characters are left out of the sum, which covers the 32 digits after it; with
    // the checksum's 2 digits the text reaches 42 characters.
    AppendHex(t, LanChecksum(t, 9, 40));
    return t;
}

std::string LanDatagram(std::string_view text) {
    std::string d(text);
    // A 42-character request grows to 44 with CR LF, needs no padding, and is sent as 45 bytes.
    // "[TYP]" grows to 7, is padded to 8 and sent as 9.
    d += "\r\n";
    while (d.size() % 4 != 0) d += '\0';
    d += '\0';
    return d;
}

std::string LanText(std::span<const std::uint8_t> datagram) {
    std::size_t n = datagram.size();
    // Framing characters are removed only from the end; a datagram of nothing else becomes an
    // empty text.
    while (n > 0 && (datagram[n - 1] == 0 || datagram[n - 1] == '\r' || datagram[n - 1] == '\n'))
        --n;
    return std::string(reinterpret_cast<const char*>(datagram.data()), n);
}

std::uint32_t LanCheckReply(std::string_view text, TLanReply* out) {
    // The length comes first, because everything below indexes the text without further checks.
    if (text.size() < kReplyLength) return kCrcError;
    const std::uint8_t sum = LanChecksum(text, 9, 66);
    if (text[66] != kDigits[sum >> 4] || text[67] != kDigits[sum & 15]) return kCrcError;
    int fields[5];
    // In order: result, time low byte, time high byte, repetitions and status. Positions 25 to 32
    // are covered by the checksum but not read.
    const std::size_t positions[5] = {17, 19, 21, 23, 33};
    for (int i = 0; i < 5; ++i)
        if ((fields[i] = HexPair(text, positions[i])) < 0) return 5;
    TPole16 data{};
    for (std::size_t i = 0; i < data.size(); ++i) {
        const int v = HexPair(text, 35 + 2 * i);
        if (v < 0) return 5;
        data[i] = static_cast<std::uint8_t>(v);
    }
    out->result = static_cast<std::uint32_t>(fields[0]);
    // The time comes low byte first and is scaled to 0.1 ms: fields 2C and 01 give 300, stored as
    // 3000.
    out->doba485 = static_cast<std::uint32_t>(fields[2] * 256 + fields[1]) * 10;
    out->opak = static_cast<std::uint32_t>(fields[3]);
    out->status = static_cast<std::uint32_t>(fields[4]);
    out->data = data;
    return kOK;
}

// ---- Link operations ------------------------------------------------------------------------

bool BaudSupported(std::uint32_t baud) {
    return RateIn(kLanRates, baud);
}

std::uint32_t LinkOpen(THandle* handle, const Linka::TKx7730& lan, std::string* detail,
                       std::shared_ptr<const TZastaveni> stop) {
    return OpenLink<TData>(kBlock, handle, lan, std::move(stop), detail, [&](TData& s) {
        s.Par_IP = lan.adresa;
        s.Par_Port = lan.portUdp;
        s.Par_Timeout = lan.timeoutLan;
        std::uint32_t code = kOK;
        if (s.Par_IP.empty())
            code = kBlock.Code(kParamError);
        else if (!LanLockModule(s))
            return kBlock.Code(kKxAccess);  // nothing was sent
        else
            code = LanOpenModule(&s, SystemClock::Instance());
        // A module held by another process has already returned above, so the holder's text in
        // Detail is not overwritten here.
        if (code != kOK) {
            s.Detail = s.IdUDPClient1.LastError();
        } else {
            // Recorded only after success; the dispatcher builds the link's short description from
            // it.
            s.Dosah.adresa = s.IdUDPClient1.Address();
            s.Dosah.portUdp = s.IdUDPClient1.Port();
        }
        return code;
    });
}

std::uint32_t LinkSetup(THandle handle, std::uint32_t baud, std::uint32_t timeout,
                        std::uint32_t repetitions) {
    return SetupLink(Zaznam<TData>(handle), kBlock, BaudSupported, baud, timeout, repetitions);
}

std::uint32_t LinkTransact(THandle handle, const std::uint8_t* request, std::uint8_t* reply,
                           std::uint32_t* statusR, std::uint32_t* result) {
    return TransactLink<TData>(kBlock, handle, request, reply, statusR, result, [&](TData& link) {
        TData* s = &link;
        Clock& clock = SystemClock::Instance();
        // Old errors are dropped so that the Detail set after the exchange speaks of this
        // transaction alone.
        s->IdUDPClient1.ClearError();
        const std::uint32_t code = RunLogged(*s, clock, request, reply, statusR, result, [&] {
            TExchange ex;
            // The caller's buffer must hold at least 100 bytes, though a good reply fills just 16.
            // Clearing it first leaves zeros after any failure.
            std::memset(reply, 0, 100);
            const std::string text =
                LanBuildRequest(s->ZpravaID, s->Baud, s->Timeout, s->Opakovani, request);
            std::string answer;
            ex.result = LanExchange(*s, clock, text, kDataMatch, &answer);
            if (ex.result == kOK) {
                TLanReply r;
                ex.result = LanCheckReply(answer, &r);
                if (ex.result == kOK) {
                    // A well-formed reply may still carry a non-zero result from the module; its
                    // status, time and data are passed on all the same.
                    ex.result = r.result;
                    ex.statusR = r.status;
                    ex.opak = r.opak;
                    ex.doba485 = r.doba485;
                    std::memcpy(reply, r.data.data(), r.data.size());
                }
            }
            // The id advances after failures and stops too, so a late reply to this request cannot
            // match the next one. It wraps to 0 after the largest 32-bit value.
            ++s->ZpravaID;
            // LanExchange left milliseconds here; now the field turns to 0.1 ms and takes the
            // longer of the two times. 45 ms measured against a reported 300 gives 450.
            s->DobaUDP =
                std::max(MsSince(s->Diag_AktualniZ.Znacka, clock.MsOfDay()) * 10, ex.doba485);
            ex.dobaRoz = s->DobaUDP;
            return ex;
        });
        s->Detail = s->IdUDPClient1.LastError();
        return code;
    });
}

std::uint32_t LinkClose(THandle* handle) {
    return CloseLink<TData>(kBlock, handle, [](TData& link) {
        TData* s = &link;
        LanCloseClient(s);
    });
}

namespace {
std::string Identity(THandle handle) {
    if (!handle) return {};
    return "module: " + Text16(Zaznam<TData>(handle)->TypFW);
}
}  // namespace

// The last entry is null because this driver has no search for present devices; TRadek::Pritomne
// then returns an empty list.
const TDriver kDriver{&kBlockKX7730, OtevriPopis<Linka::TKx7730, &kBlockKX7730, LinkOpen>,
                      LinkSetup,     LinkTransact,
                      LinkClose,     BaudSupported,
                      Identity,      nullptr};

}  // namespace Ukx7730u
