<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>CteniJson</name>
    <message>
        <source>nested deeper than %1 levels (line %2)</source>
        <translation>nested deeper than %1 levels (line %2)</translation>
    </message>
    <message>
        <source>key &quot;%1&quot; given twice (line %2)</source>
        <translation>key &quot;%1&quot; given twice (line %2)</translation>
    </message>
    <message>
        <source>key &quot;%1&quot; given twice in %2 (line %3)</source>
        <translation>key &quot;%1&quot; given twice in %2 (line %3)</translation>
    </message>
    <message>
        <source>half a surrogate pair (\u%1) in %2 (line %3)</source>
        <translation>half a surrogate pair (\u%1) in %2 (line %3)</translation>
    </message>
    <message>
        <source>NUL character (\u0000) in %1 (line %2)</source>
        <translation>NUL character (\u0000) in %1 (line %2)</translation>
    </message>
    <message>
        <source>the text is larger than 1 MiB</source>
        <translation>the text is larger than 1 MiB</translation>
    </message>
    <message>
        <source>not valid JSON (%1 at offset %2)</source>
        <translation>not valid JSON (%1 at offset %2)</translation>
    </message>
</context>
<context>
    <name>Dekl</name>
    <message>
        <source>Disconnected</source>
        <translation>Disconnected</translation>
    </message>
</context>
<context>
    <name>Doktor</name>
    <message>
        <source>Permission denied: %1 belongs to group %2; you are in it, but this session started before you joined: log in again (or start a shell with `newgrp %2`)</source>
        <translation>Permission denied: %1 belongs to group %2; you are in it, but this session started before you joined: log in again (or start a shell with `newgrp %2`)</translation>
    </message>
    <message>
        <source>Permission denied: %1 belongs to group %2; you are not in it: `sudo usermod -aG %2 $USER`, then log in again</source>
        <translation>Permission denied: %1 belongs to group %2; you are not in it: `sudo usermod -aG %2 $USER`, then log in again</translation>
    </message>
    <message>
        <source>Permission denied: %1 (owner %2, group %3, mode %4) may be opened by its owner only: give its group access with a udev rule such as `KERNEL==&quot;%5&quot;, MODE=&quot;0660&quot;, GROUP=&quot;dialout&quot;` and join that group</source>
        <translation>Permission denied: %1 (owner %2, group %3, mode %4) may be opened by its owner only: give its group access with a udev rule such as `KERNEL==&quot;%5&quot;, MODE=&quot;0660&quot;, GROUP=&quot;dialout&quot;` and join that group</translation>
    </message>
    <message>
        <source>%1 holds it: end that program (or close the port in it) before ORVA opens the port, or `kill %2`</source>
        <translation>%1 holds it: end that program (or close the port in it) before ORVA opens the port, or `kill %2`</translation>
    </message>
    <message>
        <source>%1 hold it: end that program (or close the port in it) before ORVA opens the port, or `kill %2`</source>
        <translation>%1 hold it: end that program (or close the port in it) before ORVA opens the port, or `kill %2`</translation>
    </message>
    <message>
        <source>%1 has no UART behind it (its UART type is unknown): the kernel makes ttyS names whether or not a port is there. Choose the port the converter is on (a USB adapter is /dev/ttyUSB* or /dev/ttyACM*), or map the COM number to it in [Ports] of ORVA.ini</source>
        <translation>%1 has no UART behind it (its UART type is unknown): the kernel makes ttyS names whether or not a port is there. Choose the port the converter is on (a USB adapter is /dev/ttyUSB* or /dev/ttyACM*), or map the COM number to it in [Ports] of ORVA.ini</translation>
    </message>
    <message>
        <source>%1 does not exist: the device is not plugged in, its driver is not loaded, or the name is wrong (`orva-cli doctor` lists the serial devices present)</source>
        <translation>%1 does not exist: the device is not plugged in, its driver is not loaded, or the name is wrong (`orva-cli doctor` lists the serial devices present)</translation>
    </message>
    <message>
        <source>%1 is in use: %2</source>
        <translation>%1 is in use: %2</translation>
    </message>
    <message>
        <source>problem %1: %2</source>
        <translation>problem %1: %2</translation>
    </message>
    <message>
        <source>No serial device found.</source>
        <translation>No serial device found.</translation>
    </message>
    <message>
        <source>node: %1</source>
        <translation>node: %1</translation>
    </message>
    <message>
        <source>driver: %1</source>
        <translation>driver: %1</translation>
    </message>
    <message>
        <source>no problem found</source>
        <translation>no problem found</translation>
    </message>
    <message>
        <source>This machine</source>
        <translation>This machine</translation>
    </message>
    <message>
        <source>No problem found.</source>
        <translation>No problem found.</translation>
    </message>
    <message>
        <source>1 problem found.</source>
        <translation>1 problem found.</translation>
    </message>
    <message>
        <source>%1 problems found.</source>
        <translation>%1 problems found.</translation>
    </message>
    <message>
        <source>brltty (the braille display daemon) runs while this %1 adapter is present; it claims such adapters as braille displays and the port vanishes: without a braille display, `sudo systemctl stop brltty-udev brltty` and `sudo systemctl mask brltty-udev` (or `sudo apt remove brltty`); with one, delete the line of vendor %2 from /usr/lib/udev/rules.d/85-brltty.rules (copied to /etc/udev/rules.d)</source>
        <translation>brltty (the braille display daemon) runs while this %1 adapter is present; it claims such adapters as braille displays and the port vanishes: without a braille display, `sudo systemctl stop brltty-udev brltty` and `sudo systemctl mask brltty-udev` (or `sudo apt remove brltty`); with one, delete the line of vendor %2 from /usr/lib/udev/rules.d/85-brltty.rules (copied to /etc/udev/rules.d)</translation>
    </message>
    <message>
        <source>ModemManager runs and may probe this port for a modem, sending AT commands to the converter and holding the port for seconds after it appears: tell it to leave the adapter alone with a udev rule, e.g. in /etc/udev/rules.d/99-orva.rules: `ATTRS{idVendor}==&quot;%1&quot;, ATTRS{idProduct}==&quot;%2&quot;, ENV{ID_MM_DEVICE_IGNORE}=&quot;1&quot;`, then `sudo udevadm control --reload &amp;&amp; sudo udevadm trigger` (or `sudo systemctl disable --now ModemManager`)</source>
        <translation>ModemManager runs and may probe this port for a modem, sending AT commands to the converter and holding the port for seconds after it appears: tell it to leave the adapter alone with a udev rule, e.g. in /etc/udev/rules.d/99-orva.rules: `ATTRS{idVendor}==&quot;%1&quot;, ATTRS{idProduct}==&quot;%2&quot;, ENV{ID_MM_DEVICE_IGNORE}=&quot;1&quot;`, then `sudo udevadm control --reload &amp;&amp; sudo udevadm trigger` (or `sudo systemctl disable --now ModemManager`)</translation>
    </message>
    <message>
        <source>the FTDI adapter holds short replies for up to %1 ms (latency_timer) before passing them on: lower it now with `echo 1 | sudo tee /sys/bus/usb-serial/devices/%2/latency_timer`, and for good with a udev rule: `ACTION==&quot;add&quot;, SUBSYSTEM==&quot;usb-serial&quot;, DRIVER==&quot;ftdi_sio&quot;, ATTR{latency_timer}=&quot;1&quot;`</source>
        <translation>the FTDI adapter holds short replies for up to %1 ms (latency_timer) before passing them on: lower it now with `echo 1 | sudo tee /sys/bus/usb-serial/devices/%2/latency_timer`, and for good with a udev rule: `ACTION==&quot;add&quot;, SUBSYSTEM==&quot;usb-serial&quot;, DRIVER==&quot;ftdi_sio&quot;, ATTR{latency_timer}=&quot;1&quot;`</translation>
    </message>
    <message>
        <source>USB device %1 (%2, at %3) is held by brltty, which took it for a braille display: `sudo systemctl stop brltty-udev brltty`, `sudo systemctl mask brltty-udev`, then replug it</source>
        <translation>USB device %1 (%2, at %3) is held by brltty, which took it for a braille display: `sudo systemctl stop brltty-udev brltty`, `sudo systemctl mask brltty-udev`, then replug it</translation>
    </message>
    <message>
        <source>USB device %1 (%2, at %3) has an interface that no driver took, so it has no serial device (its product id is not one the %4 driver knows): `sudo modprobe %4 &amp;&amp; echo %5 %6 | sudo tee /sys/bus/usb/drivers/%4/new_id`; to make it last, a udev rule in /etc/udev/rules.d/99-orva.rules: `ACTION==&quot;add&quot;, SUBSYSTEM==&quot;usb&quot;, ATTRS{idVendor}==&quot;%5&quot;, ATTRS{idProduct}==&quot;%6&quot;, RUN+=&quot;/sbin/modprobe %4&quot;, RUN+=&quot;/bin/sh -c &apos;echo %5 %6 &gt; /sys/bus/usb/drivers/%4/new_id&apos;&quot;`</source>
        <translation>USB device %1 (%2, at %3) has an interface that no driver took, so it has no serial device (its product id is not one the %4 driver knows): `sudo modprobe %4 &amp;&amp; echo %5 %6 | sudo tee /sys/bus/usb/drivers/%4/new_id`; to make it last, a udev rule in /etc/udev/rules.d/99-orva.rules: `ACTION==&quot;add&quot;, SUBSYSTEM==&quot;usb&quot;, ATTRS{idVendor}==&quot;%5&quot;, ATTRS{idProduct}==&quot;%6&quot;, RUN+=&quot;/sbin/modprobe %4&quot;, RUN+=&quot;/bin/sh -c &apos;echo %5 %6 &gt; /sys/bus/usb/drivers/%4/new_id&apos;&quot;`</translation>
    </message>
</context>
<context>
    <name>Flotila</name>
    <message>
        <source>stopped by %1 while connecting: nothing was written</source>
        <translation>stopped by %1 while connecting: nothing was written</translation>
    </message>
    <message>
        <source>stopped by %1 while reading back: every register was written, not every one checked</source>
        <translation>stopped by %1 while reading back: every register was written, not every one checked</translation>
    </message>
    <message>
        <source>reading %1/%2</source>
        <translation>reading %1/%2</translation>
    </message>
    <message>
        <source>writing %1/%2</source>
        <translation>writing %1/%2</translation>
    </message>
    <message>
        <source>reading back %1/%2</source>
        <translation>reading back %1/%2</translation>
    </message>
    <message>
        <source>%1 converters</source>
        <translation>%1 converters</translation>
    </message>
    <message>
        <source>%1 registers</source>
        <translation>%1 registers</translation>
    </message>
    <message>
        <source>not started: stopped by %1</source>
        <translation>not started: stopped by %1</translation>
    </message>
    <message>
        <source>read: %1</source>
        <translation>read: %1</translation>
    </message>
    <message>
        <source>read back: %1</source>
        <translation>read back: %1</translation>
    </message>
    <message>
        <source>read back: registers %1 differ from what was written</source>
        <translation>read back: registers %1 differ from what was written</translation>
    </message>
    <message>
        <source>stopped by %1 during the read: nothing was written</source>
        <translation>stopped by %1 during the read: nothing was written</translation>
    </message>
    <message>
        <source>stopped by %1 before the write: the converter is unchanged</source>
        <translation>stopped by %1 before the write: the converter is unchanged</translation>
    </message>
    <message>
        <source>stopped by %1 after %2 of %3 registers: the converter now holds a mix of old and new values</source>
        <translation>stopped by %1 after %2 of %3 registers: the converter now holds a mix of old and new values</translation>
    </message>
    <message>
        <source>1 register</source>
        <translation>1 register</translation>
    </message>
    <message>
        <source>connecting</source>
        <translation>connecting</translation>
    </message>
    <message>
        <source>saved</source>
        <translation>saved</translation>
    </message>
    <message>
        <source>unchanged</source>
        <translation>unchanged</translation>
    </message>
    <message>
        <source>would-change</source>
        <translation>would-change</translation>
    </message>
    <message>
        <source>changed</source>
        <translation>changed</translation>
    </message>
    <message>
        <source>failed</source>
        <translation>failed</translation>
    </message>
    <message>
        <source>stopped</source>
        <translation>stopped</translation>
    </message>
    <message>
        <source>skipped</source>
        <translation>skipped</translation>
    </message>
    <message>
        <source>1 converter</source>
        <translation>1 converter</translation>
    </message>
    <message>
        <source>TX Mode</source>
        <translation>TX Mode</translation>
    </message>
    <message>
        <source>RX Mode</source>
        <translation>RX Mode</translation>
    </message>
    <message>
        <source>Baud rate</source>
        <translation>Baud rate</translation>
    </message>
    <message>
        <source>Parity bit</source>
        <translation>Parity bit</translation>
    </message>
    <message>
        <source>Data bits</source>
        <translation>Data bits</translation>
    </message>
    <message>
        <source>Stop bits</source>
        <translation>Stop bits</translation>
    </message>
    <message>
        <source>Custom baud rate</source>
        <translation>Custom baud rate</translation>
    </message>
    <message>
        <source>Hold time</source>
        <translation>Hold time</translation>
    </message>
    <message>
        <source>Note</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>unknown key</source>
        <translation>unknown key</translation>
    </message>
    <message>
        <source>wants a whole number from %1 to %2, not %3</source>
        <translation>wants a whole number from %1 to %2, not %3</translation>
    </message>
    <message>
        <source>wants a text, not %1</source>
        <translation>wants a text, not %1</translation>
    </message>
    <message>
        <source>the inventory must be one JSON object</source>
        <translation>the inventory must be one JSON object</translation>
    </message>
    <message>
        <source>wants an object</source>
        <translation>wants an object</translation>
    </message>
    <message>
        <source>wants a list of one or more converters</source>
        <translation>wants a list of one or more converters</translation>
    </message>
    <message>
        <source>converters[%1]: %2</source>
        <translation>converters[%1]: %2</translation>
    </message>
    <message>
        <source>converters[%1] &quot;%2&quot;: %3</source>
        <translation>converters[%1] &quot;%2&quot;: %3</translation>
    </message>
    <message>
        <source>wants true or false</source>
        <translation>wants true or false</translation>
    </message>
    <message>
        <source>name: missing (a text naming the converter)</source>
        <translation>name: missing (a text naming the converter)</translation>
    </message>
    <message>
        <source>name: may hold only letters, digits, &quot;.&quot;, &quot;_&quot; and &quot;-&quot;</source>
        <translation>name: may hold only letters, digits, &quot;.&quot;, &quot;_&quot; and &quot;-&quot;</translation>
    </message>
    <message>
        <source>name: also the name of %1</source>
        <translation>name: also the name of %1</translation>
    </message>
    <message>
        <source>model: missing (%1)</source>
        <translation>model: missing (%1)</translation>
    </message>
    <message>
        <source>model: %1 is none of %2</source>
        <translation>model: %1 is none of %2</translation>
    </message>
    <message>
        <source>link: the same line as %1 (%2); a write goes to address 0, which every converter on a line answers</source>
        <translation>link: the same line as %1 (%2); a write goes to address 0, which every converter on a line answers</translation>
    </message>
    <message>
        <source>%1; a backup of it goes back with write --force or an entry&apos;s &quot;force&quot;: true</source>
        <translation>%1; a backup of it goes back with write --force or an entry&apos;s &quot;force&quot;: true</translation>
    </message>
    <message>
        <source>cannot save %1: %2</source>
        <translation>cannot save %1: %2</translation>
    </message>
    <message>
        <source>%1; nothing was written</source>
        <translation>%1; nothing was written</translation>
    </message>
    <message>
        <source>as given: %1</source>
        <translation>as given: %1</translation>
    </message>
    <message>
        <source>what the converter holds, with the inventory&apos;s fields over it, is refused (give the field in the inventory): %1</source>
        <translation>what the converter holds, with the inventory&apos;s fields over it, is refused (give the field in the inventory): %1</translation>
    </message>
    <message>
        <source>write of register %1 answered, its read back: %2; register %1 may already hold the new value</source>
        <translation>write of register %1 answered, its read back: %2; register %1 may already hold the new value</translation>
    </message>
    <message>
        <source>write of register %1 answered, its read back: %2; register %1 may already hold the new value, and the converter holds a mix of old and new values</source>
        <translation>write of register %1 answered, its read back: %2; register %1 may already hold the new value, and the converter holds a mix of old and new values</translation>
    </message>
    <message>
        <source>write of register %1: %2</source>
        <translation>write of register %1: %2</translation>
    </message>
    <message>
        <source>%1; the converter now holds a mix of old and new values</source>
        <translation>%1; the converter now holds a mix of old and new values</translation>
    </message>
    <message>
        <source>write of register %1: Write error. (it reads back otherwise)</source>
        <translation>write of register %1: Write error. (it reads back otherwise)</translation>
    </message>
    <message>
        <source>name: has %1 characters, more than the %2 that fit in the name of its backup file</source>
        <translation>name: has %1 characters, more than the %2 that fit in the name of its backup file</translation>
    </message>
    <message>
        <source>Register 59 bits 3-7</source>
        <translation>Register 59 bits 3-7</translation>
    </message>
    <message>
        <source>not a field: the bits that no field covers stay as the converter holds them (write --force puts a backup&apos;s back)</source>
        <translation>not a field: the bits that no field covers stay as the converter holds them (write --force puts a backup&apos;s back)</translation>
    </message>
</context>
<context>
    <name>Kody</name>
    <message>
        <source>Stopped</source>
        <translation>Stopped</translation>
    </message>
    <message>
        <source>KX-7730 access error</source>
        <translation>KX-7730 access error</translation>
    </message>
    <message>
        <source>Network access error</source>
        <translation>Network access error</translation>
    </message>
    <message>
        <source>File access error</source>
        <translation>File access error</translation>
    </message>
    <message>
        <source>Vextu_ox9162.dll library not found</source>
        <translation>Vextu_ox9162.dll library not found</translation>
    </message>
    <message>
        <source>PCI-7730 card not found</source>
        <translation>PCI-7730 card not found</translation>
    </message>
    <message>
        <source>Interface already opened</source>
        <translation>Interface already opened</translation>
    </message>
    <message>
        <source>Vextu_ox9162.dll library error</source>
        <translation>Vextu_ox9162.dll library error</translation>
    </message>
    <message>
        <source>Vextu_ox9162.dll library error (Card_DID)</source>
        <translation>Vextu_ox9162.dll library error (Card_DID)</translation>
    </message>
    <message>
        <source>Vextu_ox9162.dll library error (Card_BUS)</source>
        <translation>Vextu_ox9162.dll library error (Card_BUS)</translation>
    </message>
    <message>
        <source>Vextu_ox9162.dll library error (Card_SLOT)</source>
        <translation>Vextu_ox9162.dll library error (Card_SLOT)</translation>
    </message>
    <message>
        <source>Vextu_ox9162.dll library error (CardsInSystem)</source>
        <translation>Vextu_ox9162.dll library error (CardsInSystem)</translation>
    </message>
    <message>
        <source>Vextu_ox9162.dll library error (Open)</source>
        <translation>Vextu_ox9162.dll library error (Open)</translation>
    </message>
    <message>
        <source>Vextu_ox9162.dll library error (Close)</source>
        <translation>Vextu_ox9162.dll library error (Close)</translation>
    </message>
    <message>
        <source>Vextu_ox9162.dll library error (BAR4_BaseAdr)</source>
        <translation>Vextu_ox9162.dll library error (BAR4_BaseAdr)</translation>
    </message>
    <message>
        <source>PCI-7730 card error</source>
        <translation>PCI-7730 card error</translation>
    </message>
    <message>
        <source>PCI-7730 card error (reset)</source>
        <translation>PCI-7730 card error (reset)</translation>
    </message>
    <message>
        <source>PCI-7730 card error (mode)</source>
        <translation>PCI-7730 card error (mode)</translation>
    </message>
    <message>
        <source>PCI-7730 card error (read)</source>
        <translation>PCI-7730 card error (read)</translation>
    </message>
    <message>
        <source>PCI-7730 card error (write)</source>
        <translation>PCI-7730 card error (write)</translation>
    </message>
    <message>
        <source>PCI-7730 card error (command)</source>
        <translation>PCI-7730 card error (command)</translation>
    </message>
    <message>
        <source>Interface access error</source>
        <translation>Interface access error</translation>
    </message>
    <message>
        <source>Vextu_ox952.dll library error</source>
        <translation>Vextu_ox952.dll library error</translation>
    </message>
    <message>
        <source>PCI-7734U card not found</source>
        <translation>PCI-7734U card not found</translation>
    </message>
    <message>
        <source>Selected PCI-7734U card not found</source>
        <translation>Selected PCI-7734U card not found</translation>
    </message>
    <message>
        <source>Vextu_ox952.dll library not found</source>
        <translation>Vextu_ox952.dll library not found</translation>
    </message>
    <message>
        <source>USB-7730 module not found</source>
        <translation>USB-7730 module not found</translation>
    </message>
    <message>
        <source>USB-7730 module not open</source>
        <translation>USB-7730 module not open</translation>
    </message>
    <message>
        <source>FTD2XX library error</source>
        <translation>FTD2XX library error</translation>
    </message>
    <message>
        <source>FTD2XX library error (FT_CreateDeviceInfoList)</source>
        <translation>FTD2XX library error (FT_CreateDeviceInfoList)</translation>
    </message>
    <message>
        <source>FTD2XX library error (FT_GetDeviceInfoDetail)</source>
        <translation>FTD2XX library error (FT_GetDeviceInfoDetail)</translation>
    </message>
    <message>
        <source>FTD2XX library error (FT_Open)</source>
        <translation>FTD2XX library error (FT_Open)</translation>
    </message>
    <message>
        <source>FTD2XX library error (FT_ResetDevice)</source>
        <translation>FTD2XX library error (FT_ResetDevice)</translation>
    </message>
    <message>
        <source>FTD2XX library error (FT_Purge)</source>
        <translation>FTD2XX library error (FT_Purge)</translation>
    </message>
    <message>
        <source>FTD2XX library error (FT_SetTimeouts)</source>
        <translation>FTD2XX library error (FT_SetTimeouts)</translation>
    </message>
    <message>
        <source>FTD2XX library error (FT_Close)</source>
        <translation>FTD2XX library error (FT_Close)</translation>
    </message>
    <message>
        <source>FTD2XX library error (FT_Write)</source>
        <translation>FTD2XX library error (FT_Write)</translation>
    </message>
    <message>
        <source>FTD2XX library error (FT_GetQueueStatus)</source>
        <translation>FTD2XX library error (FT_GetQueueStatus)</translation>
    </message>
    <message>
        <source>FTD2XX library error (FT_Read)</source>
        <translation>FTD2XX library error (FT_Read)</translation>
    </message>
    <message>
        <source>USB-7730 access error</source>
        <translation>USB-7730 access error</translation>
    </message>
    <message>
        <source>FTD2XX.dll library not found</source>
        <translation>FTD2XX.dll library not found</translation>
    </message>
    <message>
        <source>FTD2XX.dll library error</source>
        <translation>FTD2XX.dll library error</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Baudrate error</source>
        <translation>Baudrate error</translation>
    </message>
    <message>
        <source>Timeout error</source>
        <translation>Timeout error</translation>
    </message>
    <message>
        <source>TX error</source>
        <translation>TX error</translation>
    </message>
    <message>
        <source>Timeout - no reply</source>
        <translation>Timeout - no reply</translation>
    </message>
    <message>
        <source>Timeout - incorrect reply</source>
        <translation>Timeout - incorrect reply</translation>
    </message>
    <message>
        <source>Reply interrupted</source>
        <translation>Reply interrupted</translation>
    </message>
    <message>
        <source>Reply parity error</source>
        <translation>Reply parity error</translation>
    </message>
    <message>
        <source>Reply header error</source>
        <translation>Reply header error</translation>
    </message>
    <message>
        <source>Reply CRC error</source>
        <translation>Reply CRC error</translation>
    </message>
    <message>
        <source>Memory allocation error</source>
        <translation>Memory allocation error</translation>
    </message>
    <message>
        <source>Input parameters error</source>
        <translation>Input parameters error</translation>
    </message>
    <message>
        <source>Handle error</source>
        <translation>Handle error</translation>
    </message>
    <message>
        <source>Library error (PurgeComm)</source>
        <translation>Library error (PurgeComm)</translation>
    </message>
    <message>
        <source>Library error (WriteFile)</source>
        <translation>Library error (WriteFile)</translation>
    </message>
    <message>
        <source>Library error (ReadFile)</source>
        <translation>Library error (ReadFile)</translation>
    </message>
    <message>
        <source>Library error (GetCommState)</source>
        <translation>Library error (GetCommState)</translation>
    </message>
    <message>
        <source>Library error (SetCommState)</source>
        <translation>Library error (SetCommState)</translation>
    </message>
    <message>
        <source>Library error (SetCommTimeouts)</source>
        <translation>Library error (SetCommTimeouts)</translation>
    </message>
    <message>
        <source>Modbus reply error</source>
        <translation>Modbus reply error</translation>
    </message>
    <message>
        <source>Unknown error code</source>
        <translation>Unknown error code</translation>
    </message>
</context>
<context>
    <name>KonfiguraceJson</name>
    <message>
        <source>the configuration must be one JSON object</source>
        <translation>the configuration must be one JSON object</translation>
    </message>
    <message>
        <source>unknown key &quot;%1&quot;</source>
        <translation>unknown key &quot;%1&quot;</translation>
    </message>
    <message>
        <source>&quot;Model&quot; must be a string</source>
        <translation>&quot;Model&quot; must be a string</translation>
    </message>
    <message>
        <source>the file holds a configuration of the %1, not of the %2</source>
        <translation>the file holds a configuration of the %1, not of the %2</translation>
    </message>
    <message>
        <source>missing key &quot;%1&quot;</source>
        <translation>missing key &quot;%1&quot;</translation>
    </message>
    <message>
        <source>&quot;%1&quot; must be a whole number from 0 to %2</source>
        <translation>&quot;%1&quot; must be a whole number from 0 to %2</translation>
    </message>
    <message>
        <source>&quot;Poznamka&quot; must be a string</source>
        <translation>&quot;Poznamka&quot; must be a string</translation>
    </message>
    <message>
        <source>&quot;%1&quot; must be a whole number from 0 to %2 (what its register holds)</source>
        <translation>&quot;%1&quot; must be a whole number from 0 to %2 (what its register holds)</translation>
    </message>
    <message>
        <source>&quot;Volitelna&quot;: The Baud rate must be in the range 300-500000 Bd</source>
        <translation>&quot;Volitelna&quot;: The Baud rate must be in the range 300-500000 Bd</translation>
    </message>
    <message>
        <source>&quot;Presah&quot;: The Hold time must be in the range 0-65 ms</source>
        <translation>&quot;Presah&quot;: The Hold time must be in the range 0-65 ms</translation>
    </message>
    <message>
        <source>Incorrect parameter. (the character time it gives is out of range: a write sets registers 0 and 1 to 0)</source>
        <translation>Incorrect parameter. (the character time it gives is out of range: a write sets registers 0 and 1 to 0)</translation>
    </message>
    <message>
        <source>Incorrect parameter. (the hold time it gives is out of range: a write sets registers 2 and 3 to 0)</source>
        <translation>Incorrect parameter. (the hold time it gives is out of range: a write sets registers 2 and 3 to 0)</translation>
    </message>
    <message>
        <source>the converter holds %1</source>
        <translation>the converter holds %1</translation>
    </message>
    <message>
        <source>the configuration holds %1</source>
        <translation>the configuration holds %1</translation>
    </message>
    <message>
        <source>&quot;%1&quot; must be a whole number from 0 to 248 with bits 0 to 2 clear (bits 3 to 7 of register 59, which no field covers)</source>
        <translation>&quot;%1&quot; must be a whole number from 0 to 248 with bits 0 to 2 clear (bits 3 to 7 of register 59, which no field covers)</translation>
    </message>
</context>
<context>
    <name>Modely</name>
    <message>
        <source>the device identifies as &quot;%1&quot;, which names no known model; taken as a %2</source>
        <translation>the device identifies as &quot;%1&quot;, which names no known model; taken as a %2</translation>
    </message>
    <message>
        <source>the converter identifies as a %1, not a %2: the models read the same registers differently, so nothing was written (--force writes anyway)</source>
        <translation>the converter identifies as a %1, not a %2: the models read the same registers differently, so nothing was written (--force writes anyway)</translation>
    </message>
    <message>
        <source>the converter identifies as a %1, not a %2: nothing was read or written (an entry&apos;s &quot;force&quot;: true writes anyway)</source>
        <translation>the converter identifies as a %1, not a %2: nothing was read or written (an entry&apos;s &quot;force&quot;: true writes anyway)</translation>
    </message>
    <message>
        <source>the converter identifies as a %1, not a %2; the models read the same registers differently</source>
        <translation>the converter identifies as a %1, not a %2; the models read the same registers differently</translation>
    </message>
</context>
<context>
    <name>Ovladace</name>
    <message>
        <source>Standardní COMx</source>
        <translation>Standard COMx</translation>
    </message>
    <message>
        <source>Modbus COMx</source>
        <translation>Modbus COMx</translation>
    </message>
    <message>
        <source>Serial ports</source>
        <translation>Serial ports</translation>
    </message>
    <message>
        <source>Check &amp;again</source>
        <translation>Check &amp;again</translation>
    </message>
    <message>
        <source>the link</source>
        <translation>the link</translation>
    </message>
    <message>
        <source>Connected to %1 (%2)</source>
        <translation>Connected to %1 (%2)</translation>
    </message>
    <message>
        <source>no identification</source>
        <translation>no identification</translation>
    </message>
    <message>
        <source>the KX-7730 module does not answer (powered? network cable? its IP address?)</source>
        <translation>the KX-7730 module does not answer (powered? network cable? its IP address?)</translation>
    </message>
    <message>
        <source>the network does not take the request (cable? address?)</source>
        <translation>the network does not take the request (cable? address?)</translation>
    </message>
    <message>
        <source>the USB-7730 module does not answer (unplugged?)</source>
        <translation>the USB-7730 module does not answer (unplugged?)</translation>
    </message>
    <message>
        <source>the converter does not answer (powered? wired? its address?)</source>
        <translation>the converter does not answer (powered? wired? its address?)</translation>
    </message>
    <message>
        <source>garbled replies (baud rate? wiring? interference?)</source>
        <translation>garbled replies (baud rate? wiring? interference?)</translation>
    </message>
    <message>
        <source>device gone (unplugged?)</source>
        <translation>device gone (unplugged?)</translation>
    </message>
    <message>
        <source>the link failed</source>
        <translation>the link failed</translation>
    </message>
    <message>
        <source>The link was lost: %1</source>
        <translation>The link was lost: %1</translation>
    </message>
    <message>
        <source>the kernel&apos;s USB serial driver (tty)</source>
        <translation>the kernel&apos;s USB serial driver (tty)</translation>
    </message>
    <message>
        <source>FTDI&apos;s D2XX library</source>
        <translation>FTDI&apos;s D2XX library</translation>
    </message>
    <message>
        <source>USB serial device error (listing the modules)</source>
        <translation>USB serial device error (listing the modules)</translation>
    </message>
    <message>
        <source>USB serial device error (open)</source>
        <translation>USB serial device error (open)</translation>
    </message>
    <message>
        <source>USB serial device error (reset)</source>
        <translation>USB serial device error (reset)</translation>
    </message>
    <message>
        <source>USB serial device error (discarding pending data)</source>
        <translation>USB serial device error (discarding pending data)</translation>
    </message>
    <message>
        <source>USB serial device error (setting its time-outs)</source>
        <translation>USB serial device error (setting its time-outs)</translation>
    </message>
    <message>
        <source>USB serial device error (close)</source>
        <translation>USB serial device error (close)</translation>
    </message>
    <message>
        <source>USB serial device error (write)</source>
        <translation>USB serial device error (write)</translation>
    </message>
    <message>
        <source>USB serial device error (asking what has arrived)</source>
        <translation>USB serial device error (asking what has arrived)</translation>
    </message>
    <message>
        <source>USB serial device error (read)</source>
        <translation>USB serial device error (read)</translation>
    </message>
    <message>
        <source>USB serial device error</source>
        <translation>USB serial device error</translation>
    </message>
</context>
<context>
    <name>PortMap</name>
    <message>
        <source>%1 (command line)</source>
        <translation>%1 (command line)</translation>
    </message>
    <message>
        <source>%1 (from %2)</source>
        <translation>%1 (from %2)</translation>
    </message>
    <message>
        <source>%1 (default)</source>
        <translation>%1 (default)</translation>
    </message>
    <message>
        <source>no device (%1)</source>
        <translation>no device (%1)</translation>
    </message>
    <message>
        <source>no device (COM ports are 1 to %1)</source>
        <translation>no device (COM ports are 1 to %1)</translation>
    </message>
    <message>
        <source>COM%1 has no device: the settings file %2, which maps the COM numbers, was skipped (%3)</source>
        <translation>COM%1 has no device: the settings file %2, which maps the COM numbers, was skipped (%3)</translation>
    </message>
    <message>
        <source>the settings file %1 was skipped (%2): no COM number is mapped</source>
        <translation>the settings file %1 was skipped (%2): no COM number is mapped</translation>
    </message>
</context>
<context>
    <name>Prevodnik</name>
    <message>
        <source> Reading from device (%1 %)</source>
        <translation> Reading from device (%1 %)</translation>
    </message>
    <message>
        <source> Writing to device (%1 %)</source>
        <translation> Writing to device (%1 %)</translation>
    </message>
    <message>
        <source> Read stopped after register %1 of %2.</source>
        <translation> Read stopped after register %1 of %2.</translation>
    </message>
    <message>
        <source> The link was closed: its device is gone.</source>
        <translation> The link was closed: its device is gone.</translation>
    </message>
    <message>
        <source> Completed successfully.</source>
        <translation> Completed successfully.</translation>
    </message>
    <message>
        <source> Incorrect parameter.</source>
        <translation> Incorrect parameter.</translation>
    </message>
    <message>
        <source> Write error.</source>
        <translation> Write error.</translation>
    </message>
    <message>
        <source> The Baud rate must be in the range 300-500000 Bd</source>
        <translation> The Baud rate must be in the range 300-500000 Bd</translation>
    </message>
    <message>
        <source> Incorrect Hold time</source>
        <translation> Incorrect Hold time</translation>
    </message>
    <message>
        <source> The Hold time must be in the range 0-65 ms</source>
        <translation> The Hold time must be in the range 0-65 ms</translation>
    </message>
    <message>
        <source> The Note has %1 characters; the converter holds at most %2</source>
        <translation> The Note has %1 characters; the converter holds at most %2</translation>
    </message>
    <message>
        <source>Write stopped before the first register was confirmed: the converter may already hold its new value.</source>
        <translation>Write stopped before the first register was confirmed: the converter may already hold its new value.</translation>
    </message>
    <message>
        <source>Write stopped after register %1 of %2: the converter now holds a mix of old and new values.</source>
        <translation>Write stopped after register %1 of %2: the converter now holds a mix of old and new values.</translation>
    </message>
</context>
<context>
    <name>SerialPort</name>
    <message>
        <source>device gone (unplugged?)</source>
        <translation>device gone (unplugged?)</translation>
    </message>
    <message>
        <source> (is the user in the dialout group? Log in again after adding)</source>
        <translation> (is the user in the dialout group? Log in again after adding)</translation>
    </message>
    <message>
        <source>already in use by another program</source>
        <translation>already in use by another program</translation>
    </message>
    <message>
        <source>cannot open</source>
        <translation>cannot open</translation>
    </message>
    <message>
        <source>%1: cannot open: %2: %3</source>
        <translation>%1: cannot open: %2: %3</translation>
    </message>
    <message>
        <source>not a serial device</source>
        <translation>not a serial device</translation>
    </message>
    <message>
        <source>cannot lock</source>
        <translation>cannot lock</translation>
    </message>
</context>
<context>
    <name>Spojeni</name>
    <message>
        <source>Connected to device %1</source>
        <translation>Connected to device %1</translation>
    </message>
    <message>
        <source>COM port failure</source>
        <translation>COM port failure</translation>
    </message>
    <message>
        <source>USB-7730 module failure</source>
        <translation>USB-7730 module failure</translation>
    </message>
    <message>
        <source>KX-7730 module failure</source>
        <translation>KX-7730 module failure</translation>
    </message>
    <message>
        <source>PCI-7730 card failure</source>
        <translation>PCI-7730 card failure</translation>
    </message>
    <message>
        <source>PCI-7734U card failure</source>
        <translation>PCI-7734U card failure</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>ORVA Configuration Utility</source>
        <translation>ORVA Configuration Utility</translation>
    </message>
    <message>
        <source>&amp;Connect</source>
        <translation>&amp;Connect</translation>
    </message>
    <message>
        <source>&amp;Fleet...</source>
        <translation>&amp;Fleet...</translation>
    </message>
    <message>
        <source>&amp;Device</source>
        <translation>&amp;Device</translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation>&amp;About</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>Check serial ports...</source>
        <translation>Check serial ports...</translation>
    </message>
    <message>
        <source>&amp;Exit</source>
        <translation>&amp;Exit</translation>
    </message>
    <message>
        <source> Device</source>
        <translation> Device</translation>
    </message>
    <message>
        <source>
The link opens again by itself when the same device is back.</source>
        <translation>
The link opens again by itself when the same device is back.</translation>
    </message>
    <message>
        <source> Link lost</source>
        <translation> Link lost</translation>
    </message>
    <message>
        <source> Device  </source>
        <translation> Device  </translation>
    </message>
</context>
<context>
    <name>TFormFlotila</name>
    <message>
        <source>Open inventory</source>
        <translation>Open inventory</translation>
    </message>
    <message>
        <source>Inventories (*.json);;All files (*)</source>
        <translation>Inventories (*.json);;All files (*)</translation>
    </message>
    <message>
        <source>Backup folder</source>
        <translation>Backup folder</translation>
    </message>
    <message>
        <source>&amp;Choose</source>
        <translation>&amp;Choose</translation>
    </message>
    <message>
        <source>Fleet</source>
        <translation>Fleet</translation>
    </message>
    <message>
        <source>&amp;Open inventory...</source>
        <translation>&amp;Open inventory...</translation>
    </message>
    <message>
        <source>No inventory open</source>
        <translation>No inventory open</translation>
    </message>
    <message>
        <source>&amp;Plan</source>
        <translation>&amp;Plan</translation>
    </message>
    <message>
        <source>Read each converter and show what Apply would change</source>
        <translation>Read each converter and show what Apply would change</translation>
    </message>
    <message>
        <source>&amp;Apply</source>
        <translation>&amp;Apply</translation>
    </message>
    <message>
        <source>Write to each converter the registers that differ from the inventory</source>
        <translation>Write to each converter the registers that differ from the inventory</translation>
    </message>
    <message>
        <source>&amp;Backup...</source>
        <translation>&amp;Backup...</translation>
    </message>
    <message>
        <source>Save each converter&apos;s configuration as NAME.json</source>
        <translation>Save each converter&apos;s configuration as NAME.json</translation>
    </message>
    <message>
        <source>&amp;Stop</source>
        <translation>&amp;Stop</translation>
    </message>
    <message>
        <source>Stop each line after its register in flight</source>
        <translation>Stop each line after its register in flight</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Close</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Model</source>
        <translation>Model</translation>
    </message>
    <message>
        <source>Line</source>
        <translation>Line</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Changes</source>
        <translation>Changes</translation>
    </message>
    <message>
        <source>Registers written / error</source>
        <translation>Registers written / error</translation>
    </message>
    <message>
        <source>reading back 59/59</source>
        <translation>reading back 59/59</translation>
    </message>
    <message>
        <source>Stopping each line after its register in flight...</source>
        <translation>Stopping each line after its register in flight...</translation>
    </message>
    <message>
        <source>Cannot make the folder %1</source>
        <translation>Cannot make the folder %1</translation>
    </message>
    <message>
        <source>waiting</source>
        <translation>waiting</translation>
    </message>
    <message>
        <source>Running: 0 of %1 done</source>
        <translation>Running: 0 of %1 done</translation>
    </message>
    <message>
        <source>closing the window</source>
        <translation>closing the window</translation>
    </message>
    <message>
        <source>the Stop button</source>
        <translation>the Stop button</translation>
    </message>
    <message>
        <source>to write: %1</source>
        <translation>to write: %1</translation>
    </message>
    <message>
        <source>written: %1</source>
        <translation>written: %1</translation>
    </message>
    <message>
        <source>may already hold the new value: %1</source>
        <translation>may already hold the new value: %1</translation>
    </message>
    <message>
        <source>not written: %1</source>
        <translation>not written: %1</translation>
    </message>
    <message>
        <source>warning: </source>
        <translation>warning: </translation>
    </message>
    <message>
        <source>Running: %1 of %2 done</source>
        <translation>Running: %1 of %2 done</translation>
    </message>
    <message>
        <source>Still stopping: the window closes once the converters in flight answer or time out</source>
        <translation>Still stopping: the window closes once the converters in flight answer or time out</translation>
    </message>
    <message>
        <source>%1 %2</source>
        <comment>a count of converters and their state</comment>
        <translation>%1 %2</translation>
    </message>
    <message>
        <source>%1 is this program&apos;s own connection: the main window holds it (%2).</source>
        <translation>%1 is this program&apos;s own connection: the main window holds it (%2).</translation>
    </message>
    <message>
        <source>The fleet cannot reach %1 over it while it is open. Disconnect the main window&apos;s link first?</source>
        <translation>The fleet cannot reach %1 over it while it is open. Disconnect the main window&apos;s link first?</translation>
    </message>
    <message>
        <source>&amp;Disconnect and run</source>
        <translation>&amp;Disconnect and run</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Cancel</translation>
    </message>
    <message>
        <source>Nothing was run: the main window&apos;s link is still open.</source>
        <translation>Nothing was run: the main window&apos;s link is still open.</translation>
    </message>
    <message>
        <source>Disconnected for the fleet</source>
        <translation>Disconnected for the fleet</translation>
    </message>
</context>
<context>
    <name>TFormNastavKX</name>
    <message>
        <source>%1 - unknown</source>
        <translation>%1 - unknown</translation>
    </message>
    <message>
        <source>TX/RX mode</source>
        <translation>TX/RX mode</translation>
    </message>
    <message>
        <source>baud rate</source>
        <translation>baud rate</translation>
    </message>
    <message>
        <source>data bits</source>
        <translation>data bits</translation>
    </message>
    <message>
        <source>parity bit</source>
        <translation>parity bit</translation>
    </message>
    <message>
        <source>stop bits</source>
        <translation>stop bits</translation>
    </message>
    <message>
        <source>custom baud rate</source>
        <translation>custom baud rate</translation>
    </message>
    <message>
        <source>note</source>
        <translation>note</translation>
    </message>
    <message>
        <source>hold time</source>
        <translation>hold time</translation>
    </message>
    <message>
        <source>the first %1 of %2 note characters (the note box holds only these)</source>
        <translation>the first %1 of %2 note characters (the note box holds only these)</translation>
    </message>
    <message>
        <source>nothing was read; the dialog shows what it had</source>
        <translation>nothing was read; the dialog shows what it had</translation>
    </message>
    <message>
        <source>read: %1</source>
        <translation>read: %1</translation>
    </message>
    <message>
        <source>; not read, shown as before: %1</source>
        <translation>; not read, shown as before: %1</translation>
    </message>
    <message>
        <source>Configuration (*.json);;All files (*)</source>
        <translation>Configuration (*.json);;All files (*)</translation>
    </message>
    <message>
        <source>Save to file</source>
        <translation>Save to file</translation>
    </message>
    <message>
        <source>Open file</source>
        <translation>Open file</translation>
    </message>
    <message>
        <source>%1 of %2 characters</source>
        <translation>%1 of %2 characters</translation>
    </message>
    <message>
        <source> Control </source>
        <translation> Control </translation>
    </message>
    <message>
        <source>&amp;TX Mode</source>
        <translation>&amp;TX Mode</translation>
    </message>
    <message>
        <source>R&amp;X Mode</source>
        <translation>R&amp;X Mode</translation>
    </message>
    <message>
        <source>C&amp;ustom baud rate</source>
        <translation>C&amp;ustom baud rate</translation>
    </message>
    <message>
        <source>&amp;Baud rate</source>
        <translation>&amp;Baud rate</translation>
    </message>
    <message>
        <source>&amp;Data bits</source>
        <translation>&amp;Data bits</translation>
    </message>
    <message>
        <source>&amp;Parity bit</source>
        <translation>&amp;Parity bit</translation>
    </message>
    <message>
        <source>&amp;Stop bits</source>
        <translation>&amp;Stop bits</translation>
    </message>
    <message>
        <source>&amp;Hold time [ms]</source>
        <translation>&amp;Hold time [ms]</translation>
    </message>
    <message>
        <source>The converter keeps up to %1 characters of the note.</source>
        <translation>The converter keeps up to %1 characters of the note.</translation>
    </message>
    <message>
        <source>&amp;Write</source>
        <translation>&amp;Write</translation>
    </message>
    <message>
        <source>&amp;Read</source>
        <translation>&amp;Read</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Cancel</translation>
    </message>
    <message>
        <source>Co&amp;mpare with converter</source>
        <translation>Co&amp;mpare with converter</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>&amp;Save to file...</source>
        <translation>&amp;Save to file...</translation>
    </message>
    <message>
        <source>&amp;Open file...</source>
        <translation>&amp;Open file...</translation>
    </message>
    <message>
        <source>&amp;Note</source>
        <translation>&amp;Note</translation>
    </message>
    <message>
        <source>The note is full.</source>
        <translation>The note is full.</translation>
    </message>
    <message>
        <source> The connected converter identifies as a %1, not a %2: this dialog reads and writes its registers as a %2&apos;s.</source>
        <translation> The connected converter identifies as a %1, not a %2: this dialog reads and writes its registers as a %2&apos;s.</translation>
    </message>
    <message>
        <source> Select a value in every list: %1 has none</source>
        <translation> Select a value in every list: %1 has none</translation>
    </message>
    <message>
        <source> Custom baud rate:</source>
        <translation> Custom baud rate:</translation>
    </message>
    <message>
        <source>: enter a number in the range 0-65 ms, such as %1</source>
        <translation>: enter a number in the range 0-65 ms, such as %1</translation>
    </message>
    <message>
        <source> Disconnected.</source>
        <translation> Disconnected.</translation>
    </message>
    <message>
        <source> Read completed successfully.</source>
        <translation> Read completed successfully.</translation>
    </message>
    <message>
        <source> Nothing was written.</source>
        <translation> Nothing was written.</translation>
    </message>
    <message>
        <source> Write completed successfully.</source>
        <translation> Write completed successfully.</translation>
    </message>
    <message>
        <source> Write again to set all of them.</source>
        <translation> Write again to set all of them.</translation>
    </message>
    <message>
        <source>Write again when the link is back.</source>
        <translation>Write again when the link is back.</translation>
    </message>
    <message>
        <source>Write again; a register that does not read back what was written stops it at the same place.</source>
        <translation>Write again; a register that does not read back what was written stops it at the same place.</translation>
    </message>
    <message>
        <source>

Reason: </source>
        <translation>

Reason: </translation>
    </message>
    <message>
        <source>The connected converter identifies as a %1, not a %2.</source>
        <translation>The connected converter identifies as a %1, not a %2.</translation>
    </message>
    <message>
        <source>The models read the same registers differently. Write the %1&apos;s values to it all the same?</source>
        <translation>The models read the same registers differently. Write the %1&apos;s values to it all the same?</translation>
    </message>
    <message>
        <source> Stopping after the register in flight ...</source>
        <translation> Stopping after the register in flight ...</translation>
    </message>
    <message>
        <source>&amp;Keep</source>
        <translation>&amp;Keep</translation>
    </message>
    <message>
        <source>&amp;Discard</source>
        <translation>&amp;Discard</translation>
    </message>
    <message>
        <source>&amp;Go back</source>
        <translation>&amp;Go back</translation>
    </message>
    <message>
        <source> Cannot save %1: %2</source>
        <translation> Cannot save %1: %2</translation>
    </message>
    <message>
        <source> Saved to %1</source>
        <translation> Saved to %1</translation>
    </message>
    <message>
        <source> Cannot read %1: %2</source>
        <translation> Cannot read %1: %2</translation>
    </message>
    <message>
        <source> %1 is larger than 1 MiB: not a configuration</source>
        <translation> %1 is larger than 1 MiB: not a configuration</translation>
    </message>
    <message>
        <source> Opened %1; Write sends it to the converter</source>
        <translation> Opened %1; Write sends it to the converter</translation>
    </message>
    <message>
        <source> The converter is set as shown</source>
        <translation> The converter is set as shown</translation>
    </message>
    <message>
        <source>1 difference</source>
        <translation>1 difference</translation>
    </message>
    <message>
        <source>%1 differences</source>
        <translation>%1 differences</translation>
    </message>
    <message>
        <source>The converter differs from the dialog in 1 field:</source>
        <translation>The converter differs from the dialog in 1 field:</translation>
    </message>
    <message>
        <source>The converter differs from the dialog in %1 fields:</source>
        <translation>The converter differs from the dialog in %1 fields:</translation>
    </message>
    <message>
        <source>Discard your changes and read the converter?</source>
        <translation>Discard your changes and read the converter?</translation>
    </message>
    <message>
        <source>The values you changed in the dialog are replaced by what the converter holds.</source>
        <translation>The values you changed in the dialog are replaced by what the converter holds.</translation>
    </message>
    <message>
        <source>The last read stopped midway, so the dialog shows values read from the converter mixed with values it had before.</source>
        <translation>The last read stopped midway, so the dialog shows values read from the converter mixed with values it had before.</translation>
    </message>
    <message>
        <source>Write all of them to the converter?</source>
        <translation>Write all of them to the converter?</translation>
    </message>
    <message>
        <source> KX-3916  -  RS-232 &lt;=&gt; RS-422/RS-485 converter</source>
        <translation> KX-3916  -  RS-232 &lt;=&gt; RS-422/RS-485 converter</translation>
    </message>
    <message>
        <source> KX-4916  -  RS-422 &lt;=&gt; RS-422/RS-485 converter</source>
        <translation> KX-4916  -  RS-422 &lt;=&gt; RS-422/RS-485 converter</translation>
    </message>
    <message>
        <source> KX-4958  -  RS-485 &lt;=&gt; RS-485 repeater</source>
        <translation> KX-4958  -  RS-485 &lt;=&gt; RS-485 repeater</translation>
    </message>
    <message>
        <source>no</source>
        <translation>no</translation>
    </message>
    <message>
        <source>yes</source>
        <translation>yes</translation>
    </message>
    <message>
        <source>custom</source>
        <translation>custom</translation>
    </message>
    <message>
        <source>The values in this window differ from the %1 configuration kept in the program (taken with OK earlier in this session, or the defaults).</source>
        <translation>The values in this window differ from the %1 configuration kept in the program (taken with OK earlier in this session, or the defaults).</translation>
    </message>
    <message>
        <source>The converter is not compared, and neither choice writes to it. Keep the values (as OK), discard them (as Cancel), or go back to the dialog?</source>
        <translation>The converter is not compared, and neither choice writes to it. Keep the values (as OK), discard them (as Cancel), or go back to the dialog?</translation>
    </message>
    <message>
        <source> Custom baud rate: at %1 Bd a character of these data, parity and stop bits takes longer than the converter can count (32.767 ms); choose a higher rate or fewer bits.</source>
        <translation> Custom baud rate: at %1 Bd a character of these data, parity and stop bits takes longer than the converter can count (32.767 ms); choose a higher rate or fewer bits.</translation>
    </message>
    <message>
        <source> Hold time: at %1 Bd it can be at most %2 ms.</source>
        <translation> Hold time: at %1 Bd it can be at most %2 ms.</translation>
    </message>
</context>
<context>
    <name>TFormOProgramu</name>
    <message>
        <source> About ORVA</source>
        <translation> About ORVA</translation>
    </message>
    <message>
        <source>Version  </source>
        <translation>Version  </translation>
    </message>
    <message>
        <source>Configuration utility for KX serial-line converters</source>
        <translation>Configuration utility for KX serial-line converters</translation>
    </message>
    <message>
        <source>KX Converters (example maker)</source>
        <translation>KX Converters (example maker)</translation>
    </message>
    <message>
        <source>Open in the web browser</source>
        <translation>Open in the web browser</translation>
    </message>
    <message>
        <source>Settings: </source>
        <translation>Settings: </translation>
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
        <translation>, not plugged in</translation>
    </message>
    <message>
        <source>Take the link from an inventory</source>
        <translation>Take the link from an inventory</translation>
    </message>
    <message>
        <source>Inventories (*.json);;All files (*)</source>
        <translation>Inventories (*.json);;All files (*)</translation>
    </message>
    <message>
        <source>From inventory</source>
        <translation>From inventory</translation>
    </message>
    <message>
        <source>The converter whose link to take:</source>
        <translation>The converter whose link to take:</translation>
    </message>
    <message>
        <source> Device connect</source>
        <translation> Device connect</translation>
    </message>
    <message>
        <source>Komunikační &amp;rozhraní</source>
        <translation>Communication inte&amp;rface</translation>
    </message>
    <message>
        <source>Adresa připojeného modulu</source>
        <translation>Address of the connected module</translation>
    </message>
    <message>
        <source>Timeout modulu</source>
        <translation>Module timeout</translation>
    </message>
    <message>
        <source>Opakování při chybě</source>
        <translation>Repetitions on error</translation>
    </message>
    <message>
        <source>COM &amp;port</source>
        <translation>COM &amp;port</translation>
    </message>
    <message>
        <source>COM port n is the device set as COMn=/dev/... in section [Ports] of ORVA.ini,
otherwise /dev/ttyS(n-1).</source>
        <translation>COM port n is the device set as COMn=/dev/... in section [Ports] of ORVA.ini,
otherwise /dev/ttyS(n-1).</translation>
    </message>
    <message>
        <source>&amp;Devices...</source>
        <translation>&amp;Devices...</translation>
    </message>
    <message>
        <source>The serial devices present; map this COM port to one</source>
        <translation>The serial devices present; map this COM port to one</translation>
    </message>
    <message>
        <source>Komunikační rychlost</source>
        <translation>Baud rate</translation>
    </message>
    <message>
        <source>Číslo &amp;portu COMx</source>
        <translation>COMx &amp;port number</translation>
    </message>
    <message>
        <source>sudá</source>
        <translation>even</translation>
    </message>
    <message>
        <source>lichá</source>
        <translation>odd</translation>
    </message>
    <message>
        <source>žádná</source>
        <translation>none</translation>
    </message>
    <message>
        <source>P&amp;arita</source>
        <translation>P&amp;arity</translation>
    </message>
    <message>
        <source>Komunikační r&amp;ychlost</source>
        <translation>Ba&amp;ud rate</translation>
    </message>
    <message>
        <source>první nalezený</source>
        <translation>the first one found</translation>
    </message>
    <message>
        <source>podle výrobního čísla</source>
        <translation>by serial number</translation>
    </message>
    <message>
        <source>Detekce &amp;modulu</source>
        <translation>&amp;Module detection</translation>
    </message>
    <message>
        <source>The USB-7730 modules present; choosing one connects to it by its serial number</source>
        <translation>The USB-7730 modules present; choosing one connects to it by its serial number</translation>
    </message>
    <message>
        <source>&amp;Výrobní číslo</source>
        <translation>&amp;Serial number</translation>
    </message>
    <message>
        <source>USB &amp;timeout [ms]</source>
        <translation>USB &amp;timeout [ms]</translation>
    </message>
    <message>
        <source>&amp;IP adresa</source>
        <translation>&amp;IP address</translation>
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
        <translation>the first one found</translation>
    </message>
    <message>
        <source>podle BUS a SLOT</source>
        <translation>by BUS and SLOT</translation>
    </message>
    <message>
        <source>&amp;BUS / SLOT</source>
        <translation>&amp;BUS / SLOT</translation>
    </message>
    <message>
        <source>Detekce &amp;karty</source>
        <translation>Card &amp;detection</translation>
    </message>
    <message>
        <source>Řadič &amp;EUART</source>
        <translation>&amp;EUART controller</translation>
    </message>
    <message>
        <source>Connection status</source>
        <translation>Connection status</translation>
    </message>
    <message>
        <source>C&amp;heck serial ports</source>
        <translation>C&amp;heck serial ports</translation>
    </message>
    <message>
        <source>What keeps the program from the serial port: the checks of orva-cli doctor</source>
        <translation>What keeps the program from the serial port: the checks of orva-cli doctor</translation>
    </message>
    <message>
        <source>&amp;From inventory...</source>
        <translation>&amp;From inventory...</translation>
    </message>
    <message>
        <source>Fill the fields with the link of a converter of a fleet inventory</source>
        <translation>Fill the fields with the link of a converter of a fleet inventory</translation>
    </message>
    <message>
        <source>&amp;Connect</source>
        <translation>&amp;Connect</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>COM ports are 1 to 255</source>
        <translation>COM ports are 1 to 255</translation>
    </message>
    <message>
        <source>Map COM port %1 to %2?

This is saved in [Ports] of %3; the rest of the file stays as it is.</source>
        <translation>Map COM port %1 to %2?

This is saved in [Ports] of %3; the rest of the file stays as it is.</translation>
    </message>
    <message>
        <source>The settings file could not be saved: </source>
        <translation>The settings file could not be saved: </translation>
    </message>
    <message>
        <source>The link of %1 (%2) from %3; Connect connects to it.</source>
        <translation>The link of %1 (%2) from %3; Connect connects to it.</translation>
    </message>
    <message>
        <source>The link of %1 cannot be used: %2</source>
        <translation>The link of %1 cannot be used: %2</translation>
    </message>
    <message>
        <source>%1 is reached through the %2 interface, which this dialog does not offer (only the standard COM port unless ShowInterfaces=1 in [Connection] of ORVA.ini); orva-cli --inventory FILE --converter %1 reaches it.</source>
        <translation>%1 is reached through the %2 interface, which this dialog does not offer (only the standard COM port unless ShowInterfaces=1 in [Connection] of ORVA.ini); orva-cli --inventory FILE --converter %1 reaches it.</translation>
    </message>
    <message>
        <source>%1&apos;s device %2 is no COM port of ORVA.ini: map a port to it with Devices..., then connect.</source>
        <translation>%1&apos;s device %2 is no COM port of ORVA.ini: map a port to it with Devices..., then connect.</translation>
    </message>
    <message>
        <source>The dialog takes the USB backend from ORVA.ini, not the entry&apos;s.</source>
        <translation>The dialog takes the USB backend from ORVA.ini, not the entry&apos;s.</translation>
    </message>
    <message>
        <source> (in use)</source>
        <translation> (in use)</translation>
    </message>
    <message>
        <source>no module found</source>
        <translation>no module found</translation>
    </message>
    <message>
        <source>modules present</source>
        <translation>modules present</translation>
    </message>
    <message>
        <source>Connecting ...</source>
        <translation>Connecting ...</translation>
    </message>
    <message>
        <source>Unknown interface</source>
        <translation>Unknown interface</translation>
    </message>
    <message>
        <source>Connected to device %1</source>
        <translation>Connected to device %1</translation>
    </message>
    <message>
        <source>COM ports are 1 to 255: there is no COM port %1</source>
        <translation>COM ports are 1 to 255: there is no COM port %1</translation>
    </message>
    <message>
        <source>: this build has no driver for the %1 interface</source>
        <translation>: this build has no driver for the %1 interface</translation>
    </message>
    <message>
        <source>
No reply from %1, UDP port %2 within %3 ms</source>
        <translation>
No reply from %1, UDP port %2 within %3 ms</translation>
    </message>
    <message>
        <source>Neplatná IP adresa</source>
        <translation>Invalid IP address</translation>
    </message>
    <message>
        <source>Neplatný UDP port</source>
        <translation>Invalid UDP port</translation>
    </message>
    <message>
        <source>Neplatný UDP timeout</source>
        <translation>Invalid UDP timeout</translation>
    </message>
    <message>
        <source>Backend in [USB-7730] of ORVA.ini: tty (the default) or d2xx</source>
        <translation>Backend in [USB-7730] of ORVA.ini: tty (the default) or d2xx</translation>
    </message>
    <message>
        <source>Backend</source>
        <translation>Backend</translation>
    </message>
    <message>
        <source>The link that was open stays open: %1</source>
        <translation>The link that was open stays open: %1</translation>
    </message>
    <message>
        <source>Connect stopped.</source>
        <translation>Connect stopped.</translation>
    </message>
    <message>
        <source>Connecting ... (the dialog closes if the link connects)</source>
        <translation>Connecting ... (the dialog closes if the link connects)</translation>
    </message>
    <message>
        <source>Stopping the connect ...</source>
        <translation>Stopping the connect ...</translation>
    </message>
</context>
<context>
    <name>TFormVyberPortu</name>
    <message>
        <source> Serial devices</source>
        <translation> Serial devices</translation>
    </message>
    <message>
        <source>Choose the device that COM port %1 is to reach. Devices with a by-id name keep it when they are plugged in again. The list follows devices as they are plugged in and out.</source>
        <translation>Choose the device that COM port %1 is to reach. Devices with a by-id name keep it when they are plugged in again. The list follows devices as they are plugged in and out.</translation>
    </message>
    <message>
        <source>Device</source>
        <translation>Device</translation>
    </message>
    <message>
        <source>By-id name</source>
        <translation>By-id name</translation>
    </message>
    <message>
        <source>USB product</source>
        <translation>USB product</translation>
    </message>
    <message>
        <source>Serial number</source>
        <translation>Serial number</translation>
    </message>
    <message>
        <source>Mapped as</source>
        <translation>Mapped as</translation>
    </message>
    <message>
        <source>No serial device found.</source>
        <translation>No serial device found.</translation>
    </message>
</context>
<context>
    <name>TModelLogu</name>
    <message>
        <source>No.</source>
        <translation>No.</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>Sent</source>
        <translation>Sent</translation>
    </message>
    <message>
        <source>Received</source>
        <translation>Received</translation>
    </message>
    <message>
        <source>Result</source>
        <translation>Result</translation>
    </message>
    <message>
        <source>Repeated</source>
        <translation>Repeated</translation>
    </message>
    <message>
        <source>On line [ms]</source>
        <translation>On line [ms]</translation>
    </message>
    <message>
        <source>In all [ms]</source>
        <translation>In all [ms]</translation>
    </message>
    <message>
        <source>Transaction number</source>
        <translation>Transaction number</translation>
    </message>
    <message>
        <source>When the transaction began</source>
        <translation>When the transaction began</translation>
    </message>
    <message>
        <source>The request&apos;s bytes</source>
        <translation>The request&apos;s bytes</translation>
    </message>
    <message>
        <source>The reply&apos;s bytes 0 to 7 (all 16 in the CSV)</source>
        <translation>The reply&apos;s bytes 0 to 7 (all 16 in the CSV)</translation>
    </message>
    <message>
        <source>Result code and its message</source>
        <translation>Result code and its message</translation>
    </message>
    <message>
        <source>Repetitions: requests sent again after a failed attempt</source>
        <translation>Repetitions: requests sent again after a failed attempt</translation>
    </message>
    <message>
        <source>Doba485: how long the exchange took on the serial line</source>
        <translation>Doba485: how long the exchange took on the serial line</translation>
    </message>
    <message>
        <source>DobaRoz: how long the whole transaction took as the program saw it, repetitions included</source>
        <translation>DobaRoz: how long the whole transaction took as the program saw it, repetitions included</translation>
    </message>
    <message>
        <source>. This link does not measure it: the column stays empty.</source>
        <translation>. This link does not measure it: the column stays empty.</translation>
    </message>
    <message>
        <source>, as the module or card of this link reports it.</source>
        <translation>, as the module or card of this link reports it.</translation>
    </message>
</context>
<context>
    <name>TMonitor</name>
    <message>
        <source>No link is open.

Connect to the converter with Connect, then open its settings under Device.
The link&apos;s transactions will show here.</source>
        <translation>No link is open.

Connect to the converter with Connect, then open its settings under Device.
The link&apos;s transactions will show here.</translation>
    </message>
    <message>
        <source>Interface</source>
        <translation>Interface</translation>
    </message>
    <message>
        <source>Device</source>
        <translation>Device</translation>
    </message>
    <message>
        <source>Identification</source>
        <translation>Identification</translation>
    </message>
    <message>
        <source>Transactions</source>
        <translation>Transactions</translation>
    </message>
    <message>
        <source>Failed</source>
        <translation>Failed</translation>
    </message>
    <message>
        <source>Error rate</source>
        <translation>Error rate</translation>
    </message>
    <message>
        <source>&amp;Save as CSV...</source>
        <translation>&amp;Save as CSV...</translation>
    </message>
    <message>
        <source>Last 200, newest first</source>
        <translation>Last 200, newest first</translation>
    </message>
    <message>
        <source>Transactions, last 200, newest first</source>
        <translation>Transactions, last 200, newest first</translation>
    </message>
    <message>
        <source>, lost</source>
        <translation>, lost</translation>
    </message>
    <message>
        <source>, open since </source>
        <translation>, open since </translation>
    </message>
    <message>
        <source>Save the transactions as CSV</source>
        <translation>Save the transactions as CSV</translation>
    </message>
    <message>
        <source>CSV files (*.csv);;All files (*)</source>
        <translation>CSV files (*.csv);;All files (*)</translation>
    </message>
    <message>
        <source>Saved to %1</source>
        <translation>Saved to %1</translation>
    </message>
    <message>
        <source>Could not write %1: %2</source>
        <translation>Could not write %1: %2</translation>
    </message>
    <message>
        <source>even</source>
        <translation>even</translation>
    </message>
    <message>
        <source>odd</source>
        <translation>odd</translation>
    </message>
    <message>
        <source>none</source>
        <translation>none</translation>
    </message>
    <message>
        <source>COM%1 = %2, parity %3</source>
        <translation>COM%1 = %2, parity %3</translation>
    </message>
    <message>
        <source>the first module found</source>
        <translation>the first module found</translation>
    </message>
    <message>
        <source>module %1</source>
        <translation>module %1</translation>
    </message>
    <message>
        <source>, serial number </source>
        <translation>, serial number </translation>
    </message>
    <message>
        <source>%1, UDP port %2</source>
        <translation>%1, UDP port %2</translation>
    </message>
    <message>
        <source>the first card found</source>
        <translation>the first card found</translation>
    </message>
    <message>
        <source>bus %1, slot %2</source>
        <translation>bus %1, slot %2</translation>
    </message>
    <message>
        <source>; converter address %1, %2 Bd</source>
        <translation>; converter address %1, %2 Bd</translation>
    </message>
    <message>
        <source>Log the transactions to</source>
        <translation>Log the transactions to</translation>
    </message>
    <message>
        <source>JSON lines (*.jsonl);;All files (*)</source>
        <translation>JSON lines (*.jsonl);;All files (*)</translation>
    </message>
    <message>
        <source>&amp;Log to file...</source>
        <translation>&amp;Log to file...</translation>
    </message>
    <message>
        <source>Append every transaction to a file as a JSON line, as orva-cli --log does, until pressed again</source>
        <translation>Append every transaction to a file as a JSON line, as orva-cli --log does, until pressed again</translation>
    </message>
    <message>
        <source>Log closed: %1</source>
        <translation>Log closed: %1</translation>
    </message>
    <message>
        <source>Log %1 lacks transactions: %2</source>
        <translation>Log %1 lacks transactions: %2</translation>
    </message>
    <message>
        <source>Logging to %1</source>
        <translation>Logging to %1</translation>
    </message>
    <message>
        <source>   (interface: %1)</source>
        <translation>   (interface: %1)</translation>
    </message>
    <message>
        <source>, through %1</source>
        <translation>, through %1</translation>
    </message>
    <message>
        <source>%1 (one more in flight)</source>
        <translation>%1 (one more in flight)</translation>
    </message>
    <message>
        <source>Failed transactions &amp;only</source>
        <translation>Failed transactions &amp;only</translation>
    </message>
</context>
<context>
    <name>TStrazLinky</name>
    <message>
        <source>the device %1</source>
        <translation>the device %1</translation>
    </message>
    <message>
        <source>the USB-7730 module %1</source>
        <translation>the USB-7730 module %1</translation>
    </message>
    <message>
        <source>The USB-7730 module %1 was unplugged.</source>
        <translation>The USB-7730 module %1 was unplugged.</translation>
    </message>
    <message>
        <source>The device %1 was unplugged.</source>
        <translation>The device %1 was unplugged.</translation>
    </message>
    <message>
        <source>The USB-7730 module %1 is back: reconnecting ...</source>
        <translation>The USB-7730 module %1 is back: reconnecting ...</translation>
    </message>
    <message>
        <source>The device %1 is back: reconnecting ...</source>
        <translation>The device %1 is back: reconnecting ...</translation>
    </message>
    <message>
        <source>The USB-7730 module %1 is back, but the link did not open: %2.</source>
        <translation>The USB-7730 module %1 is back, but the link did not open: %2.</translation>
    </message>
    <message>
        <source>The device %1 is back, but the link did not open: %2.</source>
        <translation>The device %1 is back, but the link did not open: %2.</translation>
    </message>
    <message>
        <source>Trying again.</source>
        <translation>Trying again.</translation>
    </message>
    <message>
        <source>Connect again when it is ready.</source>
        <translation>Connect again when it is ready.</translation>
    </message>
    <message>
        <source>Reconnected to USB-7730 module %1 (%2).</source>
        <translation>Reconnected to USB-7730 module %1 (%2).</translation>
    </message>
    <message>
        <source>Reconnected to %1 (%2).</source>
        <translation>Reconnected to %1 (%2).</translation>
    </message>
</context>
<context>
    <name>Vedeni</name>
    <message>
        <source>serial device %1</source>
        <translation>serial device %1</translation>
    </message>
    <message>
        <source>serial device %1, node %2</source>
        <translation>serial device %1, node %2</translation>
    </message>
    <message>
        <source>serial port COM%1</source>
        <translation>serial port COM%1</translation>
    </message>
    <message>
        <source>serial %1</source>
        <translation>serial %1</translation>
    </message>
    <message>
        <source>USB-7730 module %1</source>
        <translation>USB-7730 module %1</translation>
    </message>
    <message>
        <source>USB-7730 module %1 (the first found)</source>
        <translation>USB-7730 module %1 (the first found)</translation>
    </message>
    <message>
        <source>serial device %1 (%2)</source>
        <translation>serial device %1 (%2)</translation>
    </message>
    <message>
        <source>KX-7730 module %1 UDP port %2</source>
        <translation>KX-7730 module %1 UDP port %2</translation>
    </message>
    <message>
        <source>KX-7730 module %1 (%2) UDP port %3</source>
        <translation>KX-7730 module %1 (%2) UDP port %3</translation>
    </message>
    <message>
        <source>%1 card at bus %2 slot %3</source>
        <translation>%1 card at bus %2 slot %3</translation>
    </message>
    <message>
        <source>the first %1 card%2</source>
        <translation>the first %1 card%2</translation>
    </message>
    <message>
        <source>the first USB-7730 module</source>
        <translation>the first USB-7730 module</translation>
    </message>
    <message>
        <source> (the first found)</source>
        <translation> (the first found)</translation>
    </message>
    <message>
        <source>%1 card at bus %2 slot %3%4%5</source>
        <translation>%1 card at bus %2 slot %3%4%5</translation>
    </message>
    <message>
        <source>by-id %1</source>
        <translation>by-id %1</translation>
    </message>
    <message>
        <source>the first %1 card</source>
        <translation>the first %1 card</translation>
    </message>
    <message>
        <source>%1 module %2</source>
        <translation>%1 module %2</translation>
    </message>
    <message>
        <source>the first %1 module</source>
        <translation>the first %1 module</translation>
    </message>
    <message>
        <source>%1 module %2 UDP port %3</source>
        <translation>%1 module %2 UDP port %3</translation>
    </message>
    <message>
        <source>COM%1 (Modbus)</source>
        <translation>COM%1 (Modbus)</translation>
    </message>
    <message>
        <source>the first USB-7730 module found</source>
        <translation>the first USB-7730 module found</translation>
    </message>
    <message>
        <source>KX-7730 module %1, UDP port %2</source>
        <translation>KX-7730 module %1, UDP port %2</translation>
    </message>
    <message>
        <source>PCI-7730 card</source>
        <translation>PCI-7730 card</translation>
    </message>
    <message>
        <source>PCI-7734U card</source>
        <translation>PCI-7734U card</translation>
    </message>
</context>
<context>
    <name>Volby</name>
    <message>
        <source>%1 detail: %2</source>
        <translation>%1 detail: %2</translation>
    </message>
    <message>
        <source>the %1 interface is not available in this build</source>
        <translation>the %1 interface is not available in this build</translation>
    </message>
    <message>
        <source>--device: a path of %1 bytes is longer than any (at most %2)</source>
        <translation>--device: a path of %1 bytes is longer than any (at most %2)</translation>
    </message>
    <message>
        <source>%1 wants %2</source>
        <translation>%1 wants %2</translation>
    </message>
    <message>
        <source>a device path</source>
        <translation>a device path</translation>
    </message>
    <message>
        <source>a host</source>
        <translation>a host</translation>
    </message>
    <message>
        <source>unknown %1 &quot;%2&quot; (%3)</source>
        <translation>unknown %1 &quot;%2&quot; (%3)</translation>
    </message>
    <message>
        <source>%1 wants a number from %2 to %3, not &quot;%4&quot;</source>
        <translation>%1 wants a number from %2 to %3, not &quot;%4&quot;</translation>
    </message>
    <message>
        <source>%1 wants a value</source>
        <translation>%1 wants a value</translation>
    </message>
    <message>
        <source>give either --port or --device, not both</source>
        <translation>give either --port or --device, not both</translation>
    </message>
    <message>
        <source>%1 are for %2 only</source>
        <translation>%1 are for %2 only</translation>
    </message>
    <message>
        <source>%1 is for %2 only</source>
        <translation>%1 is for %2 only</translation>
    </message>
    <message>
        <source>the %1 interface wants --ip</source>
        <translation>the %1 interface wants --ip</translation>
    </message>
    <message>
        <source>give --bus and --slot together</source>
        <translation>give --bus and --slot together</translation>
    </message>
    <message>
        <source>--baud %1 is not a rate of the %2 link (%3)</source>
        <translation>--baud %1 is not a rate of the %2 link (%3)</translation>
    </message>
    <message>
        <source>unexpected &quot;%1&quot;</source>
        <translation>unexpected &quot;%1&quot;</translation>
    </message>
    <message>
        <source>cannot read %1: %2</source>
        <translation>cannot read %1: %2</translation>
    </message>
    <message>
        <source>%1 is larger than 1 MiB: not a configuration</source>
        <translation>%1 is larger than 1 MiB: not a configuration</translation>
    </message>
    <message>
        <source>%1 given twice</source>
        <translation>%1 given twice</translation>
    </message>
</context>
<context>
    <name>ZamekLinky</name>
    <message>
        <source>cannot use the lock file %1: %2</source>
        <translation>cannot use the lock file %1: %2</translation>
    </message>
    <message>
        <source>it is a symbolic link</source>
        <translation>it is a symbolic link</translation>
    </message>
    <message>
        <source>it is no plain regular file</source>
        <translation>it is no plain regular file</translation>
    </message>
    <message>
        <source>cannot lock %1: %2</source>
        <translation>cannot lock %1: %2</translation>
    </message>
    <message>
        <source>already in use by another link of this program</source>
        <translation>already in use by another link of this program</translation>
    </message>
    <message>
        <source>already in use by another program (it holds the lock file %1)</source>
        <translation>already in use by another program (it holds the lock file %1)</translation>
    </message>
    <message>
        <source>already in use by another program: %1 holds it; wait for it to end, or end it (`kill %2`)</source>
        <translation>already in use by another program: %1 holds it; wait for it to end, or end it (`kill %2`)</translation>
    </message>
</context>
</TS>
