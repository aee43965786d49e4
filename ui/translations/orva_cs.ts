<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="cs_CZ">
<context>
    <name>CteniJson</name>
    <message>
        <source>nested deeper than %1 levels (line %2)</source>
        <translation>vnořeno hlouběji než do %1 úrovní (řádek %2)</translation>
    </message>
    <message>
        <source>key &quot;%1&quot; given twice (line %2)</source>
        <translation>klíč &quot;%1&quot; je uveden dvakrát (řádek %2)</translation>
    </message>
    <message>
        <source>key &quot;%1&quot; given twice in %2 (line %3)</source>
        <translation>klíč &quot;%1&quot; je v %2 uveden dvakrát (řádek %3)</translation>
    </message>
    <message>
        <source>half a surrogate pair (\u%1) in %2 (line %3)</source>
        <translation>polovina náhradního páru (\u%1) v %2 (řádek %3)</translation>
    </message>
    <message>
        <source>NUL character (\u0000) in %1 (line %2)</source>
        <translation>znak NUL (\u0000) v %1 (řádek %2)</translation>
    </message>
    <message>
        <source>the text is larger than 1 MiB</source>
        <translation>text je větší než 1 MiB</translation>
    </message>
    <message>
        <source>not valid JSON (%1 at offset %2)</source>
        <translation>není platný JSON (%1 na pozici %2)</translation>
    </message>
</context>
<context>
    <name>Dekl</name>
    <message>
        <source>Disconnected</source>
        <translation>Odpojeno</translation>
    </message>
</context>
<context>
    <name>Doktor</name>
    <message>
        <source>Permission denied: %1 belongs to group %2; you are in it, but this session started before you joined: log in again (or start a shell with `newgrp %2`)</source>
        <translation>Přístup odepřen: %1 patří skupině %2; jste v ní, ale toto sezení začalo dřív, než jste do ní vstoupili: přihlaste se znovu (nebo spusťte shell příkazem `newgrp %2`)</translation>
    </message>
    <message>
        <source>Permission denied: %1 belongs to group %2; you are not in it: `sudo usermod -aG %2 $USER`, then log in again</source>
        <translation>Přístup odepřen: %1 patří skupině %2; nejste v ní: `sudo usermod -aG %2 $USER`, pak se přihlaste znovu</translation>
    </message>
    <message>
        <source>Permission denied: %1 (owner %2, group %3, mode %4) may be opened by its owner only: give its group access with a udev rule such as `KERNEL==&quot;%5&quot;, MODE=&quot;0660&quot;, GROUP=&quot;dialout&quot;` and join that group</source>
        <translation>Přístup odepřen: %1 (vlastník %2, skupina %3, režim %4) smí otevřít jen jeho vlastník: dejte přístup jeho skupině pravidlem udev, např. `KERNEL==&quot;%5&quot;, MODE=&quot;0660&quot;, GROUP=&quot;dialout&quot;`, a vstupte do té skupiny</translation>
    </message>
    <message>
        <source>%1 holds it: end that program (or close the port in it) before ORVA opens the port, or `kill %2`</source>
        <translation>%1 ho drží: ukončete ten program (nebo v něm zavřete port), než ORVA port otevře, nebo `kill %2`</translation>
    </message>
    <message>
        <source>%1 hold it: end that program (or close the port in it) before ORVA opens the port, or `kill %2`</source>
        <translation>%1 ho drží: ukončete ty programy (nebo v nich zavřete port), než ORVA port otevře, nebo `kill %2`</translation>
    </message>
    <message>
        <source>%1 has no UART behind it (its UART type is unknown): the kernel makes ttyS names whether or not a port is there. Choose the port the converter is on (a USB adapter is /dev/ttyUSB* or /dev/ttyACM*), or map the COM number to it in [Ports] of ORVA.ini</source>
        <translation>%1 nemá za sebou žádný UART (jeho typ UART je neznámý): jádro vytváří jména ttyS bez ohledu na to, zda tam port je. Vyberte port, na kterém je převodník (adaptér USB je /dev/ttyUSB* nebo /dev/ttyACM*), nebo na něj namapujte číslo COM v [Ports] souboru ORVA.ini</translation>
    </message>
    <message>
        <source>%1 does not exist: the device is not plugged in, its driver is not loaded, or the name is wrong (`orva-cli doctor` lists the serial devices present)</source>
        <translation>%1 neexistuje: zařízení není zapojeno, jeho ovladač není zaveden, nebo je jméno chybné (`orva-cli doctor` vypíše přítomná sériová zařízení)</translation>
    </message>
    <message>
        <source>%1 is in use: %2</source>
        <translation>%1 se používá: %2</translation>
    </message>
    <message>
        <source>problem %1: %2</source>
        <translation>problém %1: %2</translation>
    </message>
    <message>
        <source>No serial device found.</source>
        <translation>Nebylo nalezeno žádné sériové zařízení.</translation>
    </message>
    <message>
        <source>node: %1</source>
        <translation>uzel: %1</translation>
    </message>
    <message>
        <source>driver: %1</source>
        <translation>ovladač: %1</translation>
    </message>
    <message>
        <source>no problem found</source>
        <translation>žádný problém nenalezen</translation>
    </message>
    <message>
        <source>This machine</source>
        <translation>Tento počítač</translation>
    </message>
    <message>
        <source>No problem found.</source>
        <translation>Nebyl nalezen žádný problém.</translation>
    </message>
    <message>
        <source>1 problem found.</source>
        <translation>Nalezen 1 problém.</translation>
    </message>
    <message>
        <source>%1 problems found.</source>
        <translation>Nalezeno problémů: %1.</translation>
    </message>
    <message>
        <source>brltty (the braille display daemon) runs while this %1 adapter is present; it claims such adapters as braille displays and the port vanishes: without a braille display, `sudo systemctl stop brltty-udev brltty` and `sudo systemctl mask brltty-udev` (or `sudo apt remove brltty`); with one, delete the line of vendor %2 from /usr/lib/udev/rules.d/85-brltty.rules (copied to /etc/udev/rules.d)</source>
        <translation>brltty (démon braillských řádků) běží, zatímco je připojen tento adaptér %1; takové adaptéry si bere jako braillské řádky a port zmizí: bez braillského řádku `sudo systemctl stop brltty-udev brltty` a `sudo systemctl mask brltty-udev` (nebo `sudo apt remove brltty`); s ním smažte řádek výrobce %2 ze souboru /usr/lib/udev/rules.d/85-brltty.rules (zkopírovaného do /etc/udev/rules.d)</translation>
    </message>
    <message>
        <source>ModemManager runs and may probe this port for a modem, sending AT commands to the converter and holding the port for seconds after it appears: tell it to leave the adapter alone with a udev rule, e.g. in /etc/udev/rules.d/99-orva.rules: `ATTRS{idVendor}==&quot;%1&quot;, ATTRS{idProduct}==&quot;%2&quot;, ENV{ID_MM_DEVICE_IGNORE}=&quot;1&quot;`, then `sudo udevadm control --reload &amp;&amp; sudo udevadm trigger` (or `sudo systemctl disable --now ModemManager`)</source>
        <translation>ModemManager běží a může na tomto portu hledat modem: posílá převodníku příkazy AT a drží port ještě sekundy po jeho objevení; ať adaptér nechá být, zařiďte pravidlem udev, např. v /etc/udev/rules.d/99-orva.rules: `ATTRS{idVendor}==&quot;%1&quot;, ATTRS{idProduct}==&quot;%2&quot;, ENV{ID_MM_DEVICE_IGNORE}=&quot;1&quot;`, pak `sudo udevadm control --reload &amp;&amp; sudo udevadm trigger` (nebo `sudo systemctl disable --now ModemManager`)</translation>
    </message>
    <message>
        <source>the FTDI adapter holds short replies for up to %1 ms (latency_timer) before passing them on: lower it now with `echo 1 | sudo tee /sys/bus/usb-serial/devices/%2/latency_timer`, and for good with a udev rule: `ACTION==&quot;add&quot;, SUBSYSTEM==&quot;usb-serial&quot;, DRIVER==&quot;ftdi_sio&quot;, ATTR{latency_timer}=&quot;1&quot;`</source>
        <translation>adaptér FTDI zdržuje krátké odpovědi až %1 ms (latency_timer), než je předá: snižte to hned příkazem `echo 1 | sudo tee /sys/bus/usb-serial/devices/%2/latency_timer` a natrvalo pravidlem udev: `ACTION==&quot;add&quot;, SUBSYSTEM==&quot;usb-serial&quot;, DRIVER==&quot;ftdi_sio&quot;, ATTR{latency_timer}=&quot;1&quot;`</translation>
    </message>
    <message>
        <source>USB device %1 (%2, at %3) is held by brltty, which took it for a braille display: `sudo systemctl stop brltty-udev brltty`, `sudo systemctl mask brltty-udev`, then replug it</source>
        <translation>zařízení USB %1 (%2, na %3) drží brltty, které ho považovalo za braillský řádek: `sudo systemctl stop brltty-udev brltty`, `sudo systemctl mask brltty-udev`, pak ho znovu připojte</translation>
    </message>
    <message>
        <source>USB device %1 (%2, at %3) has an interface that no driver took, so it has no serial device (its product id is not one the %4 driver knows): `sudo modprobe %4 &amp;&amp; echo %5 %6 | sudo tee /sys/bus/usb/drivers/%4/new_id`; to make it last, a udev rule in /etc/udev/rules.d/99-orva.rules: `ACTION==&quot;add&quot;, SUBSYSTEM==&quot;usb&quot;, ATTRS{idVendor}==&quot;%5&quot;, ATTRS{idProduct}==&quot;%6&quot;, RUN+=&quot;/sbin/modprobe %4&quot;, RUN+=&quot;/bin/sh -c &apos;echo %5 %6 &gt; /sys/bus/usb/drivers/%4/new_id&apos;&quot;`</source>
        <translation>zařízení USB %1 (%2, na %3) má rozhraní, které nepřevzal žádný ovladač, a tak nemá sériové zařízení (ovladač %4 jeho číslo produktu nezná): `sudo modprobe %4 &amp;&amp; echo %5 %6 | sudo tee /sys/bus/usb/drivers/%4/new_id`; natrvalo pravidlem udev v /etc/udev/rules.d/99-orva.rules: `ACTION==&quot;add&quot;, SUBSYSTEM==&quot;usb&quot;, ATTRS{idVendor}==&quot;%5&quot;, ATTRS{idProduct}==&quot;%6&quot;, RUN+=&quot;/sbin/modprobe %4&quot;, RUN+=&quot;/bin/sh -c &apos;echo %5 %6 &gt; /sys/bus/usb/drivers/%4/new_id&apos;&quot;`</translation>
    </message>
</context>
<context>
    <name>Flotila</name>
    <message>
        <source>stopped by %1 while connecting: nothing was written</source>
        <translation>zastaveno při připojování (%1): nic nebylo zapsáno</translation>
    </message>
    <message>
        <source>stopped by %1 while reading back: every register was written, not every one checked</source>
        <translation>zastaveno při zpětném čtení (%1): všechny registry byly zapsány, ne všechny ověřeny</translation>
    </message>
    <message>
        <source>reading %1/%2</source>
        <translation>čtení %1/%2</translation>
    </message>
    <message>
        <source>writing %1/%2</source>
        <translation>zápis %1/%2</translation>
    </message>
    <message>
        <source>reading back %1/%2</source>
        <translation>zpětné čtení %1/%2</translation>
    </message>
    <message>
        <source>%1 converters</source>
        <translation>Převodníky (%1)</translation>
    </message>
    <message>
        <source>%1 registers</source>
        <translation>registry (%1)</translation>
    </message>
    <message>
        <source>not started: stopped by %1</source>
        <translation>nezahájeno: zastaveno (%1)</translation>
    </message>
    <message>
        <source>read: %1</source>
        <translation>čtení: %1</translation>
    </message>
    <message>
        <source>read back: %1</source>
        <translation>zpětné čtení: %1</translation>
    </message>
    <message>
        <source>read back: registers %1 differ from what was written</source>
        <translation>zpětné čtení: registry %1 se liší od zapsaného</translation>
    </message>
    <message>
        <source>stopped by %1 during the read: nothing was written</source>
        <translation>zastaveno během čtení (%1): nic nebylo zapsáno</translation>
    </message>
    <message>
        <source>stopped by %1 before the write: the converter is unchanged</source>
        <translation>zastaveno před zápisem (%1): převodník je beze změny</translation>
    </message>
    <message>
        <source>stopped by %1 after %2 of %3 registers: the converter now holds a mix of old and new values</source>
        <translation>zastaveno po %2 z %3 registrů (%1): převodník nyní obsahuje směs starých a nových hodnot</translation>
    </message>
    <message>
        <source>1 register</source>
        <translation>1 registr</translation>
    </message>
    <message>
        <source>connecting</source>
        <translation>připojování</translation>
    </message>
    <message>
        <source>saved</source>
        <translation>uloženo</translation>
    </message>
    <message>
        <source>unchanged</source>
        <translation>beze změny</translation>
    </message>
    <message>
        <source>would-change</source>
        <translation>změnil by se</translation>
    </message>
    <message>
        <source>changed</source>
        <translation>změněno</translation>
    </message>
    <message>
        <source>failed</source>
        <translation>selhalo</translation>
    </message>
    <message>
        <source>stopped</source>
        <translation>zastaveno</translation>
    </message>
    <message>
        <source>skipped</source>
        <translation>vynecháno</translation>
    </message>
    <message>
        <source>1 converter</source>
        <translation>1 převodník</translation>
    </message>
    <message>
        <source>TX Mode</source>
        <translation>Režim TX</translation>
    </message>
    <message>
        <source>RX Mode</source>
        <translation>Režim RX</translation>
    </message>
    <message>
        <source>Baud rate</source>
        <translation>Rychlost</translation>
    </message>
    <message>
        <source>Parity bit</source>
        <translation>Paritní bit</translation>
    </message>
    <message>
        <source>Data bits</source>
        <translation>Datové bity</translation>
    </message>
    <message>
        <source>Stop bits</source>
        <translation>Stop bity</translation>
    </message>
    <message>
        <source>Custom baud rate</source>
        <translation>Vlastní rychlost</translation>
    </message>
    <message>
        <source>Hold time</source>
        <translation>Přesah</translation>
    </message>
    <message>
        <source>Note</source>
        <translation>Poznámka</translation>
    </message>
    <message>
        <source>unknown key</source>
        <translation>neznámý klíč</translation>
    </message>
    <message>
        <source>wants a whole number from %1 to %2, not %3</source>
        <translation>chce celé číslo od %1 do %2, ne %3</translation>
    </message>
    <message>
        <source>wants a text, not %1</source>
        <translation>chce text, ne %1</translation>
    </message>
    <message>
        <source>the inventory must be one JSON object</source>
        <translation>soupis musí být jeden objekt JSON</translation>
    </message>
    <message>
        <source>wants an object</source>
        <translation>chce objekt</translation>
    </message>
    <message>
        <source>wants a list of one or more converters</source>
        <translation>chce seznam jednoho nebo více převodníků</translation>
    </message>
    <message>
        <source>converters[%1]: %2</source>
        <translation>converters[%1]: %2</translation>
    </message>
    <message>
        <source>converters[%1] &quot;%2&quot;: %3</source>
        <translation>converters[%1] „%2“: %3</translation>
    </message>
    <message>
        <source>wants true or false</source>
        <translation>chce true nebo false</translation>
    </message>
    <message>
        <source>name: missing (a text naming the converter)</source>
        <translation>name: chybí (text, který pojmenuje převodník)</translation>
    </message>
    <message>
        <source>name: may hold only letters, digits, &quot;.&quot;, &quot;_&quot; and &quot;-&quot;</source>
        <translation>name: smí obsahovat jen písmena, číslice, „.“, „_“ a „-“</translation>
    </message>
    <message>
        <source>name: also the name of %1</source>
        <translation>name: stejné jméno má už %1</translation>
    </message>
    <message>
        <source>model: missing (%1)</source>
        <translation>model: chybí (%1)</translation>
    </message>
    <message>
        <source>model: %1 is none of %2</source>
        <translation>model: %1 není žádný z %2</translation>
    </message>
    <message>
        <source>link: the same line as %1 (%2); a write goes to address 0, which every converter on a line answers</source>
        <translation>link: totéž vedení jako %1 (%2); zápis jde na adresu 0, na kterou odpoví každý převodník na vedení</translation>
    </message>
    <message>
        <source>%1; a backup of it goes back with write --force or an entry&apos;s &quot;force&quot;: true</source>
        <translation>%1; záloha s touto hodnotou se vrací jen s write --force nebo s „force“: true v položce</translation>
    </message>
    <message>
        <source>cannot save %1: %2</source>
        <translation>nelze uložit %1: %2</translation>
    </message>
    <message>
        <source>%1; nothing was written</source>
        <translation>%1; nic nebylo zapsáno</translation>
    </message>
    <message>
        <source>as given: %1</source>
        <translation>ponecháno, jak je zadáno: %1</translation>
    </message>
    <message>
        <source>what the converter holds, with the inventory&apos;s fields over it, is refused (give the field in the inventory): %1</source>
        <translation>obsah převodníku s poli ze soupisu je odmítnut (zadejte pole v soupisu): %1</translation>
    </message>
    <message>
        <source>write of register %1 answered, its read back: %2; register %1 may already hold the new value</source>
        <translation>zápis registru %1 odpověděl, jeho zpětné čtení: %2; registr %1 už může mít novou hodnotu</translation>
    </message>
    <message>
        <source>write of register %1 answered, its read back: %2; register %1 may already hold the new value, and the converter holds a mix of old and new values</source>
        <translation>zápis registru %1 odpověděl, jeho zpětné čtení: %2; registr %1 už může mít novou hodnotu a převodník obsahuje směs starých a nových hodnot</translation>
    </message>
    <message>
        <source>write of register %1: %2</source>
        <translation>zápis registru %1: %2</translation>
    </message>
    <message>
        <source>%1; the converter now holds a mix of old and new values</source>
        <translation>%1; převodník nyní obsahuje směs starých a nových hodnot</translation>
    </message>
    <message>
        <source>write of register %1: Write error. (it reads back otherwise)</source>
        <translation>zápis registru %1: Chyba zápisu. (zpětné čtení dává jinou hodnotu)</translation>
    </message>
    <message>
        <source>name: has %1 characters, more than the %2 that fit in the name of its backup file</source>
        <translation>name: má %1 znaků, víc než %2, které se vejdou do názvu souboru jeho zálohy</translation>
    </message>
    <message>
        <source>Register 59 bits 3-7</source>
        <translation>Registr 59, bity 3-7</translation>
    </message>
    <message>
        <source>not a field: the bits that no field covers stay as the converter holds them (write --force puts a backup&apos;s back)</source>
        <translation>není pole: bity, které žádné pole nepokrývá, zůstávají, jak je převodník drží (write --force vrátí ty ze zálohy)</translation>
    </message>
</context>
<context>
    <name>Kody</name>
    <message>
        <source>Stopped</source>
        <translation>Zastaveno</translation>
    </message>
    <message>
        <source>KX-7730 access error</source>
        <translation>Chyba přístupu k modulu KX-7730</translation>
    </message>
    <message>
        <source>Network access error</source>
        <translation>Chyba přístupu k síti</translation>
    </message>
    <message>
        <source>File access error</source>
        <translation>Chyba přístupu k souboru</translation>
    </message>
    <message>
        <source>Vextu_ox9162.dll library not found</source>
        <translation>Knihovna Vextu_ox9162.dll nenalezena</translation>
    </message>
    <message>
        <source>PCI-7730 card not found</source>
        <translation>Karta PCI-7730 nenalezena</translation>
    </message>
    <message>
        <source>Interface already opened</source>
        <translation>Rozhraní je již otevřeno</translation>
    </message>
    <message>
        <source>Vextu_ox9162.dll library error</source>
        <translation>Chyba knihovny Vextu_ox9162.dll</translation>
    </message>
    <message>
        <source>Vextu_ox9162.dll library error (Card_DID)</source>
        <translation>Chyba knihovny Vextu_ox9162.dll (Card_DID)</translation>
    </message>
    <message>
        <source>Vextu_ox9162.dll library error (Card_BUS)</source>
        <translation>Chyba knihovny Vextu_ox9162.dll (Card_BUS)</translation>
    </message>
    <message>
        <source>Vextu_ox9162.dll library error (Card_SLOT)</source>
        <translation>Chyba knihovny Vextu_ox9162.dll (Card_SLOT)</translation>
    </message>
    <message>
        <source>Vextu_ox9162.dll library error (CardsInSystem)</source>
        <translation>Chyba knihovny Vextu_ox9162.dll (CardsInSystem)</translation>
    </message>
    <message>
        <source>Vextu_ox9162.dll library error (Open)</source>
        <translation>Chyba knihovny Vextu_ox9162.dll (Open)</translation>
    </message>
    <message>
        <source>Vextu_ox9162.dll library error (Close)</source>
        <translation>Chyba knihovny Vextu_ox9162.dll (Close)</translation>
    </message>
    <message>
        <source>Vextu_ox9162.dll library error (BAR4_BaseAdr)</source>
        <translation>Chyba knihovny Vextu_ox9162.dll (BAR4_BaseAdr)</translation>
    </message>
    <message>
        <source>PCI-7730 card error</source>
        <translation>Chyba karty PCI-7730</translation>
    </message>
    <message>
        <source>PCI-7730 card error (reset)</source>
        <translation>Chyba karty PCI-7730 (reset)</translation>
    </message>
    <message>
        <source>PCI-7730 card error (mode)</source>
        <translation>Chyba karty PCI-7730 (režim)</translation>
    </message>
    <message>
        <source>PCI-7730 card error (read)</source>
        <translation>Chyba karty PCI-7730 (čtení)</translation>
    </message>
    <message>
        <source>PCI-7730 card error (write)</source>
        <translation>Chyba karty PCI-7730 (zápis)</translation>
    </message>
    <message>
        <source>PCI-7730 card error (command)</source>
        <translation>Chyba karty PCI-7730 (příkaz)</translation>
    </message>
    <message>
        <source>Interface access error</source>
        <translation>Chyba přístupu k rozhraní</translation>
    </message>
    <message>
        <source>Vextu_ox952.dll library error</source>
        <translation>Chyba knihovny Vextu_ox952.dll</translation>
    </message>
    <message>
        <source>PCI-7734U card not found</source>
        <translation>Karta PCI-7734U nenalezena</translation>
    </message>
    <message>
        <source>Selected PCI-7734U card not found</source>
        <translation>Vybraná karta PCI-7734U nenalezena</translation>
    </message>
    <message>
        <source>Vextu_ox952.dll library not found</source>
        <translation>Knihovna Vextu_ox952.dll nenalezena</translation>
    </message>
    <message>
        <source>USB-7730 module not found</source>
        <translation>Modul USB-7730 nenalezen</translation>
    </message>
    <message>
        <source>USB-7730 module not open</source>
        <translation>Modul USB-7730 není otevřen</translation>
    </message>
    <message>
        <source>FTD2XX library error</source>
        <translation>Chyba knihovny FTD2XX</translation>
    </message>
    <message>
        <source>FTD2XX library error (FT_CreateDeviceInfoList)</source>
        <translation>Chyba knihovny FTD2XX (FT_CreateDeviceInfoList)</translation>
    </message>
    <message>
        <source>FTD2XX library error (FT_GetDeviceInfoDetail)</source>
        <translation>Chyba knihovny FTD2XX (FT_GetDeviceInfoDetail)</translation>
    </message>
    <message>
        <source>FTD2XX library error (FT_Open)</source>
        <translation>Chyba knihovny FTD2XX (FT_Open)</translation>
    </message>
    <message>
        <source>FTD2XX library error (FT_ResetDevice)</source>
        <translation>Chyba knihovny FTD2XX (FT_ResetDevice)</translation>
    </message>
    <message>
        <source>FTD2XX library error (FT_Purge)</source>
        <translation>Chyba knihovny FTD2XX (FT_Purge)</translation>
    </message>
    <message>
        <source>FTD2XX library error (FT_SetTimeouts)</source>
        <translation>Chyba knihovny FTD2XX (FT_SetTimeouts)</translation>
    </message>
    <message>
        <source>FTD2XX library error (FT_Close)</source>
        <translation>Chyba knihovny FTD2XX (FT_Close)</translation>
    </message>
    <message>
        <source>FTD2XX library error (FT_Write)</source>
        <translation>Chyba knihovny FTD2XX (FT_Write)</translation>
    </message>
    <message>
        <source>FTD2XX library error (FT_GetQueueStatus)</source>
        <translation>Chyba knihovny FTD2XX (FT_GetQueueStatus)</translation>
    </message>
    <message>
        <source>FTD2XX library error (FT_Read)</source>
        <translation>Chyba knihovny FTD2XX (FT_Read)</translation>
    </message>
    <message>
        <source>USB-7730 access error</source>
        <translation>Chyba přístupu k modulu USB-7730</translation>
    </message>
    <message>
        <source>FTD2XX.dll library not found</source>
        <translation>Knihovna FTD2XX.dll nenalezena</translation>
    </message>
    <message>
        <source>FTD2XX.dll library error</source>
        <translation>Chyba knihovny FTD2XX.dll</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Baudrate error</source>
        <translation>Chyba přenosové rychlosti</translation>
    </message>
    <message>
        <source>Timeout error</source>
        <translation>Chyba časového limitu</translation>
    </message>
    <message>
        <source>TX error</source>
        <translation>Chyba vysílání</translation>
    </message>
    <message>
        <source>Timeout - no reply</source>
        <translation>Vypršel čas - žádná odpověď</translation>
    </message>
    <message>
        <source>Timeout - incorrect reply</source>
        <translation>Vypršel čas - chybná odpověď</translation>
    </message>
    <message>
        <source>Reply interrupted</source>
        <translation>Odpověď přerušena</translation>
    </message>
    <message>
        <source>Reply parity error</source>
        <translation>Chyba parity odpovědi</translation>
    </message>
    <message>
        <source>Reply header error</source>
        <translation>Chyba hlavičky odpovědi</translation>
    </message>
    <message>
        <source>Reply CRC error</source>
        <translation>Chyba CRC odpovědi</translation>
    </message>
    <message>
        <source>Memory allocation error</source>
        <translation>Chyba přidělení paměti</translation>
    </message>
    <message>
        <source>Input parameters error</source>
        <translation>Chyba vstupních parametrů</translation>
    </message>
    <message>
        <source>Handle error</source>
        <translation>Chyba identifikátoru spojení</translation>
    </message>
    <message>
        <source>Library error (PurgeComm)</source>
        <translation>Chyba knihovny (PurgeComm)</translation>
    </message>
    <message>
        <source>Library error (WriteFile)</source>
        <translation>Chyba knihovny (WriteFile)</translation>
    </message>
    <message>
        <source>Library error (ReadFile)</source>
        <translation>Chyba knihovny (ReadFile)</translation>
    </message>
    <message>
        <source>Library error (GetCommState)</source>
        <translation>Chyba knihovny (GetCommState)</translation>
    </message>
    <message>
        <source>Library error (SetCommState)</source>
        <translation>Chyba knihovny (SetCommState)</translation>
    </message>
    <message>
        <source>Library error (SetCommTimeouts)</source>
        <translation>Chyba knihovny (SetCommTimeouts)</translation>
    </message>
    <message>
        <source>Modbus reply error</source>
        <translation>Chyba odpovědi Modbus</translation>
    </message>
    <message>
        <source>Unknown error code</source>
        <translation>Neznámý chybový kód</translation>
    </message>
</context>
<context>
    <name>KonfiguraceJson</name>
    <message>
        <source>the configuration must be one JSON object</source>
        <translation>konfigurace musí být jeden objekt JSON</translation>
    </message>
    <message>
        <source>unknown key &quot;%1&quot;</source>
        <translation>neznámý klíč &quot;%1&quot;</translation>
    </message>
    <message>
        <source>&quot;Model&quot; must be a string</source>
        <translation>&quot;Model&quot; musí být text</translation>
    </message>
    <message>
        <source>the file holds a configuration of the %1, not of the %2</source>
        <translation>soubor obsahuje konfiguraci převodníku %1, ne %2</translation>
    </message>
    <message>
        <source>missing key &quot;%1&quot;</source>
        <translation>chybí klíč &quot;%1&quot;</translation>
    </message>
    <message>
        <source>&quot;%1&quot; must be a whole number from 0 to %2</source>
        <translation>&quot;%1&quot; musí být celé číslo od 0 do %2</translation>
    </message>
    <message>
        <source>&quot;Poznamka&quot; must be a string</source>
        <translation>&quot;Poznamka&quot; musí být text</translation>
    </message>
    <message>
        <source>&quot;%1&quot; must be a whole number from 0 to %2 (what its register holds)</source>
        <translation>&quot;%1&quot; musí být celé číslo od 0 do %2 (co pojme jeho registr)</translation>
    </message>
    <message>
        <source>&quot;Volitelna&quot;: The Baud rate must be in the range 300-500000 Bd</source>
        <translation>&quot;Volitelna&quot;: Rychlost musí být v rozsahu 300-500000 Bd</translation>
    </message>
    <message>
        <source>&quot;Presah&quot;: The Hold time must be in the range 0-65 ms</source>
        <translation>&quot;Presah&quot;: Doba přesahu musí být v rozsahu 0-65 ms</translation>
    </message>
    <message>
        <source>Incorrect parameter. (the character time it gives is out of range: a write sets registers 0 and 1 to 0)</source>
        <translation>Chybný parametr. (doba znaku, kterou dává, je mimo rozsah: zápis nastaví registry 0 a 1 na 0)</translation>
    </message>
    <message>
        <source>Incorrect parameter. (the hold time it gives is out of range: a write sets registers 2 and 3 to 0)</source>
        <translation>Chybný parametr. (doba přesahu, kterou dává, je mimo rozsah: zápis nastaví registry 2 a 3 na 0)</translation>
    </message>
    <message>
        <source>the converter holds %1</source>
        <translation>převodník obsahuje %1</translation>
    </message>
    <message>
        <source>the configuration holds %1</source>
        <translation>konfigurace obsahuje %1</translation>
    </message>
    <message>
        <source>&quot;%1&quot; must be a whole number from 0 to 248 with bits 0 to 2 clear (bits 3 to 7 of register 59, which no field covers)</source>
        <translation>&quot;%1&quot; musí být celé číslo od 0 do 248 s nulovými bity 0 až 2 (bity 3 až 7 registru 59, které žádné pole nepokrývá)</translation>
    </message>
</context>
<context>
    <name>Modely</name>
    <message>
        <source>the device identifies as &quot;%1&quot;, which names no known model; taken as a %2</source>
        <translation>zařízení se hlásí jako „%1“, což není žádný známý model; bere se jako %2</translation>
    </message>
    <message>
        <source>the converter identifies as a %1, not a %2: the models read the same registers differently, so nothing was written (--force writes anyway)</source>
        <translation>převodník se hlásí jako %1, ne jako %2: modely čtou tytéž registry různě, proto nebylo nic zapsáno (--force zapíše přesto)</translation>
    </message>
    <message>
        <source>the converter identifies as a %1, not a %2: nothing was read or written (an entry&apos;s &quot;force&quot;: true writes anyway)</source>
        <translation>převodník se hlásí jako %1, ne jako %2: nic nebylo přečteno ani zapsáno (s „force“: true v položce se zapíše přesto)</translation>
    </message>
    <message>
        <source>the converter identifies as a %1, not a %2; the models read the same registers differently</source>
        <translation>převodník se hlásí jako %1, ne jako %2; modely čtou tytéž registry různě</translation>
    </message>
</context>
<context>
    <name>Ovladace</name>
    <message>
        <source>Standardní COMx</source>
        <translation>Standardní COMx</translation>
    </message>
    <message>
        <source>Modbus COMx</source>
        <translation>Modbus COMx</translation>
    </message>
    <message>
        <source>Serial ports</source>
        <translation>Sériové porty</translation>
    </message>
    <message>
        <source>Check &amp;again</source>
        <translation>Zkontrolovat &amp;znovu</translation>
    </message>
    <message>
        <source>the link</source>
        <translation>linka</translation>
    </message>
    <message>
        <source>Connected to %1 (%2)</source>
        <translation>Připojeno: %1 (%2)</translation>
    </message>
    <message>
        <source>no identification</source>
        <translation>bez identifikace</translation>
    </message>
    <message>
        <source>the KX-7730 module does not answer (powered? network cable? its IP address?)</source>
        <translation>modul KX-7730 neodpovídá (napájení? síťový kabel? jeho IP adresa?)</translation>
    </message>
    <message>
        <source>the network does not take the request (cable? address?)</source>
        <translation>síť požadavek nepřijala (kabel? adresa?)</translation>
    </message>
    <message>
        <source>the USB-7730 module does not answer (unplugged?)</source>
        <translation>modul USB-7730 neodpovídá (odpojen?)</translation>
    </message>
    <message>
        <source>the converter does not answer (powered? wired? its address?)</source>
        <translation>převodník neodpovídá (napájení? zapojení? jeho adresa?)</translation>
    </message>
    <message>
        <source>garbled replies (baud rate? wiring? interference?)</source>
        <translation>porušené odpovědi (rychlost? zapojení? rušení?)</translation>
    </message>
    <message>
        <source>device gone (unplugged?)</source>
        <translation>zařízení zmizelo (odpojeno?)</translation>
    </message>
    <message>
        <source>the link failed</source>
        <translation>linka selhala</translation>
    </message>
    <message>
        <source>The link was lost: %1</source>
        <translation>Spojení bylo ztraceno: %1</translation>
    </message>
    <message>
        <source>the kernel&apos;s USB serial driver (tty)</source>
        <translation>ovladač USB sériových zařízení jádra (tty)</translation>
    </message>
    <message>
        <source>FTDI&apos;s D2XX library</source>
        <translation>knihovna D2XX od FTDI</translation>
    </message>
    <message>
        <source>USB serial device error (listing the modules)</source>
        <translation>Chyba USB sériového zařízení (výpis modulů)</translation>
    </message>
    <message>
        <source>USB serial device error (open)</source>
        <translation>Chyba USB sériového zařízení (otevření)</translation>
    </message>
    <message>
        <source>USB serial device error (reset)</source>
        <translation>Chyba USB sériového zařízení (reset)</translation>
    </message>
    <message>
        <source>USB serial device error (discarding pending data)</source>
        <translation>Chyba USB sériového zařízení (zahození čekajících dat)</translation>
    </message>
    <message>
        <source>USB serial device error (setting its time-outs)</source>
        <translation>Chyba USB sériového zařízení (nastavení časových limitů)</translation>
    </message>
    <message>
        <source>USB serial device error (close)</source>
        <translation>Chyba USB sériového zařízení (zavření)</translation>
    </message>
    <message>
        <source>USB serial device error (write)</source>
        <translation>Chyba USB sériového zařízení (zápis)</translation>
    </message>
    <message>
        <source>USB serial device error (asking what has arrived)</source>
        <translation>Chyba USB sériového zařízení (dotaz na přijatá data)</translation>
    </message>
    <message>
        <source>USB serial device error (read)</source>
        <translation>Chyba USB sériového zařízení (čtení)</translation>
    </message>
    <message>
        <source>USB serial device error</source>
        <translation>Chyba USB sériového zařízení</translation>
    </message>
</context>
<context>
    <name>PortMap</name>
    <message>
        <source>%1 (command line)</source>
        <translation>%1 (příkazová řádka)</translation>
    </message>
    <message>
        <source>%1 (from %2)</source>
        <translation>%1 (z %2)</translation>
    </message>
    <message>
        <source>%1 (default)</source>
        <translation>%1 (výchozí)</translation>
    </message>
    <message>
        <source>no device (%1)</source>
        <translation>žádné zařízení (%1)</translation>
    </message>
    <message>
        <source>no device (COM ports are 1 to %1)</source>
        <translation>žádné zařízení (porty COM jsou 1 až %1)</translation>
    </message>
    <message>
        <source>COM%1 has no device: the settings file %2, which maps the COM numbers, was skipped (%3)</source>
        <translation>COM%1 nemá zařízení: soubor nastavení %2, který přiřazuje čísla COM, byl vynechán (%3)</translation>
    </message>
    <message>
        <source>the settings file %1 was skipped (%2): no COM number is mapped</source>
        <translation>soubor nastavení %1 byl vynechán (%2): žádné číslo COM není přiřazeno</translation>
    </message>
</context>
<context>
    <name>Prevodnik</name>
    <message>
        <source> Reading from device (%1 %)</source>
        <translation> Čtení ze zařízení (%1 %)</translation>
    </message>
    <message>
        <source> Writing to device (%1 %)</source>
        <translation> Zápis do zařízení (%1 %)</translation>
    </message>
    <message>
        <source> Read stopped after register %1 of %2.</source>
        <translation> Čtení se zastavilo po registru %1 z %2.</translation>
    </message>
    <message>
        <source> The link was closed: its device is gone.</source>
        <translation> Spojení bylo uzavřeno: jeho zařízení zmizelo.</translation>
    </message>
    <message>
        <source> Completed successfully.</source>
        <translation> Úspěšně dokončeno.</translation>
    </message>
    <message>
        <source> Incorrect parameter.</source>
        <translation> Chybný parametr.</translation>
    </message>
    <message>
        <source> Write error.</source>
        <translation> Chyba zápisu.</translation>
    </message>
    <message>
        <source> The Baud rate must be in the range 300-500000 Bd</source>
        <translation> Rychlost musí být v rozsahu 300-500000 Bd</translation>
    </message>
    <message>
        <source> Incorrect Hold time</source>
        <translation> Chybná doba přesahu</translation>
    </message>
    <message>
        <source> The Hold time must be in the range 0-65 ms</source>
        <translation> Doba přesahu musí být v rozsahu 0-65 ms</translation>
    </message>
    <message>
        <source> The Note has %1 characters; the converter holds at most %2</source>
        <translation> Poznámka má %1 znaků; převodník uchová nejvýše %2</translation>
    </message>
    <message>
        <source>Write stopped before the first register was confirmed: the converter may already hold its new value.</source>
        <translation>Zápis se zastavil před potvrzením prvního registru: převodník už může mít jeho novou hodnotu.</translation>
    </message>
    <message>
        <source>Write stopped after register %1 of %2: the converter now holds a mix of old and new values.</source>
        <translation>Zápis se zastavil po registru %1 z %2: převodník nyní obsahuje směs starých a nových hodnot.</translation>
    </message>
</context>
<context>
    <name>SerialPort</name>
    <message>
        <source>device gone (unplugged?)</source>
        <translation>zařízení zmizelo (odpojeno?)</translation>
    </message>
    <message>
        <source> (is the user in the dialout group? Log in again after adding)</source>
        <translation> (je uživatel ve skupině dialout? Po přidání se přihlaste znovu)</translation>
    </message>
    <message>
        <source>already in use by another program</source>
        <translation>už jej používá jiný program</translation>
    </message>
    <message>
        <source>cannot open</source>
        <translation>nelze otevřít</translation>
    </message>
    <message>
        <source>%1: cannot open: %2: %3</source>
        <translation>%1: nelze otevřít: %2: %3</translation>
    </message>
    <message>
        <source>not a serial device</source>
        <translation>není sériové zařízení</translation>
    </message>
    <message>
        <source>cannot lock</source>
        <translation>nelze zamknout</translation>
    </message>
</context>
<context>
    <name>Spojeni</name>
    <message>
        <source>Connected to device %1</source>
        <translation>Připojeno k zařízení %1</translation>
    </message>
    <message>
        <source>COM port failure</source>
        <translation>Chyba portu COM</translation>
    </message>
    <message>
        <source>USB-7730 module failure</source>
        <translation>Chyba modulu USB-7730</translation>
    </message>
    <message>
        <source>KX-7730 module failure</source>
        <translation>Chyba modulu KX-7730</translation>
    </message>
    <message>
        <source>PCI-7730 card failure</source>
        <translation>Chyba karty PCI-7730</translation>
    </message>
    <message>
        <source>PCI-7734U card failure</source>
        <translation>Chyba karty PCI-7734U</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>ORVA Configuration Utility</source>
        <translation>ORVA – konfigurace převodníků</translation>
    </message>
    <message>
        <source>&amp;Connect</source>
        <translation>&amp;Připojit</translation>
    </message>
    <message>
        <source>&amp;Fleet...</source>
        <translation>&amp;Flotila...</translation>
    </message>
    <message>
        <source>&amp;Device</source>
        <translation>&amp;Zařízení</translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation>&amp;O programu</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>Nápo&amp;věda</translation>
    </message>
    <message>
        <source>Check serial ports...</source>
        <translation>Zkontrolovat sériové porty...</translation>
    </message>
    <message>
        <source>&amp;Exit</source>
        <translation>&amp;Konec</translation>
    </message>
    <message>
        <source> Device</source>
        <translation> Zařízení</translation>
    </message>
    <message>
        <source>
The link opens again by itself when the same device is back.</source>
        <translation>
Spojení se samo znovu otevře, až bude totéž zařízení zpět.</translation>
    </message>
    <message>
        <source> Link lost</source>
        <translation> Spojení ztraceno</translation>
    </message>
    <message>
        <source> Device  </source>
        <translation> Zařízení  </translation>
    </message>
</context>
<context>
    <name>TFormFlotila</name>
    <message>
        <source>Open inventory</source>
        <translation>Otevřít inventář</translation>
    </message>
    <message>
        <source>Inventories (*.json);;All files (*)</source>
        <translation>Inventáře (*.json);;Všechny soubory (*)</translation>
    </message>
    <message>
        <source>Backup folder</source>
        <translation>Složka zálohy</translation>
    </message>
    <message>
        <source>&amp;Choose</source>
        <translation>&amp;Vybrat</translation>
    </message>
    <message>
        <source>Fleet</source>
        <translation>Flotila</translation>
    </message>
    <message>
        <source>&amp;Open inventory...</source>
        <translation>&amp;Otevřít inventář...</translation>
    </message>
    <message>
        <source>No inventory open</source>
        <translation>Žádný inventář není otevřen</translation>
    </message>
    <message>
        <source>&amp;Plan</source>
        <translation>&amp;Plán</translation>
    </message>
    <message>
        <source>Read each converter and show what Apply would change</source>
        <translation>Přečíst každý převodník a ukázat, co by Použít změnilo</translation>
    </message>
    <message>
        <source>&amp;Apply</source>
        <translation>Po&amp;užít</translation>
    </message>
    <message>
        <source>Write to each converter the registers that differ from the inventory</source>
        <translation>Zapsat do každého převodníku registry, které se liší od inventáře</translation>
    </message>
    <message>
        <source>&amp;Backup...</source>
        <translation>&amp;Zálohovat...</translation>
    </message>
    <message>
        <source>Save each converter&apos;s configuration as NAME.json</source>
        <translation>Uložit konfiguraci každého převodníku jako NÁZEV.json</translation>
    </message>
    <message>
        <source>&amp;Stop</source>
        <translation>Za&amp;stavit</translation>
    </message>
    <message>
        <source>Stop each line after its register in flight</source>
        <translation>Zastavit každou linku po právě přenášeném registru</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>Zavří&amp;t</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Název</translation>
    </message>
    <message>
        <source>Model</source>
        <translation>Model</translation>
    </message>
    <message>
        <source>Line</source>
        <translation>Linka</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Stav</translation>
    </message>
    <message>
        <source>Changes</source>
        <translation>Změny</translation>
    </message>
    <message>
        <source>Registers written / error</source>
        <translation>Zapsané registry / chyba</translation>
    </message>
    <message>
        <source>reading back 59/59</source>
        <translation>zpětné čtení 59/59</translation>
    </message>
    <message>
        <source>Stopping each line after its register in flight...</source>
        <translation>Každá linka se zastaví po právě přenášeném registru...</translation>
    </message>
    <message>
        <source>Cannot make the folder %1</source>
        <translation>Složku %1 nelze vytvořit</translation>
    </message>
    <message>
        <source>waiting</source>
        <translation>čeká</translation>
    </message>
    <message>
        <source>Running: 0 of %1 done</source>
        <translation>Probíhá: hotovo 0 z %1</translation>
    </message>
    <message>
        <source>closing the window</source>
        <translation>zavření okna</translation>
    </message>
    <message>
        <source>the Stop button</source>
        <translation>tlačítko Zastavit</translation>
    </message>
    <message>
        <source>to write: %1</source>
        <translation>k zápisu: %1</translation>
    </message>
    <message>
        <source>written: %1</source>
        <translation>zapsáno: %1</translation>
    </message>
    <message>
        <source>may already hold the new value: %1</source>
        <translation>může již mít novou hodnotu: %1</translation>
    </message>
    <message>
        <source>not written: %1</source>
        <translation>nezapsáno: %1</translation>
    </message>
    <message>
        <source>warning: </source>
        <translation>varování: </translation>
    </message>
    <message>
        <source>Running: %1 of %2 done</source>
        <translation>Probíhá: hotovo %1 z %2</translation>
    </message>
    <message>
        <source>Still stopping: the window closes once the converters in flight answer or time out</source>
        <translation>Stále se zastavuje: okno se zavře, jakmile převodníky odpoví nebo vyprší jejich čas</translation>
    </message>
    <message>
        <source>%1 %2</source>
        <comment>a count of converters and their state</comment>
        <translation>%2: %1</translation>
    </message>
    <message>
        <source>%1 is this program&apos;s own connection: the main window holds it (%2).</source>
        <translation>%1 je vlastní spojení tohoto programu: drží je hlavní okno (%2).</translation>
    </message>
    <message>
        <source>The fleet cannot reach %1 over it while it is open. Disconnect the main window&apos;s link first?</source>
        <translation>Dokud je otevřené, flotila přes ně %1 nedosáhne. Odpojit nejdřív spojení hlavního okna?</translation>
    </message>
    <message>
        <source>&amp;Disconnect and run</source>
        <translation>&amp;Odpojit a spustit</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Zrušit</translation>
    </message>
    <message>
        <source>Nothing was run: the main window&apos;s link is still open.</source>
        <translation>Nic nebylo spuštěno: spojení hlavního okna je dál otevřené.</translation>
    </message>
    <message>
        <source>Disconnected for the fleet</source>
        <translation>Odpojeno kvůli flotile</translation>
    </message>
</context>
<context>
    <name>TFormNastavKX</name>
    <message>
        <source>%1 - unknown</source>
        <translation>%1 - neznámá</translation>
    </message>
    <message>
        <source>TX/RX mode</source>
        <translation>režim TX/RX</translation>
    </message>
    <message>
        <source>baud rate</source>
        <translation>rychlost</translation>
    </message>
    <message>
        <source>data bits</source>
        <translation>datové bity</translation>
    </message>
    <message>
        <source>parity bit</source>
        <translation>paritní bit</translation>
    </message>
    <message>
        <source>stop bits</source>
        <translation>stop bity</translation>
    </message>
    <message>
        <source>custom baud rate</source>
        <translation>vlastní rychlost</translation>
    </message>
    <message>
        <source>note</source>
        <translation>poznámka</translation>
    </message>
    <message>
        <source>hold time</source>
        <translation>doba přesahu</translation>
    </message>
    <message>
        <source>the first %1 of %2 note characters (the note box holds only these)</source>
        <translation>prvních %1 z %2 znaků poznámky (pole poznámky obsahuje jen je)</translation>
    </message>
    <message>
        <source>nothing was read; the dialog shows what it had</source>
        <translation>nic nebylo přečteno; dialog ukazuje, co měl</translation>
    </message>
    <message>
        <source>read: %1</source>
        <translation>přečteno: %1</translation>
    </message>
    <message>
        <source>; not read, shown as before: %1</source>
        <translation>; nepřečteno, zobrazeno jako dříve: %1</translation>
    </message>
    <message>
        <source>Configuration (*.json);;All files (*)</source>
        <translation>Konfigurace (*.json);;Všechny soubory (*)</translation>
    </message>
    <message>
        <source>Save to file</source>
        <translation>Uložit do souboru</translation>
    </message>
    <message>
        <source>Open file</source>
        <translation>Otevřít soubor</translation>
    </message>
    <message>
        <source>%1 of %2 characters</source>
        <translation>%1 z %2 znaků</translation>
    </message>
    <message>
        <source> Control </source>
        <translation> Řízení </translation>
    </message>
    <message>
        <source>&amp;TX Mode</source>
        <translation>Režim &amp;TX</translation>
    </message>
    <message>
        <source>R&amp;X Mode</source>
        <translation>Režim R&amp;X</translation>
    </message>
    <message>
        <source>C&amp;ustom baud rate</source>
        <translation>&amp;Vlastní rychlost</translation>
    </message>
    <message>
        <source>&amp;Baud rate</source>
        <translation>&amp;Rychlost</translation>
    </message>
    <message>
        <source>&amp;Data bits</source>
        <translation>&amp;Datové bity</translation>
    </message>
    <message>
        <source>&amp;Parity bit</source>
        <translation>&amp;Paritní bit</translation>
    </message>
    <message>
        <source>&amp;Stop bits</source>
        <translation>&amp;Stop bity</translation>
    </message>
    <message>
        <source>&amp;Hold time [ms]</source>
        <translation>Přesa&amp;h [ms]</translation>
    </message>
    <message>
        <source>The converter keeps up to %1 characters of the note.</source>
        <translation>Převodník uchová nejvýše %1 znaků poznámky.</translation>
    </message>
    <message>
        <source>&amp;Write</source>
        <translation>&amp;Zapsat</translation>
    </message>
    <message>
        <source>&amp;Read</source>
        <translation>&amp;Načíst</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>Zruš&amp;it</translation>
    </message>
    <message>
        <source>Co&amp;mpare with converter</source>
        <translation>Porovn&amp;at s převodníkem</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>So&amp;ubor</translation>
    </message>
    <message>
        <source>&amp;Save to file...</source>
        <translation>&amp;Uložit do souboru...</translation>
    </message>
    <message>
        <source>&amp;Open file...</source>
        <translation>&amp;Otevřít soubor...</translation>
    </message>
    <message>
        <source>&amp;Note</source>
        <translation>Poznám&amp;ka</translation>
    </message>
    <message>
        <source>The note is full.</source>
        <translation>Poznámka je plná.</translation>
    </message>
    <message>
        <source> The connected converter identifies as a %1, not a %2: this dialog reads and writes its registers as a %2&apos;s.</source>
        <translation> Připojený převodník se hlásí jako %1, ne %2: tento dialog čte a zapisuje jeho registry jako registry převodníku %2.</translation>
    </message>
    <message>
        <source> Select a value in every list: %1 has none</source>
        <translation> Vyberte hodnotu v každém seznamu: %1 nemá žádnou</translation>
    </message>
    <message>
        <source> Custom baud rate:</source>
        <translation> Vlastní rychlost:</translation>
    </message>
    <message>
        <source>: enter a number in the range 0-65 ms, such as %1</source>
        <translation>: zadejte číslo v rozsahu 0-65 ms, např. %1</translation>
    </message>
    <message>
        <source> Disconnected.</source>
        <translation> Odpojeno.</translation>
    </message>
    <message>
        <source> Read completed successfully.</source>
        <translation> Čtení úspěšně dokončeno.</translation>
    </message>
    <message>
        <source> Nothing was written.</source>
        <translation> Nic nebylo zapsáno.</translation>
    </message>
    <message>
        <source> Write completed successfully.</source>
        <translation> Zápis úspěšně dokončen.</translation>
    </message>
    <message>
        <source> Write again to set all of them.</source>
        <translation> Zapište znovu, aby se nastavily všechny.</translation>
    </message>
    <message>
        <source>Write again when the link is back.</source>
        <translation>Zapište znovu, až bude spojení zpět.</translation>
    </message>
    <message>
        <source>Write again; a register that does not read back what was written stops it at the same place.</source>
        <translation>Zapište znovu; registr, který nevrací zapsanou hodnotu, zápis zastaví na stejném místě.</translation>
    </message>
    <message>
        <source>

Reason: </source>
        <translation>

Důvod: </translation>
    </message>
    <message>
        <source>The connected converter identifies as a %1, not a %2.</source>
        <translation>Připojený převodník se hlásí jako %1, ne %2.</translation>
    </message>
    <message>
        <source>The models read the same registers differently. Write the %1&apos;s values to it all the same?</source>
        <translation>Modely čtou tytéž registry různě. Přesto do něj zapsat hodnoty převodníku %1?</translation>
    </message>
    <message>
        <source> Stopping after the register in flight ...</source>
        <translation> Zastavuje se po právě přenášeném registru ...</translation>
    </message>
    <message>
        <source>&amp;Keep</source>
        <translation>&amp;Ponechat</translation>
    </message>
    <message>
        <source>&amp;Discard</source>
        <translation>&amp;Zahodit</translation>
    </message>
    <message>
        <source>&amp;Go back</source>
        <translation>&amp;Vrátit se</translation>
    </message>
    <message>
        <source> Cannot save %1: %2</source>
        <translation> %1 nelze uložit: %2</translation>
    </message>
    <message>
        <source> Saved to %1</source>
        <translation> Uloženo do %1</translation>
    </message>
    <message>
        <source> Cannot read %1: %2</source>
        <translation> %1 nelze přečíst: %2</translation>
    </message>
    <message>
        <source> %1 is larger than 1 MiB: not a configuration</source>
        <translation> %1 je větší než 1 MiB: není to konfigurace</translation>
    </message>
    <message>
        <source> Opened %1; Write sends it to the converter</source>
        <translation> Otevřeno %1; Zapsat ji pošle do převodníku</translation>
    </message>
    <message>
        <source> The converter is set as shown</source>
        <translation> Převodník je nastaven tak, jak je zobrazeno</translation>
    </message>
    <message>
        <source>1 difference</source>
        <translation>1 rozdíl</translation>
    </message>
    <message>
        <source>%1 differences</source>
        <translation>rozdíly: %1</translation>
    </message>
    <message>
        <source>The converter differs from the dialog in 1 field:</source>
        <translation>Převodník se od dialogu liší v 1 poli:</translation>
    </message>
    <message>
        <source>The converter differs from the dialog in %1 fields:</source>
        <translation>Převodník se od dialogu liší v polích (%1):</translation>
    </message>
    <message>
        <source>Discard your changes and read the converter?</source>
        <translation>Zahodit vaše změny a načíst převodník?</translation>
    </message>
    <message>
        <source>The values you changed in the dialog are replaced by what the converter holds.</source>
        <translation>Hodnoty, které jste v dialogu změnili, nahradí to, co obsahuje převodník.</translation>
    </message>
    <message>
        <source>The last read stopped midway, so the dialog shows values read from the converter mixed with values it had before.</source>
        <translation>Poslední čtení skončilo v polovině, takže dialog ukazuje hodnoty přečtené z převodníku smíšené s hodnotami, které měl předtím.</translation>
    </message>
    <message>
        <source>Write all of them to the converter?</source>
        <translation>Zapsat je všechny do převodníku?</translation>
    </message>
    <message>
        <source> KX-3916  -  RS-232 &lt;=&gt; RS-422/RS-485 converter</source>
        <translation> KX-3916  -  převodník RS-232 &lt;=&gt; RS-422/RS-485</translation>
    </message>
    <message>
        <source> KX-4916  -  RS-422 &lt;=&gt; RS-422/RS-485 converter</source>
        <translation> KX-4916  -  převodník RS-422 &lt;=&gt; RS-422/RS-485</translation>
    </message>
    <message>
        <source> KX-4958  -  RS-485 &lt;=&gt; RS-485 repeater</source>
        <translation> KX-4958  -  opakovač RS-485 &lt;=&gt; RS-485</translation>
    </message>
    <message>
        <source>no</source>
        <translation>ne</translation>
    </message>
    <message>
        <source>yes</source>
        <translation>ano</translation>
    </message>
    <message>
        <source>custom</source>
        <translation>vlastní</translation>
    </message>
    <message>
        <source>The values in this window differ from the %1 configuration kept in the program (taken with OK earlier in this session, or the defaults).</source>
        <translation>Hodnoty v tomto okně se liší od konfigurace %1 uchovávané v programu (převzaté tlačítkem OK dříve v této relaci, nebo výchozí).</translation>
    </message>
    <message>
        <source>The converter is not compared, and neither choice writes to it. Keep the values (as OK), discard them (as Cancel), or go back to the dialog?</source>
        <translation>S převodníkem se neporovnává a žádná volba do něj nezapisuje. Ponechat hodnoty (jako OK), zahodit je (jako Zrušit), nebo se vrátit do dialogu?</translation>
    </message>
    <message>
        <source> Custom baud rate: at %1 Bd a character of these data, parity and stop bits takes longer than the converter can count (32.767 ms); choose a higher rate or fewer bits.</source>
        <translation> Volitelná rychlost: při %1 Bd trvá znak s těmito datovými, paritními a stop bity déle, než převodník dokáže odpočítat (32,767 ms); zvolte vyšší rychlost nebo méně bitů.</translation>
    </message>
    <message>
        <source> Hold time: at %1 Bd it can be at most %2 ms.</source>
        <translation> Doba přesahu: při %1 Bd smí být nejvýše %2 ms.</translation>
    </message>
</context>
<context>
    <name>TFormOProgramu</name>
    <message>
        <source> About ORVA</source>
        <translation> O programu ORVA</translation>
    </message>
    <message>
        <source>Version  </source>
        <translation>Verze  </translation>
    </message>
    <message>
        <source>Configuration utility for KX serial-line converters</source>
        <translation>Konfigurační nástroj pro převodníky sériových linek KX</translation>
    </message>
    <message>
        <source>KX Converters (example maker)</source>
        <translation>KX Converters (vzorový výrobce)</translation>
    </message>
    <message>
        <source>Open in the web browser</source>
        <translation>Otevřít ve webovém prohlížeči</translation>
    </message>
    <message>
        <source>Settings: </source>
        <translation>Nastavení: </translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>TFormPripojeni</name>
    <message>
        <source>, not plugged in</source>
        <translation>, nezapojeno</translation>
    </message>
    <message>
        <source>Take the link from an inventory</source>
        <translation>Převzít linku z inventáře</translation>
    </message>
    <message>
        <source>Inventories (*.json);;All files (*)</source>
        <translation>Inventáře (*.json);;Všechny soubory (*)</translation>
    </message>
    <message>
        <source>From inventory</source>
        <translation>Z inventáře</translation>
    </message>
    <message>
        <source>The converter whose link to take:</source>
        <translation>Převodník, jehož linku převzít:</translation>
    </message>
    <message>
        <source> Device connect</source>
        <translation> Připojení zařízení</translation>
    </message>
    <message>
        <source>Komunikační &amp;rozhraní</source>
        <translation>Komunikační &amp;rozhraní</translation>
    </message>
    <message>
        <source>Adresa připojeného modulu</source>
        <translation>Adresa připojeného modulu</translation>
    </message>
    <message>
        <source>Timeout modulu</source>
        <translation>Timeout modulu</translation>
    </message>
    <message>
        <source>Opakování při chybě</source>
        <translation>Opakování při chybě</translation>
    </message>
    <message>
        <source>COM &amp;port</source>
        <translation>Port &amp;COM</translation>
    </message>
    <message>
        <source>COM port n is the device set as COMn=/dev/... in section [Ports] of ORVA.ini,
otherwise /dev/ttyS(n-1).</source>
        <translation>Port COM n je zařízení zadané jako COMn=/dev/... v sekci [Ports] souboru ORVA.ini,
jinak /dev/ttyS(n-1).</translation>
    </message>
    <message>
        <source>&amp;Devices...</source>
        <translation>&amp;Zařízení...</translation>
    </message>
    <message>
        <source>The serial devices present; map this COM port to one</source>
        <translation>Přítomná sériová zařízení; přiřadit k jednomu z nich tento port COM</translation>
    </message>
    <message>
        <source>Komunikační rychlost</source>
        <translation>Komunikační rychlost</translation>
    </message>
    <message>
        <source>Číslo &amp;portu COMx</source>
        <translation>Číslo &amp;portu COMx</translation>
    </message>
    <message>
        <source>sudá</source>
        <translation>sudá</translation>
    </message>
    <message>
        <source>lichá</source>
        <translation>lichá</translation>
    </message>
    <message>
        <source>žádná</source>
        <translation>žádná</translation>
    </message>
    <message>
        <source>P&amp;arita</source>
        <translation>P&amp;arita</translation>
    </message>
    <message>
        <source>Komunikační r&amp;ychlost</source>
        <translation>Komunikační r&amp;ychlost</translation>
    </message>
    <message>
        <source>první nalezený</source>
        <translation>první nalezený</translation>
    </message>
    <message>
        <source>podle výrobního čísla</source>
        <translation>podle výrobního čísla</translation>
    </message>
    <message>
        <source>Detekce &amp;modulu</source>
        <translation>Detekce &amp;modulu</translation>
    </message>
    <message>
        <source>The USB-7730 modules present; choosing one connects to it by its serial number</source>
        <translation>Přítomné moduly USB-7730; výběr jednoho se k němu připojí podle jeho výrobního čísla</translation>
    </message>
    <message>
        <source>&amp;Výrobní číslo</source>
        <translation>&amp;Výrobní číslo</translation>
    </message>
    <message>
        <source>USB &amp;timeout [ms]</source>
        <translation>USB &amp;timeout [ms]</translation>
    </message>
    <message>
        <source>&amp;IP adresa</source>
        <translation>&amp;IP adresa</translation>
    </message>
    <message>
        <source>UDP &amp;port</source>
        <translation>UDP &amp;port</translation>
    </message>
    <message>
        <source>LAN &amp;timeout [ms]</source>
        <translation>LAN &amp;timeout [ms]</translation>
    </message>
    <message>
        <source>první nalezená</source>
        <translation>první nalezená</translation>
    </message>
    <message>
        <source>podle BUS a SLOT</source>
        <translation>podle BUS a SLOT</translation>
    </message>
    <message>
        <source>&amp;BUS / SLOT</source>
        <translation>&amp;BUS / SLOT</translation>
    </message>
    <message>
        <source>Detekce &amp;karty</source>
        <translation>Detekce &amp;karty</translation>
    </message>
    <message>
        <source>Řadič &amp;EUART</source>
        <translation>Řadič &amp;EUART</translation>
    </message>
    <message>
        <source>Connection status</source>
        <translation>Stav připojení</translation>
    </message>
    <message>
        <source>C&amp;heck serial ports</source>
        <translation>Zkontrolovat &amp;sériové porty</translation>
    </message>
    <message>
        <source>What keeps the program from the serial port: the checks of orva-cli doctor</source>
        <translation>Co programu brání v přístupu k sériovému portu: kontroly orva-cli doctor</translation>
    </message>
    <message>
        <source>&amp;From inventory...</source>
        <translation>Z i&amp;nventáře...</translation>
    </message>
    <message>
        <source>Fill the fields with the link of a converter of a fleet inventory</source>
        <translation>Vyplnit pole linkou převodníku z inventáře flotily</translation>
    </message>
    <message>
        <source>&amp;Connect</source>
        <translation>Připo&amp;jit</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>COM ports are 1 to 255</source>
        <translation>Porty COM jsou 1 až 255</translation>
    </message>
    <message>
        <source>Map COM port %1 to %2?

This is saved in [Ports] of %3; the rest of the file stays as it is.</source>
        <translation>Přiřadit port COM%1 k %2?

Uloží se to do sekce [Ports] souboru %3; zbytek souboru zůstane, jak je.</translation>
    </message>
    <message>
        <source>The settings file could not be saved: </source>
        <translation>Soubor nastavení se nepodařilo uložit: </translation>
    </message>
    <message>
        <source>The link of %1 (%2) from %3; Connect connects to it.</source>
        <translation>Linka převodníku %1 (%2) z %3; Připojit se k ní připojí.</translation>
    </message>
    <message>
        <source>The link of %1 cannot be used: %2</source>
        <translation>Linku převodníku %1 nelze použít: %2</translation>
    </message>
    <message>
        <source>%1 is reached through the %2 interface, which this dialog does not offer (only the standard COM port unless ShowInterfaces=1 in [Connection] of ORVA.ini); orva-cli --inventory FILE --converter %1 reaches it.</source>
        <translation>%1 je dosažitelný rozhraním %2, které tento dialog nenabízí (jen standardní port COM, pokud v sekci [Connection] souboru ORVA.ini není ShowInterfaces=1); dosáhne ho orva-cli --inventory SOUBOR --converter %1.</translation>
    </message>
    <message>
        <source>%1&apos;s device %2 is no COM port of ORVA.ini: map a port to it with Devices..., then connect.</source>
        <translation>Zařízení %2 převodníku %1 není žádný port COM v ORVA.ini: přiřaďte k němu port tlačítkem Zařízení... a pak se připojte.</translation>
    </message>
    <message>
        <source>The dialog takes the USB backend from ORVA.ini, not the entry&apos;s.</source>
        <translation>Dialog bere způsob přístupu k USB z ORVA.ini, ne z položky.</translation>
    </message>
    <message>
        <source> (in use)</source>
        <translation> (používá se)</translation>
    </message>
    <message>
        <source>no module found</source>
        <translation>žádný modul nenalezen</translation>
    </message>
    <message>
        <source>modules present</source>
        <translation>přítomné moduly</translation>
    </message>
    <message>
        <source>Connecting ...</source>
        <translation>Připojování ...</translation>
    </message>
    <message>
        <source>Unknown interface</source>
        <translation>Neznámé rozhraní</translation>
    </message>
    <message>
        <source>Connected to device %1</source>
        <translation>Připojeno k zařízení %1</translation>
    </message>
    <message>
        <source>COM ports are 1 to 255: there is no COM port %1</source>
        <translation>Porty COM jsou 1 až 255: port COM%1 neexistuje</translation>
    </message>
    <message>
        <source>: this build has no driver for the %1 interface</source>
        <translation>: toto sestavení nemá ovladač rozhraní %1</translation>
    </message>
    <message>
        <source>
No reply from %1, UDP port %2 within %3 ms</source>
        <translation>
Žádná odpověď od %1, port UDP %2, během %3 ms</translation>
    </message>
    <message>
        <source>Neplatná IP adresa</source>
        <translation>Neplatná IP adresa</translation>
    </message>
    <message>
        <source>Neplatný UDP port</source>
        <translation>Neplatný UDP port</translation>
    </message>
    <message>
        <source>Neplatný UDP timeout</source>
        <translation>Neplatný UDP timeout</translation>
    </message>
    <message>
        <source>Backend in [USB-7730] of ORVA.ini: tty (the default) or d2xx</source>
        <translation>Backend v [USB-7730] souboru ORVA.ini: tty (výchozí) nebo d2xx</translation>
    </message>
    <message>
        <source>Backend</source>
        <translation>Přístup k modulu</translation>
    </message>
    <message>
        <source>The link that was open stays open: %1</source>
        <translation>Dosud otevřené spojení zůstává: %1</translation>
    </message>
    <message>
        <source>Connect stopped.</source>
        <translation>Připojování zastaveno.</translation>
    </message>
    <message>
        <source>Connecting ... (the dialog closes if the link connects)</source>
        <translation>Připojování ... (dialog se zavře, až se spojení naváže)</translation>
    </message>
    <message>
        <source>Stopping the connect ...</source>
        <translation>Zastavuji připojování ...</translation>
    </message>
</context>
<context>
    <name>TFormVyberPortu</name>
    <message>
        <source> Serial devices</source>
        <translation> Sériová zařízení</translation>
    </message>
    <message>
        <source>Choose the device that COM port %1 is to reach. Devices with a by-id name keep it when they are plugged in again. The list follows devices as they are plugged in and out.</source>
        <translation>Vyberte zařízení, ke kterému má vést port COM%1. Zařízení se jménem by-id si ho ponechají i po opětovném zapojení. Seznam sleduje zařízení, jak jsou zapojována a odpojována.</translation>
    </message>
    <message>
        <source>Device</source>
        <translation>Zařízení</translation>
    </message>
    <message>
        <source>By-id name</source>
        <translation>Jméno by-id</translation>
    </message>
    <message>
        <source>USB product</source>
        <translation>Produkt USB</translation>
    </message>
    <message>
        <source>Serial number</source>
        <translation>Sériové číslo</translation>
    </message>
    <message>
        <source>Mapped as</source>
        <translation>Namapováno jako</translation>
    </message>
    <message>
        <source>No serial device found.</source>
        <translation>Nebylo nalezeno žádné sériové zařízení.</translation>
    </message>
</context>
<context>
    <name>TModelLogu</name>
    <message>
        <source>No.</source>
        <translation>Č.</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Čas</translation>
    </message>
    <message>
        <source>Sent</source>
        <translation>Odesláno</translation>
    </message>
    <message>
        <source>Received</source>
        <translation>Přijato</translation>
    </message>
    <message>
        <source>Result</source>
        <translation>Výsledek</translation>
    </message>
    <message>
        <source>Repeated</source>
        <translation>Opakováno</translation>
    </message>
    <message>
        <source>On line [ms]</source>
        <translation>Na lince [ms]</translation>
    </message>
    <message>
        <source>In all [ms]</source>
        <translation>Celkem [ms]</translation>
    </message>
    <message>
        <source>Transaction number</source>
        <translation>Číslo transakce</translation>
    </message>
    <message>
        <source>When the transaction began</source>
        <translation>Kdy transakce začala</translation>
    </message>
    <message>
        <source>The request&apos;s bytes</source>
        <translation>Bajty požadavku</translation>
    </message>
    <message>
        <source>The reply&apos;s bytes 0 to 7 (all 16 in the CSV)</source>
        <translation>Bajty odpovědi 0 až 7 (všech 16 v CSV)</translation>
    </message>
    <message>
        <source>Result code and its message</source>
        <translation>Kód výsledku a jeho zpráva</translation>
    </message>
    <message>
        <source>Repetitions: requests sent again after a failed attempt</source>
        <translation>Opakování: požadavky odeslané znovu po neúspěšném pokusu</translation>
    </message>
    <message>
        <source>Doba485: how long the exchange took on the serial line</source>
        <translation>Doba485: jak dlouho výměna trvala na sériové lince</translation>
    </message>
    <message>
        <source>DobaRoz: how long the whole transaction took as the program saw it, repetitions included</source>
        <translation>DobaRoz: jak dlouho celá transakce trvala z pohledu programu, včetně opakování</translation>
    </message>
    <message>
        <source>. This link does not measure it: the column stays empty.</source>
        <translation>. Tato linka ji neměří: sloupec zůstává prázdný.</translation>
    </message>
    <message>
        <source>, as the module or card of this link reports it.</source>
        <translation>, jak ji hlásí modul nebo karta této linky.</translation>
    </message>
</context>
<context>
    <name>TMonitor</name>
    <message>
        <source>No link is open.

Connect to the converter with Connect, then open its settings under Device.
The link&apos;s transactions will show here.</source>
        <translation>Žádné spojení není otevřeno.

Připojte se k převodníku volbou Připojit, pak otevřete jeho nastavení v nabídce Zařízení.
Zde se zobrazí transakce spojení.</translation>
    </message>
    <message>
        <source>Interface</source>
        <translation>Rozhraní</translation>
    </message>
    <message>
        <source>Device</source>
        <translation>Zařízení</translation>
    </message>
    <message>
        <source>Identification</source>
        <translation>Identifikace</translation>
    </message>
    <message>
        <source>Transactions</source>
        <translation>Transakce</translation>
    </message>
    <message>
        <source>Failed</source>
        <translation>Neúspěšné</translation>
    </message>
    <message>
        <source>Error rate</source>
        <translation>Chybovost</translation>
    </message>
    <message>
        <source>&amp;Save as CSV...</source>
        <translation>&amp;Uložit jako CSV...</translation>
    </message>
    <message>
        <source>Last 200, newest first</source>
        <translation>Posledních 200, nejnovější první</translation>
    </message>
    <message>
        <source>Transactions, last 200, newest first</source>
        <translation>Transakce, posledních 200, nejnovější první</translation>
    </message>
    <message>
        <source>, lost</source>
        <translation>, ztraceno</translation>
    </message>
    <message>
        <source>, open since </source>
        <translation>, otevřeno od </translation>
    </message>
    <message>
        <source>Save the transactions as CSV</source>
        <translation>Uložit transakce jako CSV</translation>
    </message>
    <message>
        <source>CSV files (*.csv);;All files (*)</source>
        <translation>Soubory CSV (*.csv);;Všechny soubory (*)</translation>
    </message>
    <message>
        <source>Saved to %1</source>
        <translation>Uloženo do %1</translation>
    </message>
    <message>
        <source>Could not write %1: %2</source>
        <translation>%1 nelze zapsat: %2</translation>
    </message>
    <message>
        <source>even</source>
        <translation>sudá</translation>
    </message>
    <message>
        <source>odd</source>
        <translation>lichá</translation>
    </message>
    <message>
        <source>none</source>
        <translation>žádná</translation>
    </message>
    <message>
        <source>COM%1 = %2, parity %3</source>
        <translation>COM%1 = %2, parita %3</translation>
    </message>
    <message>
        <source>the first module found</source>
        <translation>první nalezený modul</translation>
    </message>
    <message>
        <source>module %1</source>
        <translation>modul %1</translation>
    </message>
    <message>
        <source>, serial number </source>
        <translation>, výrobní číslo </translation>
    </message>
    <message>
        <source>%1, UDP port %2</source>
        <translation>%1, port UDP %2</translation>
    </message>
    <message>
        <source>the first card found</source>
        <translation>první nalezená karta</translation>
    </message>
    <message>
        <source>bus %1, slot %2</source>
        <translation>sběrnice %1, slot %2</translation>
    </message>
    <message>
        <source>; converter address %1, %2 Bd</source>
        <translation>; adresa převodníku %1, %2 Bd</translation>
    </message>
    <message>
        <source>Log the transactions to</source>
        <translation>Zapisovat transakce do</translation>
    </message>
    <message>
        <source>JSON lines (*.jsonl);;All files (*)</source>
        <translation>Řádky JSON (*.jsonl);;Všechny soubory (*)</translation>
    </message>
    <message>
        <source>&amp;Log to file...</source>
        <translation>&amp;Deník do souboru...</translation>
    </message>
    <message>
        <source>Append every transaction to a file as a JSON line, as orva-cli --log does, until pressed again</source>
        <translation>Připojovat každou transakci do souboru jako řádek JSON, jako orva-cli --log, dokud se znovu nestiskne</translation>
    </message>
    <message>
        <source>Log closed: %1</source>
        <translation>Deník uzavřen: %1</translation>
    </message>
    <message>
        <source>Log %1 lacks transactions: %2</source>
        <translation>V deníku %1 chybí transakce: %2</translation>
    </message>
    <message>
        <source>Logging to %1</source>
        <translation>Zapisuje se do %1</translation>
    </message>
    <message>
        <source>   (interface: %1)</source>
        <translation>   (rozhraní: %1)</translation>
    </message>
    <message>
        <source>, through %1</source>
        <translation>, přes %1</translation>
    </message>
    <message>
        <source>%1 (one more in flight)</source>
        <translation>%1 (a jedna právě probíhá)</translation>
    </message>
    <message>
        <source>Failed transactions &amp;only</source>
        <translation>Jen &amp;neúspěšné transakce</translation>
    </message>
</context>
<context>
    <name>TStrazLinky</name>
    <message>
        <source>the device %1</source>
        <translation>zařízení %1</translation>
    </message>
    <message>
        <source>the USB-7730 module %1</source>
        <translation>modul USB-7730 %1</translation>
    </message>
    <message>
        <source>The USB-7730 module %1 was unplugged.</source>
        <translation>Modul USB-7730 %1 byl odpojen.</translation>
    </message>
    <message>
        <source>The device %1 was unplugged.</source>
        <translation>Zařízení %1 bylo odpojeno.</translation>
    </message>
    <message>
        <source>The USB-7730 module %1 is back: reconnecting ...</source>
        <translation>Modul USB-7730 %1 je zpět: připojuji znovu ...</translation>
    </message>
    <message>
        <source>The device %1 is back: reconnecting ...</source>
        <translation>Zařízení %1 je zpět: připojuji znovu ...</translation>
    </message>
    <message>
        <source>The USB-7730 module %1 is back, but the link did not open: %2.</source>
        <translation>Modul USB-7730 %1 je zpět, ale linka se neotevřela: %2.</translation>
    </message>
    <message>
        <source>The device %1 is back, but the link did not open: %2.</source>
        <translation>Zařízení %1 je zpět, ale linka se neotevřela: %2.</translation>
    </message>
    <message>
        <source>Trying again.</source>
        <translation>Zkouším znovu.</translation>
    </message>
    <message>
        <source>Connect again when it is ready.</source>
        <translation>Až bude připraveno, připojte se znovu.</translation>
    </message>
    <message>
        <source>Reconnected to USB-7730 module %1 (%2).</source>
        <translation>Znovu připojeno: modul USB-7730 %1 (%2).</translation>
    </message>
    <message>
        <source>Reconnected to %1 (%2).</source>
        <translation>Znovu připojeno: %1 (%2).</translation>
    </message>
</context>
<context>
    <name>Vedeni</name>
    <message>
        <source>serial device %1</source>
        <translation>sériové zařízení %1</translation>
    </message>
    <message>
        <source>serial device %1, node %2</source>
        <translation>sériové zařízení %1, uzel %2</translation>
    </message>
    <message>
        <source>serial port COM%1</source>
        <translation>sériový port COM%1</translation>
    </message>
    <message>
        <source>serial %1</source>
        <translation>sériové číslo %1</translation>
    </message>
    <message>
        <source>USB-7730 module %1</source>
        <translation>modul USB-7730 %1</translation>
    </message>
    <message>
        <source>USB-7730 module %1 (the first found)</source>
        <translation>modul USB-7730 %1 (první nalezený)</translation>
    </message>
    <message>
        <source>serial device %1 (%2)</source>
        <translation>sériové zařízení %1 (%2)</translation>
    </message>
    <message>
        <source>KX-7730 module %1 UDP port %2</source>
        <translation>modul KX-7730 %1, port UDP %2</translation>
    </message>
    <message>
        <source>KX-7730 module %1 (%2) UDP port %3</source>
        <translation>modul KX-7730 %1 (%2), port UDP %3</translation>
    </message>
    <message>
        <source>%1 card at bus %2 slot %3</source>
        <translation>karta %1 na sběrnici %2, slot %3</translation>
    </message>
    <message>
        <source>the first %1 card%2</source>
        <translation>první karta %1%2</translation>
    </message>
    <message>
        <source>the first USB-7730 module</source>
        <translation>první modul USB-7730</translation>
    </message>
    <message>
        <source> (the first found)</source>
        <translation> (první nalezená)</translation>
    </message>
    <message>
        <source>%1 card at bus %2 slot %3%4%5</source>
        <translation>karta %1 na sběrnici %2, slot %3%4%5</translation>
    </message>
    <message>
        <source>by-id %1</source>
        <translation>by-id %1</translation>
    </message>
    <message>
        <source>the first %1 card</source>
        <translation>první karta %1</translation>
    </message>
    <message>
        <source>%1 module %2</source>
        <translation>modul %1 %2</translation>
    </message>
    <message>
        <source>the first %1 module</source>
        <translation>první modul %1</translation>
    </message>
    <message>
        <source>%1 module %2 UDP port %3</source>
        <translation>modul %1 %2, port UDP %3</translation>
    </message>
    <message>
        <source>COM%1 (Modbus)</source>
        <translation>COM%1 (Modbus)</translation>
    </message>
    <message>
        <source>the first USB-7730 module found</source>
        <translation>první nalezený modul USB-7730</translation>
    </message>
    <message>
        <source>KX-7730 module %1, UDP port %2</source>
        <translation>modul KX-7730 %1, port UDP %2</translation>
    </message>
    <message>
        <source>PCI-7730 card</source>
        <translation>karta PCI-7730</translation>
    </message>
    <message>
        <source>PCI-7734U card</source>
        <translation>karta PCI-7734U</translation>
    </message>
</context>
<context>
    <name>Volby</name>
    <message>
        <source>%1 detail: %2</source>
        <translation>%1, podrobnosti: %2</translation>
    </message>
    <message>
        <source>the %1 interface is not available in this build</source>
        <translation>rozhraní %1 není v tomto sestavení k dispozici</translation>
    </message>
    <message>
        <source>--device: a path of %1 bytes is longer than any (at most %2)</source>
        <translation>--device: cesta o %1 bajtech je delší než jakákoli platná (nejvýše %2)</translation>
    </message>
    <message>
        <source>%1 wants %2</source>
        <translation>%1 chce %2</translation>
    </message>
    <message>
        <source>a device path</source>
        <translation>cestu k zařízení</translation>
    </message>
    <message>
        <source>a host</source>
        <translation>hostitele</translation>
    </message>
    <message>
        <source>unknown %1 &quot;%2&quot; (%3)</source>
        <translation>neznámá hodnota %1 „%2“ (%3)</translation>
    </message>
    <message>
        <source>%1 wants a number from %2 to %3, not &quot;%4&quot;</source>
        <translation>%1 chce číslo od %2 do %3, ne „%4“</translation>
    </message>
    <message>
        <source>%1 wants a value</source>
        <translation>%1 chce hodnotu</translation>
    </message>
    <message>
        <source>give either --port or --device, not both</source>
        <translation>zadejte buď --port, nebo --device, ne obojí</translation>
    </message>
    <message>
        <source>%1 are for %2 only</source>
        <translation>%1 platí jen pro %2</translation>
    </message>
    <message>
        <source>%1 is for %2 only</source>
        <translation>%1 platí jen pro %2</translation>
    </message>
    <message>
        <source>the %1 interface wants --ip</source>
        <translation>rozhraní %1 chce --ip</translation>
    </message>
    <message>
        <source>give --bus and --slot together</source>
        <translation>zadejte --bus a --slot společně</translation>
    </message>
    <message>
        <source>--baud %1 is not a rate of the %2 link (%3)</source>
        <translation>--baud %1 není rychlost vedení %2 (%3)</translation>
    </message>
    <message>
        <source>unexpected &quot;%1&quot;</source>
        <translation>nečekané „%1“</translation>
    </message>
    <message>
        <source>cannot read %1: %2</source>
        <translation>nelze číst %1: %2</translation>
    </message>
    <message>
        <source>%1 is larger than 1 MiB: not a configuration</source>
        <translation>%1 je větší než 1 MiB: není to konfigurace</translation>
    </message>
    <message>
        <source>%1 given twice</source>
        <translation>%1 zadáno dvakrát</translation>
    </message>
</context>
<context>
    <name>ZamekLinky</name>
    <message>
        <source>cannot use the lock file %1: %2</source>
        <translation>zámkový soubor %1 nelze použít: %2</translation>
    </message>
    <message>
        <source>it is a symbolic link</source>
        <translation>je to symbolický odkaz</translation>
    </message>
    <message>
        <source>it is no plain regular file</source>
        <translation>není to obyčejný soubor</translation>
    </message>
    <message>
        <source>cannot lock %1: %2</source>
        <translation>%1 nelze zamknout: %2</translation>
    </message>
    <message>
        <source>already in use by another link of this program</source>
        <translation>už je používáno jiným spojením tohoto programu</translation>
    </message>
    <message>
        <source>already in use by another program (it holds the lock file %1)</source>
        <translation>už je používáno jiným programem (drží zámkový soubor %1)</translation>
    </message>
    <message>
        <source>already in use by another program: %1 holds it; wait for it to end, or end it (`kill %2`)</source>
        <translation>už je používáno jiným programem: drží je %1; počkejte, až skončí, nebo jej ukončete (`kill %2`)</translation>
    </message>
</context>
</TS>
