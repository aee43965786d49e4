# Documentation shared by the orva.kx modules: the link options, the configuration fields, the inventory entries, backups and orva_cli.
from __future__ import absolute_import, division, print_function

__metaclass__ = type


class ModuleDocFragment(object):

    # The program that the modules run on the managed host.
    DOCUMENTATION = r"""
options:
  orva_cli:
    description:
      - The C(orva-cli) program to run on the managed host, by name (looked up in C(PATH)) or
        path. Set it once for every module of the collection with
        C(module_defaults) and C(group/orva.kx.kx).
    type: str
    default: orva-cli
  timeout:
    description:
      - The seconds that C(orva-cli) may run, 1 or more; when left out, as long as it takes.
      - When they run out, the module sends C(orva-cli) SIGTERM, which ends the register in
        flight, then returns C(orva-cli)'s report of how far each converter got and fails the
        task (C(changed=true) when registers were written). C(orva-cli) that has not ended 60
        seconds later is killed.
      - Use it rather than the task's C(timeout) keyword, which gives up waiting on the
        controller and leaves the module to run unseen. The module also stops C(orva-cli) so when
        the controller has stopped waiting, when the module's process is asked to end (SIGTERM,
        SIGHUP, SIGINT), and, through C(ORVA_PARENT_PID), when the module's process ends in any
        other way, so that no write goes on unseen.
    type: int
requirements:
  - The C(orva) package (C(orva-cli)) on the managed host, and access to the converters' lines
    (root, or a user in the C(dialout) group for serial devices).
"""

    # A converter's link.
    LINK = r"""
options:
  link:
    description:
      - How the converter is reached, as C(orva-cli)'s link options without their leading dashes.
        Those with a dash inside (I(udp-port)) are named with an underscore (I(udp_port)) and take
        the inventory's name as an alias, so an inventory's entry serves as it is.
      - Numbers given as text (from C(-e) or a template) are taken as numbers; each is checked
        against its range before C(orva-cli) runs, and then as C(orva-cli) checks the option.
      - A boolean (C(yes), C(true)) given for a number is refused, not taken as 1, and so is a
        number given for a text (I(ip), I(device)); put it in quotes.
      - What is left out comes from I(defaults.link) (with M(orva.kx.converters)), then from
        C(orva-cli)'s own defaults, which depend on the interface.
    type: dict
    suboptions:
      interface:
        description:
          - The link interface, as C(orva-cli --interface) takes it.
          - C(com) the standard COM port, C(mcom) Modbus COM, C(usb7730) the USB-7730 module,
            C(kx7730) the KX-7730 LAN module, C(pci7730) and C(pci7734u) the PCI cards.
          - When left out, C(com) (or what I(defaults.link) gives).
        type: str
        choices: [com, mcom, usb7730, kx7730, pci7730, pci7734u]
      port:
        description:
          - COM port number, 1 to 255 (C(com), C(mcom)); its device comes from C([Ports]) of the
            settings file, else C(/dev/ttyS<N-1>).
          - Give I(port) or I(device), not both.
        type: int
      device:
        description:
          - The serial device itself (C(com), C(mcom)), e.g. C(/dev/serial/by-id/...).
        type: str
      address:
        description:
          - Converter address, 0 to 255, for the identification and the reads; writes go to
            address 0, which every converter of the line answers. When left out, 0.
        type: int
      baud:
        description:
          - Line rate in Bd (bits per second) between the computer and the converter. When left
            out, 9600.
          - Each interface takes the rates of its driver; C(com), C(mcom), C(usb7730) and C(pci7730)
            up to 115200, C(kx7730) up to 460800, C(pci7734u) all of them.
        type: int
        choices: [600, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200, 230400, 460800, 691200,
                  921600, 1382400]
      timeout:
        description:
          - Reply time-out in ms, 1 to 10000. When left out, 200.
        type: int
      repetitions:
        description:
          - Repetitions of a failed transaction, 0 to 15. When left out, 2.
        type: int
      parity:
        description:
          - Parity of the Modbus COM link (C(mcom) only; the other interfaces take only C(even)).
            When left out, C(even).
        type: str
        choices: [even, odd, none]
      ip:
        description:
          - The KX-7730 LAN module's IPv4 or IPv6 address or host name (C(kx7730) needs it).
        type: str
      udp_port:
        description:
          - The KX-7730 LAN module's UDP port, 1 to 65535. When left out, 5000.
        type: int
        aliases: [udp-port]
      lan_timeout:
        description:
          - The wait for the KX-7730 LAN module's reply in ms, 1 to 65535. When left out, 2000.
        type: int
        aliases: [lan-timeout]
      usb_backend:
        description:
          - How to reach a USB-7730 module, C(tty) (the kernel's USB serial driver) or C(d2xx)
            (FTDI's C(libftd2xx.so)).
        type: str
        choices: [tty, d2xx]
        aliases: [usb-backend]
      serial:
        description:
          - The USB-7730 module with this serial number, 0 to 4294967295. When left out, the first
            found.
        type: int
      usb_timeout:
        description:
          - The wait for a USB-7730 reply packet in ms, 0 to 60000 (0 gives 1500). When left out,
            2000.
        type: int
        aliases: [usb-timeout]
      bus:
        description:
          - The PCI bus of the PCI-7730 or PCI-7734U card, 0 to 4294967295 (with I(slot)).
            When left out, the first card found.
        type: int
      slot:
        description:
          - The PCI slot of the PCI-7730 or PCI-7734U card, 0 to 4294967295 (with I(bus)).
        type: int
      uart:
        description:
          - The PCI-7734U card's EUART channel, 0 to 3 (EUART1 to EUART4). When left out, 0.
        type: int
"""

    # A converter's wanted configuration.
    CONFIG = r"""
options:
  config:
    description:
      - The wanted fields, keys of C(orva-cli read --json), each with a lower-case alias. Fields
        not given stay as the converter holds them.
      - Each is checked against the range of the converter's dialog (for the entry's model),
        unless I(force) is set.
      - A boolean given for a number (I(Parita) as C(yes), I(Presah) as C(true)) is refused, not
        taken as 1, with I(force) too; so is a number given for I(Poznamka) (C(12345)); put it in
        quotes, as YAML would not keep it as written (C(1.50) is C(1.5)).
    type: dict
    suboptions:
      TX_Mode:
        description:
          - Transmitter control (the dialog's TX Mode), 0 to 3 (0 = ORVA, automatic data-flow
            control; 1 = ON, always on; 2 = DTR, by the DTR line; 3 = RTS, by the RTS line).
          - The KX-4916 offers only 0 and 1; the KX-4958 keeps the mode without showing it.
        type: int
        aliases: [tx_mode]
      RX_Mode:
        description:
          - Receiver mode (RX Mode), 0 to 1 (0 = RS-485, half duplex; 1 = RS-422, full duplex).
        type: int
        aliases: [rx_mode]
      Baud:
        description:
          - The line rate that the automatic data-flow control works with (Baud rate), as a code
            0 to 9 (0 = 600, 1 = 1200, 2 = 2400, 3 = 4800, 4 = 9600, 5 = 19200, 6 = 38400,
            7 = 57600, 8 = 115200 Bd, 9 = custom, the rate of I(Volitelna)).
          - Not the link's I(baud), which is the rate between the computer and the converter.
        type: int
        aliases: [baud]
      Parita:
        description:
          - Parity bit of the characters on the line (Parity bit), 0 to 1 (0 = no, 1 = yes).
        type: int
        aliases: [parita]
      Delka:
        description:
          - Data bits of the characters on the line (Data bits), as a code 0 to 3 (0 = five,
            1 = six, 2 = seven, 3 = eight).
        type: int
        aliases: [delka]
      StopBity:
        description:
          - Stop bits of the characters on the line (Stop bits), as a code 0 to 1 (0 = one, 1 = two).
        type: int
        aliases: [stop_bity]
      Volitelna:
        description:
          - The custom line rate (Custom baud rate) in Bd, 300 to 500000; used when I(Baud) is 9,
            kept otherwise.
        type: int
        aliases: [volitelna]
      Presah:
        description:
          - Hold time in µs (microseconds), 0 to 65000, how long the transmitter stays on after the
            last character of a message. The dialog shows it in ms, 200 as C(0.200).
        type: int
        aliases: [presah]
      Poznamka:
        description:
          - A note kept in the converter (Note), up to 45 characters of the Central European code
            page (Windows-1250); spaces after them are padding, which the converter gives back.
        type: str
        aliases: [poznamka]
"""

    # A list of inventory entries and the defaults under them, as orva-cli fleet takes them; the
    # defaults' link and config are those of the entries.
    ENTRIES = r"""
options:
  converters:
    description:
      - The converters, each an entry of an C(orva-cli fleet) inventory (the form that
        C(orva-cli schema inventory) describes), so a host's list in C(host_vars) serves as it is.
    type: list
    elements: dict
    suboptions:
      name:
        description:
          - The converter's name, unique in the list, letters, digits, C(.), C(_) and C(-); it names
            its backup and its result.
        type: str
        required: true
      model:
        description: The converter's model; one that identifies as another model is left
          untouched unless I(force) is set.
        type: str
        required: true
        choices: [KX-3916, KX-4916, KX-4958]
      force:
        description:
          - Write values outside the dialogs' ranges as given (any value the field's registers hold,
            a rate code up to 255, a hold time up to 65535 µs), as C(orva-cli write --force) does,
            so that a backup of a converter set by other means goes back as it was. Each such value
            is a warning.
          - Also plan and write a converter that identifies as another model, as the model given,
            with a warning.
        type: bool
        default: false
      link: &link
        description:
          - How the converter is reached, as C(orva-cli)'s link options without their leading dashes.
            Those with a dash inside (I(udp-port)) are named with an underscore (I(udp_port)) and take
            the inventory's name as an alias, so an inventory's entry serves as it is.
          - Numbers given as text (from C(-e) or a template) are taken as numbers; each is checked
            against its range before C(orva-cli) runs, and then as C(orva-cli) checks the option.
          - A boolean (C(yes), C(true)) given for a number is refused, not taken as 1, and so is a
            number given for a text (I(ip), I(device)); put it in quotes.
          - What is left out comes from I(defaults.link) (with M(orva.kx.converters)), then from
            C(orva-cli)'s own defaults, which depend on the interface.
        type: dict
        suboptions:
          interface:
            description:
              - The link interface, as C(orva-cli --interface) takes it.
              - C(com) the standard COM port, C(mcom) Modbus COM, C(usb7730) the USB-7730 module,
                C(kx7730) the KX-7730 LAN module, C(pci7730) and C(pci7734u) the PCI cards.
              - When left out, C(com) (or what I(defaults.link) gives).
            type: str
            choices: [com, mcom, usb7730, kx7730, pci7730, pci7734u]
          port:
            description:
              - COM port number, 1 to 255 (C(com), C(mcom)); its device comes from C([Ports]) of the
                settings file, else C(/dev/ttyS<N-1>).
              - Give I(port) or I(device), not both.
            type: int
          device:
            description:
              - The serial device itself (C(com), C(mcom)), e.g. C(/dev/serial/by-id/...).
            type: str
          address:
            description:
              - Converter address, 0 to 255, for the identification and the reads; writes go to
                address 0, which every converter of the line answers. When left out, 0.
            type: int
          baud:
            description:
              - Line rate in Bd (bits per second) between the computer and the converter. When left
                out, 9600.
              - Each interface takes the rates of its driver; C(com), C(mcom), C(usb7730) and C(pci7730)
                up to 115200, C(kx7730) up to 460800, C(pci7734u) all of them.
            type: int
            choices: [600, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200, 230400, 460800, 691200,
                      921600, 1382400]
          timeout:
            description:
              - Reply time-out in ms, 1 to 10000. When left out, 200.
            type: int
          repetitions:
            description:
              - Repetitions of a failed transaction, 0 to 15. When left out, 2.
            type: int
          parity:
            description:
              - Parity of the Modbus COM link (C(mcom) only; the other interfaces take only C(even)).
                When left out, C(even).
            type: str
            choices: [even, odd, none]
          ip:
            description:
              - The KX-7730 LAN module's IPv4 or IPv6 address or host name (C(kx7730) needs it).
            type: str
          udp_port:
            description:
              - The KX-7730 LAN module's UDP port, 1 to 65535. When left out, 5000.
            type: int
            aliases: [udp-port]
          lan_timeout:
            description:
              - The wait for the KX-7730 LAN module's reply in ms, 1 to 65535. When left out, 2000.
            type: int
            aliases: [lan-timeout]
          usb_backend:
            description:
              - How to reach a USB-7730 module, C(tty) (the kernel's USB serial driver) or C(d2xx)
                (FTDI's C(libftd2xx.so)).
            type: str
            choices: [tty, d2xx]
            aliases: [usb-backend]
          serial:
            description:
              - The USB-7730 module with this serial number, 0 to 4294967295. When left out, the first
                found.
            type: int
          usb_timeout:
            description:
              - The wait for a USB-7730 reply packet in ms, 0 to 60000 (0 gives 1500). When left out,
                2000.
            type: int
            aliases: [usb-timeout]
          bus:
            description:
              - The PCI bus of the PCI-7730 or PCI-7734U card, 0 to 4294967295 (with I(slot)).
                When left out, the first card found.
            type: int
          slot:
            description:
              - The PCI slot of the PCI-7730 or PCI-7734U card, 0 to 4294967295 (with I(bus)).
            type: int
          uart:
            description:
              - The PCI-7734U card's EUART channel, 0 to 3 (EUART1 to EUART4). When left out, 0.
            type: int
      config: &config
        description:
          - The wanted fields, keys of C(orva-cli read --json), each with a lower-case alias. Fields
            not given stay as the converter holds them.
          - Each is checked against the range of the converter's dialog (for the entry's model),
            unless I(force) is set.
          - A boolean given for a number (I(Parita) as C(yes), I(Presah) as C(true)) is refused, not
            taken as 1, with I(force) too; so is a number given for I(Poznamka) (C(12345)); put it in
            quotes, as YAML would not keep it as written (C(1.50) is C(1.5)).
        type: dict
        suboptions:
          TX_Mode:
            description:
              - Transmitter control (the dialog's TX Mode), 0 to 3 (0 = ORVA, automatic data-flow
                control; 1 = ON, always on; 2 = DTR, by the DTR line; 3 = RTS, by the RTS line).
              - The KX-4916 offers only 0 and 1; the KX-4958 keeps the mode without showing it.
            type: int
            aliases: [tx_mode]
          RX_Mode:
            description:
              - Receiver mode (RX Mode), 0 to 1 (0 = RS-485, half duplex; 1 = RS-422, full duplex).
            type: int
            aliases: [rx_mode]
          Baud:
            description:
              - The line rate that the automatic data-flow control works with (Baud rate), as a code
                0 to 9 (0 = 600, 1 = 1200, 2 = 2400, 3 = 4800, 4 = 9600, 5 = 19200, 6 = 38400,
                7 = 57600, 8 = 115200 Bd, 9 = custom, the rate of I(Volitelna)).
              - Not the link's I(baud), which is the rate between the computer and the converter.
            type: int
            aliases: [baud]
          Parita:
            description:
              - Parity bit of the characters on the line (Parity bit), 0 to 1 (0 = no, 1 = yes).
            type: int
            aliases: [parita]
          Delka:
            description:
              - Data bits of the characters on the line (Data bits), as a code 0 to 3 (0 = five,
                1 = six, 2 = seven, 3 = eight).
            type: int
            aliases: [delka]
          StopBity:
            description:
              - Stop bits of the characters on the line (Stop bits), as a code 0 to 1 (0 = one, 1 = two).
            type: int
            aliases: [stop_bity]
          Volitelna:
            description:
              - The custom line rate (Custom baud rate) in Bd, 300 to 500000; used when I(Baud) is 9,
                kept otherwise.
            type: int
            aliases: [volitelna]
          Presah:
            description:
              - Hold time in µs (microseconds), 0 to 65000, how long the transmitter stays on after the
                last character of a message. The dialog shows it in ms, 200 as C(0.200).
            type: int
            aliases: [presah]
          Poznamka:
            description:
              - A note kept in the converter (Note), up to 45 characters of the Central European code
                page (Windows-1250); spaces after them are padding, which the converter gives back.
            type: str
            aliases: [poznamka]
  defaults:
    description:
      - What every entry of I(converters) leaves out, link options and wanted fields (the
        inventory's C(defaults)); an entry's own values win.
    type: dict
    suboptions:
      link: *link
      config: *config
"""

    # When failed converters of a list fail the task.
    FAIL_ON = r"""
options:
  fail_on:
    description:
      - When converters that fail (cannot be read, identify as another model, fail their write)
        fail the task, for the host.
      - C(any) when one of them fails; C(all) only when every one does; C(none) never. The
        others are carried through all the same, and I(converters) in the result tells what
        became of each (its C(failed) and C(error)); a failure that does not fail the task is a
        warning.
      - A list that C(orva-cli) refuses whole, a timeout (I(timeout)) and C(orva-cli) ending
        without a report fail the task whatever I(fail_on) says.
    type: str
    choices: [any, all, none]
    default: any
"""

    # Backups of what the converters held, saved on the controller.
    BACKUP = r"""
options:
  backup:
    description:
      - Save what each converter held before the task, on every run (not only when it
        changes), as a timestamped file on the controller, in the form C(orva-cli write MODEL
        FILE) takes, so that C(orva-cli write) puts it back.
      - The file's path is returned as I(backup_path). What the converter held is returned as
        I(before) whether or not it is saved.
      - The controller's folder is made and tried before the module runs; when it cannot be
        made or written (or a converter's file name is taken by a folder), the task fails and
        nothing is sent to the converters.
      - While C(orva-cli) writes, the backups are kept in a folder of their own under
        C(~/.orva-kx/backups) on the managed host; it is removed once they reach the controller.
        When C(orva-cli) ends without a report (killed), the folder stays and is returned as
        I(backup_dir).
    type: bool
    default: false
  backup_options:
    description:
      - Where the backup goes; used only with I(backup=true).
    type: dict
    suboptions:
      dir_path:
        description:
          - The folder on the controller, made when missing. When left out, C(backup) in the
            playbook's folder.
        type: path
      filename:
        description:
          - The file's name. When left out, C(<inventory_hostname>_<name>.<date>T<time>.json),
            the local time with dashes, which sorts by time and holds no colons
            (C(boiler-pc_boiler-a.2026-12-16T06-30-00.json)).
          - C({name}) in it stands for the converter's name; with M(orva.kx.converters), which
            saves one file per converter, it must hold C({name}).
        type: str
"""
