// Open, set-up, transaction and close of a COM port link over our serial-port layer.
#include "drivers/ComLink.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <new>
#include <string>

#include "link/Warning.h"
#include "platform/SerialDevices.h"

namespace ComLink {

using namespace Uxxx730_dekl;

namespace {

// Applies s.Baud and the parity that the variant's own function makes of the selector, and turns
// the port layer's outcome into an error code from the variant's code block.
std::uint32_t ConfigurePort(const TVariant& v, TData& s) {
    switch (s.port.Configure(s.Baud, v.parity(s.Par_Parita))) {
        case platform::SerialPort::Config::Ok:
            return kOK;
        case platform::SerialPort::Config::GetFailed:
            return v.com.block->Code(kComGetState);
        case platform::SerialPort::Config::SetFailed:
            return v.com.block->Code(kComSetState);
    }
    return v.com.block->Code(kComSetState);
}

// What the opened path reached: its node and device number, its by-id name and USB serial number.
void Zapamatuj(TData* s, const std::string& path) {
    TDosah& d = s->Dosah;
    // Starts from an empty record so that nothing from an earlier open survives where a lookup
    // below finds nothing.
    d = TDosah{};
    d.zarizeni = path;
    d.uzel = platform::RealPath(path);
    struct stat st {};
    // Device numbers are taken only from a character device; for another kind of node, or when
    // stat fails, both keep their defaults.
    if (::stat(d.uzel.c_str(), &st) == 0 && S_ISCHR(st.st_mode)) {
        d.major = major(st.st_rdev);
        d.minor = minor(st.st_rdev);
    }
    // Entries are matched by resolved path, since one node can be reached under several names. The
    // search goes on after a match because the by-id name and the serial number may come from
    // different entries; the first non-empty value of each stays.
    for (const platform::TSerialDevice& x : platform::ListSerialDevices({})) {
        if (platform::RealPath(x.path) != d.uzel) continue;
        if (d.byId.empty()) d.byId = x.byId;
        if (d.serial.empty()) d.serial = x.serial;
    }
}

// Otevreno becomes 1 only at the very end, once the port is open and configured, so each early
// return leaves the record marked as not open.
std::uint32_t PortOpen(const TVariant& v, TData* s, const std::string& zarizeni) {
    if (!s) return v.com.block->Code(kHandleError);
    s->Otevreno = 0;
    if (s->Par_COM < 1 || s->Par_COM > 255) return v.com.block->Code(kParamError);
    const std::string& path = zarizeni;
    if (path.empty()) {  // no device given: nothing is opened in its place
        s->Detail = "COM" + std::to_string(s->Par_COM) + ": no serial device given";
        Warn(s->Detail);
        return v.com.block->Code(kComAccess);
    }
    if (!s->port.Open(path)) {
        s->Detail = s->port.LastError();
        Warn("COM" + std::to_string(s->Par_COM) + ": " + s->Detail);
        return v.com.block->Code(kComAccess);
    }
    const std::uint32_t code = ConfigurePort(v, *s);
    if (code != kOK) {
        s->Detail = s->port.LastError();
        Warn("COM" + std::to_string(s->Par_COM) + ": " + s->Detail);
        // Closed here because Otevreno is still 0, and PortClose would therefore skip the port.
        s->port.Close();
        return code;
    }
    s->port.RaiseDtrRts();
    Zapamatuj(s, path);
    s->Index = static_cast<std::uint32_t>(s->port.Fd());
    s->Otevreno = 1;
    s->CasSpusteni = SystemClock::Instance().Now();
    return kOK;
}

// A record that never opened, or is already closed, has only its fields reset; the port itself is
// closed just when Otevreno is 1.
void PortClose(TData* s) {
    if (s->Otevreno == 1) s->port.Close();
    s->Index = 0;
    s->TypFW = TLinkState::Spaces16();
    s->Otevreno = 0;
}

}  // namespace

bool BaudSupported(std::uint32_t baud) {
    return StandardBaud(baud);
}

// The port argument is read inside the callback, after popis has been handed on by move, so it
// must not refer into that parameter. DriverOf meets this: it passes a reference into its caller's
// description, while popis is a separate copy.
std::uint32_t LinkOpen(const TVariant& v, THandle* handle, const Linka::TSeriovy& port,
                       Linka::TRozhrani popis, std::shared_ptr<const TZastaveni> stop,
                       std::string* detail) {
    const TCodeBlock& b = *v.com.block;
    return OpenLink<TData>(b, handle, std::move(popis), std::move(stop), detail, [&](TData& s) {
        s.Par_COM = port.port;
        s.Par_Parita = port.parita;
        s.Par_Prodleva = port.prodleva;
        // Numbers 1 and 255 pass; 0 and 256 give kParamError before any device is touched.
        if (s.Par_COM < 1 || s.Par_COM > 255) return b.Code(kParamError);
        return PortOpen(v, &s, port.zarizeni);
    });
}

std::uint32_t LinkSetup(const TVariant& v, THandle handle, std::uint32_t baud,
                        std::uint32_t timeout, std::uint32_t repetitions) {
    // The record is not dereferenced here until SetupLink has returned kOK. That call must also
    // precede ConfigurePort, which takes the rate from the record and not from the argument.
    auto* s = Zaznam<TData>(handle);
    std::uint32_t code = SetupLink(s, *v.com.block, BaudSupported, baud, timeout, repetitions);
    if (code != kOK) return code;
    s->port.ClearError();
    code = ConfigurePort(v, *s);
    // A failed configuration leaves the port open; closing it is left to the caller, as
    // TLinka::Otevri does.
    if (code != kOK) {
        s->Detail = s->port.LastError();
        Warn("COM" + std::to_string(s->Par_COM) + ": " + s->Detail);
    }
    return code;
}

std::uint32_t LinkTransact(const TVariant& v, THandle handle, const std::uint8_t* request,
                           std::uint8_t* reply, std::uint32_t* statusR, std::uint32_t* result) {
    return TransactLink<TData>(
        *v.com.block, handle, request, reply, statusR, result, [&](TData& s) {
            // Cleared first so that the text copied into Detail afterwards belongs to this
            // transaction. The copy is made on success too, which replaces the reason of an
            // earlier failure.
            s.port.ClearError();
            const std::uint32_t code = RunTransaction(s, s.port, SystemClock::Instance(), v.com,
                                                      request, reply, statusR, result);
            s.Detail = s.port.LastError();
            return code;
        });
}

std::uint32_t LinkClose(const TVariant& v, THandle* handle) {
    return CloseLink<TData>(*v.com.block, handle, [](TData& s) { PortClose(&s); });
}

}  // namespace ComLink
