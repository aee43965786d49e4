// USB-7730 module driver: packets, module selection and presence check, the transaction.
#include "drivers/Uusb7730.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/Texty.h"

namespace Uxxx730_dekl {

namespace {
// Reaches a USB-7730 module through the D2XX calls and runs request and reply transactions with
// it. LinkOpen loads the calls, picks a listed module, locks its serial number, opens it and has
// it identify itself. Each LinkTransact then goes through DataExchange, which checks that the
// module still answers, opens it anew if it does not, and sends the data command. The steps share
// one TData record: the calls in FT, the open handle in IndexFT, the message counter, and Vystup,
// which holds a decoded reply until the next exchange clears it. LinkClose must close the device
// before it lets FT go.
constexpr TKod Kod(std::uint32_t code, const char* text) {
    return {code - Uusb7730::kBase, text};
}
// The order is that of kUsb in link/Chyby.cpp, which finds the kind of a code by its position. A
// new code has to go into both tables at the same place.
constexpr TKod kOwnUSB7730[] = {
    Kod(Uusb7730::kEnumError, ORVA_TEXT("Kody", "Interface access error")),
    Kod(Uusb7730::kNotFound, ORVA_TEXT("Kody", "USB-7730 module not found")),
    Kod(Uusb7730::kNotOpen, ORVA_TEXT("Kody", "USB-7730 module not open")),
    Kod(Uusb7730::kAlreadyOpen, ORVA_TEXT("Kody", "Interface already opened")),
    Kod(Uusb7730::kLibError, ORVA_TEXT("Kody", "FTD2XX library error")),
    Kod(Uusb7730::kCreateListError,
        ORVA_TEXT("Kody", "FTD2XX library error (FT_CreateDeviceInfoList)")),
    Kod(Uusb7730::kInfoDetailError,
        ORVA_TEXT("Kody", "FTD2XX library error (FT_GetDeviceInfoDetail)")),
    Kod(Uusb7730::kOpenError, ORVA_TEXT("Kody", "FTD2XX library error (FT_Open)")),
    Kod(Uusb7730::kResetError, ORVA_TEXT("Kody", "FTD2XX library error (FT_ResetDevice)")),
    Kod(Uusb7730::kPurgeError, ORVA_TEXT("Kody", "FTD2XX library error (FT_Purge)")),
    Kod(Uusb7730::kTimeoutsError, ORVA_TEXT("Kody", "FTD2XX library error (FT_SetTimeouts)")),
    Kod(Uusb7730::kCloseError, ORVA_TEXT("Kody", "FTD2XX library error (FT_Close)")),
    Kod(Uusb7730::kWriteError, ORVA_TEXT("Kody", "FTD2XX library error (FT_Write)")),
    Kod(Uusb7730::kQueueError, ORVA_TEXT("Kody", "FTD2XX library error (FT_GetQueueStatus)")),
    Kod(Uusb7730::kReadError, ORVA_TEXT("Kody", "FTD2XX library error (FT_Read)")),
    Kod(Uusb7730::kNoPacket, ORVA_TEXT("Kody", "USB-7730 access error")),
    Kod(Uusb7730::kLibraryNotFound, ORVA_TEXT("Kody", "FTD2XX.dll library not found")),
    Kod(Uusb7730::kLibraryEntry, ORVA_TEXT("Kody", "FTD2XX.dll library error")),
    Kod(Uusb7730::kFileError, ORVA_TEXT("Kody", "File access error")),
};
static_assert(KodySouvisle(kOwnUSB7730));
}  // namespace

const TCodeBlock kBlockUSB7730{Uusb7730::kBase, kOwnUSB7730};

}  // namespace Uxxx730_dekl

namespace Uusb7730 {

using namespace Uxxx730_dekl;
using platform::kFtOk;

namespace {

// The D2XX calls of the description: its loader's, else its backend's (none named: tty).
platform::D2xxLoad Nahraj(const Linka::TUsb7730& usb) {
    // Both the holder and the function in it are tested, since calling an empty function would
    // throw.
    if (usb.nahravac && *usb.nahravac) return (*usb.nahravac)();
    return platform::NahrajD2xx(usb.backend.value_or(platform::D2xxBackend::Tty), usb.knihovna);
}

// Low nibble first, one nibble to a byte: 0x1234 with count 4 gives 4, 3, 2, 1. No byte made here
// exceeds 15, so FF occurs in a command packet only in its two leading bytes.
void PutNibbles(std::vector<std::uint8_t>& p, std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i) p.push_back(static_cast<std::uint8_t>((value >> (4 * i)) & 15));
}

// The two's complement of the sum, modulo 256.
std::uint8_t Check(std::uint32_t sum) {
    // The outer mask turns 256 into 0 when the sum is already a multiple of 256. For the sum 0x210
    // the result is 0xF0, and the two add up to 0x300, whose low byte is 0.
    return static_cast<std::uint8_t>((256 - (sum & 0xFF)) & 0xFF);
}

// ---- Exchanges with the module --------------------------------------------------------------

std::uint32_t UsbSendPacket(TData& s, std::uint16_t id, std::uint8_t command, std::uint8_t arg,
                            std::span<const std::uint8_t> payload) {
    const std::vector<std::uint8_t> packet = BuildCommandPacket(id, command, arg, payload);
    std::uint32_t written = 0;
    const auto n = static_cast<std::uint32_t>(packet.size());
    // A short write is an error too, because the module would have only part of a packet.
    if (s.FT->Write(s.IndexFT, packet.data(), n, &written) != kFtOk || written != n)
        return kWriteError;
    return kOK;
}

// One command and its reply; the reply's decoded packet is in s.Vystup.
std::uint32_t UsbExchange(TData& s, std::uint16_t id, std::uint8_t command, std::uint8_t arg,
                          std::span<const std::uint8_t> payload, std::size_t expected) {
    // Cleared before anything can fail, so that an early return cannot leave the previous reply to
    // be read as the new one.
    s.Vystup.fill(0);
    platform::D2xx& ft = *s.FT;
    std::uint8_t rx[kReceiveArea];

    // Stale bytes (a late reply to an earlier command) are dropped first.
    std::uint32_t queued = 0;
    if (ft.GetQueueStatus(s.IndexFT, &queued) != kFtOk) return kQueueError;
    while (queued > 0) {
        const std::uint32_t want = std::min<std::uint32_t>(queued, kReceiveArea);
        std::uint32_t got = 0;
        if (ft.Read(s.IndexFT, rx, want, &got) != kFtOk) return kReadError;
        // Without this, a read that succeeds with no bytes would leave queued unchanged and the
        // loop would never end.
        if (got == 0) break;
        // Bytes may arrive between the count and the read; the minimum keeps the unsigned
        // difference from wrapping below zero.
        queued -= std::min(queued, got);
    }

    const std::uint32_t sent = UsbSendPacket(s, id, command, arg, payload);
    if (sent != kOK) return sent;

    Clock& clock = SystemClock::Instance();
    const std::uint32_t start = clock.MsOfDay();
    const TZastaveni* stop = s.Zastaveni.get();
    for (;;) {
        if (ft.GetQueueStatus(s.IndexFT, &queued) != kFtOk) return kQueueError;
        // Tested before the stop and the time limit, so a reply that is already complete is still
        // taken.
        if (queued >= expected) break;
        // The module may go on with its own repetitions; its late reply is dropped as stale.
        if (Zastaveno(stop)) return kStopped;
        const std::uint32_t e = MsSince(start, clock.MsOfDay());
        if (e > s.Par_USBTimeout) break;
        // The wait is cut to kPosluchMs so that a stop is noticed soon. The + 1 matters at the
        // very limit: with a timeout of 1500 and e = 1500 the loop goes round once more, and the
        // wait is 1 ms instead of 0.
        ft.WaitForBytes(s.IndexFT, queued, static_cast<std::uint32_t>(expected),
                        std::min(s.Par_USBTimeout - e + 1, kPosluchMs));
    }
    if (queued < expected) return kNoPacket;

    // Counted again because more bytes may have come since the loop saw enough of them.
    if (ft.GetQueueStatus(s.IndexFT, &queued) != kFtOk) return kQueueError;
    const std::uint32_t want = std::min<std::uint32_t>(queued, kReceiveArea);
    std::uint32_t got = 0;
    if (ft.Read(s.IndexFT, rx, want, &got) != kFtOk) return kReadError;
    // The whole queue must come in one read. With more than kReceiveArea bytes queued, got stays
    // below queued and the exchange fails. The 16 is the length of a packet header.
    if (got != queued || got < 16) return kReadError;
    return CheckReplyPacket(rx, got, id, s.Vystup.data());
}

// The identify command; identity receives the module's identity text.
std::uint32_t UsbReadIdentity(TData& s, TPole16* identity) {
    const std::uint32_t code = UsbExchange(s, 0, kCmdIdentify, 0, {}, kIdentifyReplyLength);
    if (code != kOK) return code;
    *identity = IdentityText(s.Vystup.data());
    return kOK;
}

// Every failure of the identify command becomes kNotFound, even a stop during the wait, so a
// caller that must tell a stop apart has to ask for it again.
std::uint32_t UsbCheckModule(TData* s) {
    if (!s) return kBlockUSB7730.Code(kHandleError);
    try {
        TPole16 identity;
        return UsbReadIdentity(*s, &identity) == kOK ? kOK : kNotFound;
    } catch (...) {
        // BuildCommandPacket allocates, so an exception is possible here; it ends as a code.
        return kNotFound;
    }
}

// Reset, then both queues emptied, then read and write timeouts of 1000 ms. On failure the handle
// stays open, and closing it is left to the caller.
std::uint32_t UsbPrepareDevice(TData& s) {
    if (s.FT->ResetDevice(s.IndexFT) != kFtOk) return kResetError;
    if (s.FT->Purge(s.IndexFT, platform::kFtPurgeRx | platform::kFtPurgeTx) != kFtOk)
        return kPurgeError;
    if (s.FT->SetTimeouts(s.IndexFT, 1000, 1000) != kFtOk) return kTimeoutsError;
    return kOK;
}

// A zero-terminated text of a buffer of size bytes (without a terminator within, all of them).
std::string TextOf(const char* buffer, std::size_t size) {
    return std::string(buffer, strnlen(buffer, size));
}

// One entry of the D2XX device list, as its details give it.
struct TPolozkaFt {
    std::uint32_t flags = 0;
    std::string serial, description;
};

// The details of entry i; false when the library cannot give them.
bool DetailFt(platform::D2xx& ft, std::uint32_t i, TPolozkaFt* p) {
    std::uint32_t type = 0, id = 0, location = 0;
    char serial[platform::kFtSerialSize] = {};
    char description[platform::kFtDescriptionSize] = {};
    platform::D2xx::Handle h = nullptr;
    if (ft.GetDeviceInfoDetail(i, &p->flags, &type, &id, &location, serial, description, &h) !=
        kFtOk)
        return false;
    p->serial = TextOf(serial, sizeof serial);
    p->description = TextOf(description, sizeof description);
    return true;
}

// Works in two stages: choose an entry of the device list and lock its serial number, then open
// it, prepare it and read its identity. Otevreno becomes 1 only after all of that; a failure after
// the opening closes the handle again and sets IndexFT to null. DataExchange calls this a second
// time on the same record when the module stops answering.
std::uint32_t UsbFindAndOpen(TData* s) {
    if (!s) return kBlockUSB7730.Code(kHandleError);
    s->Otevreno = 0;
    platform::D2xx& ft = *s->FT;
    int chosen = -1;
    try {
        std::uint32_t count = 0;
        if (ft.CreateDeviceInfoList(&count) != kFtOk) return kCreateListError;
        if (count < 1) return kNotFound;
        const std::string& wanted = s->Par_Serial;
        // One process at a time on a module, whichever backend reaches it: "the first found" is
        // the first that no other process holds.
        auto lock = [&](const std::string& sn) {
            if (s->zamek.Zamkni("usb " + sn)) return true;
            s->zamekChyba = "USB-7730 module " + sn + ": " + s->zamek.Chyba();
            return false;
        };
        // A refusal noted by an earlier attempt must not outlive it, since LinkOpen prefers this
        // text to the library's own error.
        s->zamekChyba.clear();
        std::string matched;
        for (std::uint32_t i = 0; i < count; ++i) {
            TPolozkaFt p;
            if (!DetailFt(ft, i, &p)) return kInfoDetailError;
            const std::string& sn = p.serial;
            // An entry that is already open is passed over in both ways of choosing, so a module
            // asked for by serial number but open elsewhere ends as kNotFound.
            if (p.description != kDescription || (p.flags & platform::kFtFlagOpened)) continue;
            if (s->Par_Detekce == 0) {
                // A module held by another process is skipped here and the search goes on with the
                // next entry.
                if (!lock(sn)) continue;
                chosen = static_cast<int>(i);
                s->VyrCislo = TLinkState::Spaces16();
                // At most 8 characters are taken and the rest of the field stays spaces: a serial
                // number of 4 characters is followed by 12 spaces.
                std::copy_n(sn.begin(), std::min<std::size_t>(sn.size(), 8), s->VyrCislo.begin());
                break;
            }
            if (sn == wanted) {  // the last match wins
                chosen = static_cast<int>(i);
                matched = sn;
            }
        }
        // The module asked for by serial number is locked only after the loop, so that just the
        // final match is locked. A refusal ends the attempt, as no other module may stand in for
        // it.
        if (chosen >= 0 && s->Par_Detekce != 0 && !lock(matched)) return kOpenError;
        if (chosen >= 0) {
            TPolozkaFt p;
            // Failing to read the details again is no error; Dosah.serial then keeps what it had.
            if (DetailFt(ft, static_cast<std::uint32_t>(chosen), &p)) s->Dosah.serial = p.serial;
        }
    } catch (...) {
        return kEnumError;
    }
    if (chosen < 0) return kNotFound;

    platform::D2xx::Handle h = nullptr;
    try {
        // A success status is not enough: a null handle, or one with the value 0xFFFFFFFF, counts
        // as a failed opening.
        if (ft.Open(chosen, &h) != kFtOk || !h ||
            reinterpret_cast<std::uintptr_t>(h) == 0xFFFFFFFFu)
            return kOpenError;
        // Stored before the device is prepared, because UsbPrepareDevice and the identify exchange
        // take the handle from the record. That is why each failure below clears it again.
        s->IndexFT = h;
        const std::uint32_t prepared = UsbPrepareDevice(*s);
        if (prepared != kOK) {
            ft.Close(h);
            s->IndexFT = nullptr;
            return prepared;
        }
        TPole16 identity;
        // A device that opens but does not answer the identify command is treated as no module at
        // all.
        if (UsbReadIdentity(*s, &identity) != kOK) {
            ft.Close(h);
            s->IndexFT = nullptr;
            return kNotFound;
        }
        s->TypFW = identity;
    } catch (...) {
        // h is declared outside the try block so that a handle already opened can still be closed
        // here.
        if (h) ft.Close(h);
        s->IndexFT = nullptr;
        return kNotFound;
    }
    s->Otevreno = 1;
    s->CasSpusteni = SystemClock::Instance().Now();
    return kOK;
}

// Can be called repeatedly: the device is closed only while Otevreno is 1, and the result of Close
// is ignored. FT and zamek are left alone, so UsbFindAndOpen can follow on the same record.
std::uint32_t UsbCloseDevice(TData* s) {
    if (!s) return kBlockUSB7730.Code(kHandleError);
    if (s->Otevreno == 1) s->FT->Close(s->IndexFT);
    s->IndexFT = nullptr;
    s->Index = 0;
    s->TypFW = TLinkState::Spaces16();
    s->VyrCislo = TLinkState::Spaces16();
    s->Otevreno = 0;
    return kOK;
}

// The data command and its outcome; fills the first 100 bytes of reply.
TExchange DataExchange(TData& s, const std::uint8_t* request, std::uint8_t* reply) {
    TExchange ex;
    const TZastaveni* stop = s.Zastaveni.get();
    // UsbCheckModule reports a stop as kNotFound, so the stop is asked for once more on the next
    // line. Otherwise a stopped transaction would close the device and open it again.
    std::uint32_t code = Zastaveno(stop) ? kStopped : UsbCheckModule(&s);
    if (code != kOK && Zastaveno(stop)) code = kStopped;  // no module gone: no new open
    if (code != kOK && code != kStopped) {
        // One attempt at recovery: close, pause 1 ms, choose and open by the same parameters as at
        // first. The result of the opening is dropped because the check after it decides.
        UsbCloseDevice(&s);
        SystemClock::Instance().SleepMs(1);
        (void)UsbFindAndOpen(&s);
        code = UsbCheckModule(&s) == kOK ? kOK : kNotFound;
    }
    if (code == kOK) {
        // The packet has room for 16 bits, so the counter value 65536 goes out as id 0. The
        // counter moves on before the exchange, which gives the next data command another id even
        // if this one fails; a late reply then does not match.
        const auto id = static_cast<std::uint16_t>(s.ZpravaID & 0xFFFF);
        ++s.ZpravaID;
        const auto payload = DataPayload(s.Baud, s.Timeout, s.Opakovani, request);
        code =
            Zastaveno(stop) ? kStopped : UsbExchange(s, id, kCmdData, 0, payload, kDataReplyLength);
    }
    // Done whatever the outcome, so reply must have room for kOutputArea bytes.
    std::memset(reply, 0, kOutputArea);
    if (code != kOK) {
        ex.result = code;
        return ex;
    }
    const std::uint8_t* p = s.Vystup.data();
    ex.result = p[0];
    ex.statusR = p[8];
    // The value comes low byte first and is scaled by 10: p[1] = 0x2C and p[2] = 1 make 300,
    // stored as 3000.
    ex.doba485 = (static_cast<std::uint32_t>(p[2]) * 256 + p[1]) * 10;
    ex.opak = p[3];
    // A failure the module reports leaves no data behind, as every other failure does.
    if (ex.result != kOK) return ex;
    // The answer is the last 16 of the 25 payload bytes, behind 9 bytes of status. Only a request
    // whose second byte is 0xCA keeps them all; for the others the first 4 stay and the rest is
    // zeroed.
    std::memcpy(reply, p + 9, 16);
    if (request[1] != 0xCA) std::memset(reply + 4, 0, kOutputArea - 4);
    return ex;
}

}  // namespace

// ---- Packets --------------------------------------------------------------------------------

std::vector<std::uint8_t> BuildCommandPacket(std::uint16_t messageId, std::uint8_t command,
                                             std::uint8_t argument,
                                             std::span<const std::uint8_t> payload) {
    std::vector<std::uint8_t> p{0xFF, 0xFF};
    // 16 header bytes, two for each payload byte and two for the payload check; a data command
    // with its 12 bytes takes 42.
    p.reserve(18 + 2 * payload.size());
    PutNibbles(p, messageId, 4);
    p.push_back(0);
    p.push_back(0);
    PutNibbles(p, command, 2);
    PutNibbles(p, argument, 2);
    // The count is in nibbles and has 8 bits, so a payload may be at most 127 bytes long. The 12
    // bytes of a data command give 24, sent as 8, 1.
    PutNibbles(p, static_cast<std::uint32_t>(2 * payload.size()) & 0xFF, 2);
    std::uint32_t sum = 0;
    // The two leading FF bytes are part of the sum. An identify command with id 0 sums to 0x1FE,
    // so its check is 2, sent as 2, 0.
    for (std::uint8_t b : p) sum += b;
    PutNibbles(p, Check(sum), 2);
    // Without a payload there is no payload check either, and the packet ends after 16 bytes.
    if (payload.empty()) return p;
    sum = 0;
    for (std::uint8_t b : payload) {
        p.push_back(b & 15);
        p.push_back(b >> 4);
        // The nibbles are summed, not the bytes: a payload of the single byte 0x3A is sent as 10,
        // 3, sums to 13 and has the check 0xF3, sent as 3, 15.
        sum += (b & 15) + (b >> 4);
    }
    PutNibbles(p, Check(sum), 2);
    return p;
}

std::uint32_t CheckReplyPacket(const std::uint8_t* bytes, std::size_t length,
                               std::uint16_t messageId, std::uint8_t* out,
                               std::size_t* payloadBytes) {
    std::memset(out, 0, kOutputArea);
    if (payloadBytes) *payloadBytes = 0;
    if (!bytes || length < 16 || bytes[0] != 0xFF || bytes[1] != 0xFF) return kReadError;
    // The nibbles 4, 3, 2, 1 give 4 + 48 + 512 + 4096 = 0x1234. The mask is needed because
    // received bytes may be greater than 15.
    const std::uint32_t id =
        (bytes[2] + bytes[3] * 16u + bytes[4] * 256u + bytes[5] * 4096u) & 0xFFFF;
    if (id != messageId) return kReadError;
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < 14; ++i) sum += bytes[i];
    // The sum of the first 14 bytes and the check value must be 0 modulo 256: 0x1FE + 2 = 0x200
    // passes.
    if (((sum + bytes[15] * 16u + bytes[14]) & 0xFF) != 0) return kReadError;
    const std::size_t c = bytes[13] * 16u + bytes[12];
    // Makes the indexes below valid whatever count was received. An identify reply has c = 32 and
    // needs 50 bytes; bytes beyond the packet are ignored.
    if (c > 0 && length < 18 + c) return kReadError;
    std::memcpy(out, bytes, 16);
    if (c == 0) return kOK;
    sum = 0;
    for (std::size_t i = 0; i < c; ++i) sum += bytes[16 + i];
    if (((sum + bytes[17 + c] * 16u + bytes[16 + c]) & 0xFF) != 0) {
        // The header was already copied to out, and a failed check must leave nothing there.
        std::memset(out, 0, kOutputArea);
        return kReadError;
    }
    const std::size_t n = c / 2;
    // The copying stops at kOutputArea, while payloadBytes gets the full n. With an odd c the last
    // nibble is left out.
    for (std::size_t j = 0; j < n && j < kOutputArea; ++j)
        out[j] = static_cast<std::uint8_t>(bytes[17 + 2 * j] * 16u + bytes[16 + 2 * j]);
    if (payloadBytes) *payloadBytes = n;
    return kOK;
}

std::uint8_t UsbBaudCode(std::uint32_t baud) {
    return RateCode(kStandardRates, baud);
}

std::array<std::uint8_t, kDataPayload> DataPayload(std::uint32_t baud, std::uint32_t timeout,
                                                   std::uint32_t opakovani,
                                                   const std::uint8_t* request) {
    std::array<std::uint8_t, kDataPayload> p{};
    p[0] = UsbBaudCode(baud);
    // The timeout goes low byte first, so 1500 (0x5DC) becomes DC, 05. Bits above the 16th are
    // dropped, and of opakovani only the low 4 bits go out, so 16 would be sent as 0.
    p[1] = static_cast<std::uint8_t>(timeout & 0xFF);
    p[2] = static_cast<std::uint8_t>((timeout >> 8) & 0xFF);
    p[3] = static_cast<std::uint8_t>(opakovani & 15);
    // The request must have at least 8 readable bytes, whatever its own length.
    std::memcpy(p.data() + 4, request, 8);
    return p;
}

std::array<std::uint8_t, 16> IdentityText(const std::uint8_t* payload) {
    std::array<std::uint8_t, 16> t{};
    // Bytes 9 to 11 of the payload are not used; the fixed " v." stands in their place. The text
    // has no terminator.
    std::copy_n(payload, 9, t.begin());
    t[9] = ' ';
    t[10] = 'v';
    t[11] = '.';
    std::copy_n(payload + 12, 4, t.begin() + 12);
    return t;
}

// ---- Operations -----------------------------------------------------------------------------

bool BaudSupported(std::uint32_t baud) {
    return StandardBaud(baud);
}

std::vector<Uxxx730_dekl::TPritomny> Moduly(const Linka::TRozhrani& popis) {
    std::vector<Uxxx730_dekl::TPritomny> out;
    const auto* usb = std::get_if<Linka::TUsb7730>(&popis);
    if (!usb) return out;
    try {
        platform::D2xxLoad load = Nahraj(*usb);
        if (load.outcome != platform::D2xxLoad::Outcome::Ok || !load.api) return out;
        platform::D2xx& ft = *load.api;
        std::uint32_t count = 0;
        if (ft.CreateDeviceInfoList(&count) != kFtOk) return out;
        for (std::uint32_t i = 0; i < count; ++i) {
            TPolozkaFt p;
            // An entry without details is left out and the listing goes on, whereas UsbFindAndOpen
            // gives up at such an entry.
            if (!DetailFt(ft, i, &p) || p.description != kDescription) continue;
            out.push_back(
                {.serial = p.serial, .otevreny = (p.flags & platform::kFtFlagOpened) != 0});
        }
    } catch (...) {
        // After an exception the list is empty, not cut short.
        out.clear();
    }
    return out;
}

std::uint32_t LinkOpen(THandle* handle, const Linka::TUsb7730& usb, std::string* detail,
                       std::shared_ptr<const TZastaveni> stop) {
    return OpenLink<TData>(kBlockUSB7730, handle, usb, std::move(stop), detail, [&](TData& s) {
        s.Par_Detekce = static_cast<std::uint32_t>(usb.vyber);
        // The serial number is compared as decimal text, character by character, so a listed
        // "01234" does not match 1234.
        s.Par_Serial = std::to_string(usb.serial);
        s.Par_USBTimeout = usb.timeoutUsb == 0 ? kDefaultUsbTimeout : usb.timeoutUsb;

        platform::D2xxLoad load = Nahraj(usb);
        // Taken before the outcome is examined, so that a failed load also has its explanation.
        s.Detail = load.detail;
        if (load.outcome == platform::D2xxLoad::Outcome::EntryMissing) return kLibraryEntry;
        if (load.outcome != platform::D2xxLoad::Outcome::Ok || !load.api) return kLibraryNotFound;
        s.FT = std::move(load.api);
        // A failure frees the record, which releases the library.
        const std::uint32_t code = UsbFindAndOpen(&s);
        // A refused lock is no D2XX failure, so its own text goes first and the library's last
        // error is used only without one.
        if (code != kOK) s.Detail = s.zamekChyba.empty() ? s.FT->LastError() : s.zamekChyba;
        return code;
    });
}

std::uint32_t LinkSetup(THandle handle, std::uint32_t baud, std::uint32_t timeout,
                        std::uint32_t repetitions) {
    return SetupLink(Zaznam<TData>(handle), kBlockUSB7730, BaudSupported, baud, timeout,
                     repetitions);
}

std::uint32_t LinkTransact(THandle handle, const std::uint8_t* request, std::uint8_t* reply,
                           std::uint32_t* statusR, std::uint32_t* result) {
    return TransactLink<TData>(
        kBlockUSB7730, handle, request, reply, statusR, result, [&](TData& link) {
            TData* s = &link;
            Clock& clock = SystemClock::Instance();
            // Forgets errors of earlier calls, so that the Detail set after the transaction
            // belongs to this one.
            if (s->FT) s->FT->ClearError();
            const std::uint32_t code = RunLogged(*s, clock, request, reply, statusR, result, [&] {
                TExchange ex = DataExchange(*s, request, reply);
                // DobaUSB keeps the largest doba485 seen on this link.
                s->DobaUSB = std::max(s->DobaUSB, ex.doba485);
                // The time since the Znacka mark, in milliseconds times 10: 25 ms are stored as
                // 250.
                ex.dobaRoz = MsSince(s->Diag_AktualniZ.Znacka, clock.MsOfDay()) * 10;
                return ex;
            });
            if (s->FT) s->Detail = s->FT->LastError();
            return code;
        });
}

std::uint32_t LinkClose(THandle* handle) {
    return CloseLink<TData>(kBlockUSB7730, handle, [](TData& link) {
        TData* s = &link;
        // Has to come before the reset, because closing the device calls through FT.
        UsbCloseDevice(s);
        s->FT.reset();
    });
}

std::string Identity(THandle handle) {
    if (!handle) return {};
    const auto* s = Zaznam<TData>(handle);
    // Every zero byte goes, not only those behind the text.
    std::string fw;
    for (const std::uint8_t b : s->TypFW)
        if (b != 0) fw += static_cast<char>(b);
    return "module: " + Latin1ToUtf8(TrimLatin1(fw));
}

// The entries are matched to the fields of TDriver by position, so their order must follow its
// declaration.
const TDriver kDriver{&kBlockUSB7730, OtevriPopis<Linka::TUsb7730, &kBlockUSB7730, LinkOpen>,
                      LinkSetup,      LinkTransact,
                      LinkClose,      BaudSupported,
                      Identity,       Moduly};

}  // namespace Uusb7730
