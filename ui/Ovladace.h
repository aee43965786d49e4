// Helpers shared by the forms: status panels painted at once, list selection, text to integer.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>

#include "platform/D2xx.h"

namespace Dekl {
struct TData;
}

class QComboBox;
class QFileDialog;
class QLabel;
class QWidget;

namespace Rozhrani {
struct TRadek;
}

namespace Ovladace {

// A label for status texts: plain text, never rich text, since device texts may hold any byte.
QLabel* NovyStavovyText(const QString& objectName, QWidget* parent);
// A white sunken panel holding a status text, left-aligned.
QLabel* NovyBilyPanel(const QString& objectName, QWidget* parent);
// Sets the text and paints it before returning, so that it shows while the caller blocks.
void Zobraz(QLabel* panel, const QString& text);

// A drop-down list of fixed items (no free text).
QComboBox* NovySeznam(const QString& objectName, const QStringList& items, int preset,
                      QWidget* parent);
// Selects the item at index; an index outside the items leaves the list without a selection.
void Vyber(QComboBox* list, int index);

// The text as a decimal integer, or def when it is not one.
int StrToIntDef(const QString& text, int def);

// Whether ORVA.ini asks for the connection dialog's full interface list: [Connection]
// ShowInterfaces=1, a key that the program only reads.
bool VsechnaRozhrani();

// The serial-port doctor's report in a dialog of its own, with Check again; vysetri makes the
// report, at once and at each Check again.
void UkazDoktora(QWidget* parent, const std::function<QString()>& vysetri);

// ---- The link's state, as the main window, its monitor and the connection dialog show it

// An open link: "Connected to COM1 (KX-3916 v.1.00)".
QString Pripojeno(const Dekl::TData& dat);

// An interface's name as the connection dialog's list and the link monitor show it, in the
// program's language ("Standard COMx" for the design's "Standardní COMx").
QString NazevRozhrani(const Rozhrani::TRadek& r);
// A failure of the open link in the words a technician reads first, then the driver's own text
// zprava: "device gone (unplugged?) - Library error (PurgeComm)". The words follow the failure's
// kind, from the interface typ and the link's result code kod (0: the link was closed meanwhile).
QString DuvodSlovy(std::uint8_t typ, std::uint32_t kod, const QString& zprava);
// The state of a link whose request failed with the code kod and the driver's text zprava: "The
// link was lost: device gone (unplugged?) - Library error (PurgeComm)".
QString Ztracena(std::uint8_t typ, std::uint32_t kod, const QString& zprava);
// The record's link is open, but its last read or write failed on the link.
bool JeZtracena(const Dekl::TData& dat);

// The USB-7730 backend of the record's open link, as the link was opened with it; none for
// another link or none open.
std::optional<platform::D2xxBackend> BackendUsb(const Dekl::TData& dat);
// A backend in words: "the kernel's USB serial driver (tty)", "FTDI's D2XX library".
QString NazevBackendu(platform::D2xxBackend backend);
// A message of the record's link in the words of its USB-7730 backend: the module's driver names
// a failed call by FTDI's library function, which the tty backend does not use. Other texts stay
// as they are (given untranslated or translated).
QString PodleBackendu(const Dekl::TData& dat, const QString& text);

// A converter sequence's message (status texts of a read or write, the checks of the dialog's
// values, a cut-off write) in the language of the windows, with what follows it as it is; a text
// it does not know, such as the driver's own, comes back as it is.
QString ZpravaPrevodniku(const QString& zprava);

// The path with "." and the extension added when its file name has none ("kx3916-a" gives
// "kx3916-a.json"); a name with an extension of its own, or ending in a dot, stays as it is.
QString SPriponou(const QString& cesta, const QString& pripona);

// A save dialog that offers the file name navrh and adds the extension to a name typed without
// one (asking before it replaces a file of that full name). The caller owns it.
QFileDialog* NovyVyberUlozeni(QWidget* parent, const QString& titulek, const QString& filtr,
                              const QString& navrh, const QString& pripona);

// Asks for a file to save to in that dialog: the path with its extension, empty when cancelled.
QString VyberUlozeni(QWidget* parent, const QString& titulek, const QString& filtr,
                     const QString& navrh, const QString& pripona);

// Uses Tahoma for the whole program where it is installed; elsewhere the platform's UI font.
void NastavPismo();

}  // namespace Ovladace
