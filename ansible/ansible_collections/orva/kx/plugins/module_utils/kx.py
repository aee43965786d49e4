# The orva.kx modules' common part: link and configuration options, their checks, orva-cli fleet runs (one per task) and the readable diff.
from __future__ import absolute_import, division, print_function

__metaclass__ = type

import json
import os
import shutil
import tempfile

MODELS = ["KX-3916", "KX-4916", "KX-4958"]
INTERFACES = ["com", "mcom", "usb7730", "kx7730", "pci7730", "pci7734u"]
LINK_BAUDS = [600, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200, 230400, 460800,
              691200, 921600, 1382400]

# The link options, each as Ansible names it; those with a dash in orva-cli's inventory (udp-port)
# have a snake_case name and the inventory's as an alias.
LINK_SPEC = {
    "interface": dict(type="str", choices=INTERFACES),
    "port": dict(type="int"),
    "device": dict(type="str"),
    "address": dict(type="int"),
    "baud": dict(type="int", choices=LINK_BAUDS),
    "timeout": dict(type="int"),
    "repetitions": dict(type="int"),
    "parity": dict(type="str", choices=["even", "odd", "none"]),
    "ip": dict(type="str"),
    "udp_port": dict(type="int", aliases=["udp-port"]),
    "lan_timeout": dict(type="int", aliases=["lan-timeout"]),
    "usb_backend": dict(type="str", choices=["tty", "d2xx"], aliases=["usb-backend"]),
    "serial": dict(type="int"),
    "usb_timeout": dict(type="int", aliases=["usb-timeout"]),
    "bus": dict(type="int"),
    "slot": dict(type="int"),
    "uart": dict(type="int"),
}

# The converter's fields as orva-cli read --json names them, with lower-case aliases.
CONFIG_SPEC = {
    "TX_Mode": dict(type="int", aliases=["tx_mode"]),
    "RX_Mode": dict(type="int", aliases=["rx_mode"]),
    "Baud": dict(type="int", aliases=["baud"]),
    "Parita": dict(type="int", aliases=["parita"]),
    "Delka": dict(type="int", aliases=["delka"]),
    "StopBity": dict(type="int", aliases=["stop_bity"]),
    "Volitelna": dict(type="int", aliases=["volitelna"]),
    "Presah": dict(type="int", aliases=["presah"]),
    "Poznamka": dict(type="str", aliases=["poznamka"]),
}

# Ranges of the numbers: (minimum, maximum, unit, what the value is).
LINK_RANGES = {
    "port": (1, 255, None, "the COM port number"),
    "address": (0, 255, None, "the converter address"),
    "timeout": (1, 10000, "ms", "the reply time-out"),
    "repetitions": (0, 15, None, "the repetitions of a failed transaction"),
    "udp-port": (1, 65535, None, "the LAN module's UDP port"),
    "lan-timeout": (1, 65535, "ms", "the wait for the LAN module's reply"),
    "serial": (0, 4294967295, None, "the USB-7730 module's serial number"),
    "usb-timeout": (0, 60000, "ms", "the wait for a USB-7730 reply packet"),
    "bus": (0, 4294967295, None, "the card's PCI bus"),
    "slot": (0, 4294967295, None, "the card's PCI slot"),
    "uart": (0, 3, None, "the PCI-7734U card's EUART channel"),
}
CONFIG_RANGES = {
    "TX_Mode": (0, 3, None, "the transmitter mode (0 ORVA, 1 ON, 2 DTR, 3 RTS)"),
    "RX_Mode": (0, 1, None, "the receiver mode (0 RS-485, 1 RS-422)"),
    "Baud": (0, 9, None, "the rate code (0 600 to 8 115200 Bd, 9 custom)"),
    "Parita": (0, 1, None, "the parity bit (0 no, 1 yes)"),
    "Delka": (0, 3, None, "the data bits code (0 five to 3 eight)"),
    "StopBity": (0, 1, None, "the stop bits code (0 one, 1 two)"),
    "Volitelna": (300, 500000, "Bd", "the custom baud rate"),
    "Presah": (0, 65000, "µs", "the hold time"),
}
KX4916_TX_MODES = (0, 1, None, "the KX-4916's transmitter mode (0 ORVA, 1 ON)")
NOTE_LENGTH = 45

# The dialogs' names of the fields, in the dialogs' order, with how each value is shown.
TX_MODES = ["ORVA", "ON", "DTR", "RTS"]
RX_MODES = ["RS-485", "RS-422"]
BAUD_CODES = ["600", "1200", "2400", "4800", "9600", "19200", "38400", "57600", "115200",
              "custom"]


def _item(items):
    def show(code):
        if isinstance(code, int) and 0 <= code < len(items):
            return items[code]
        return "code %s" % code
    return show


def _hold_time(us):
    return "%.3f" % (us / 1000.0) if isinstance(us, int) else str(us)


def _note(text):
    return text.rstrip(" ") if isinstance(text, str) else text


READABLE = [
    ("TX_Mode", "TX mode", _item(TX_MODES)),
    ("RX_Mode", "RX mode", _item(RX_MODES)),
    ("Baud", "Baud rate (Bd)", _item(BAUD_CODES)),
    ("Delka", "Data bits", _item(["5", "6", "7", "8"])),
    ("Parita", "Parity bit", _item(["no", "yes"])),
    ("StopBity", "Stop bits", _item(["1", "2"])),
    ("Volitelna", "Custom baud rate (Bd)", str),
    ("Presah", "Hold time (ms)", _hold_time),
    ("Poznamka", "Note", _note),
]


def link_options():
    return dict(type="dict", options=LINK_SPEC)


def config_options():
    return dict(type="dict", options=CONFIG_SPEC)


def entry_options(config_required=False):
    """The options of one inventory entry."""
    return dict(
        name=dict(type="str", required=True),
        model=dict(type="str", required=True, choices=MODELS),
        link=link_options(),
        config=config_options(),
        force=dict(type="bool", default=False),
    )


def backup_options():
    return dict(
        backup=dict(type="bool", default=False),
        backup_options=dict(type="dict", options=dict(
            dir_path=dict(type="path"),
            filename=dict(type="str"),
        )),
    )


def cli_name(option):
    """The name of an option in orva-cli's inventory: udp_port is udp-port."""
    return option.replace("_", "-") if option in LINK_SPEC else option


def compact(values, options):
    """The options given, under the names orva-cli knows (the aliases dropped)."""
    return dict((cli_name(k), values[k]) for k in options if values and values.get(k) is not None)


def _range_problem(where, key, value, limits):
    low, high, unit, what = limits
    if low <= value <= high:
        return None
    unit_text = " " + unit if unit else ""
    return "%s.%s: %s%s is out of range: %s is %s to %s%s" % (
        where, key, value, unit_text, what, low, high, unit_text)


def check_link(link, where="link"):
    """The link's numbers outside their ranges, one message each."""
    problems = []
    for key, limits in LINK_RANGES.items():
        if link.get(key) is not None:
            problem = _range_problem(where, key, link[key], limits)
            if problem:
                problems.append(problem)
    for key in ("device", "ip"):
        if link.get(key) == "":
            problems.append("%s.%s: must not be empty" % (where, key))
    if link.get("port") is not None and link.get("device") is not None:
        problems.append("%s: give port or device, not both" % where)
    return problems


def check_config(config, model=None, where="config"):
    """The fields outside the dialogs' ranges, one message each (force lets orva-cli judge)."""
    problems = []
    for key, limits in CONFIG_RANGES.items():
        if config.get(key) is None:
            continue
        if key == "TX_Mode" and model == "KX-4916":
            limits = KX4916_TX_MODES
        problem = _range_problem(where, key, config[key], limits)
        if problem:
            problems.append(problem)
    note = config.get("Poznamka")
    if note is not None:
        text = note.rstrip(" ")
        if len(text) > NOTE_LENGTH:
            problems.append("%s.Poznamka: %d characters are too many: the note holds up to %d "
                            "characters" % (where, len(text), NOTE_LENGTH))
        for ch in text:
            try:
                ch.encode("cp1250")
            except UnicodeEncodeError:
                problems.append("%s.Poznamka: the character %r is not in the Central European "
                                "code page (Windows-1250) that the note is kept in" % (where, ch))
                break
    return problems


def build_entry(params, where):
    """One inventory entry from the task's options, and the problems of its values."""
    entry = {"name": params["name"], "model": params["model"]}
    link = compact(params.get("link"), LINK_SPEC)
    config = compact(params.get("config"), CONFIG_SPEC)
    if link:
        entry["link"] = link
    if config:
        entry["config"] = config
    if params.get("force"):
        entry["force"] = True
    problems = check_link(link, where + "link")
    if not params.get("force"):
        problems += check_config(config, params["model"], where + "config")
    return entry, problems


def build_defaults(params):
    """The inventory's defaults, and the problems of their values."""
    if not params:
        return {}, []
    defaults = {}
    link = compact(params.get("link"), LINK_SPEC)
    config = compact(params.get("config"), CONFIG_SPEC)
    if link:
        defaults["link"] = link
    if config:
        defaults["config"] = config
    problems = check_link(link, "defaults.link") + check_config(config, None, "defaults.config")
    return defaults, problems


def readable(fields):
    """Fields as the dialogs show them: their names with units, in the dialogs' order."""
    shown = {}
    for key, label, show in READABLE:
        if key in fields:
            shown[label] = show(fields[key])
    return shown


def diff_text(fields):
    return json.dumps(readable(fields), indent=4, ensure_ascii=False) + "\n"


def change_diff(changes, header=None):
    """The changed fields before and after, as the dialogs show them."""
    diff = dict(before=diff_text(dict((k, v["from"]) for k, v in changes.items())),
                after=diff_text(dict((k, v["to"]) for k, v in changes.items())))
    if header:
        diff["before_header"] = header
        diff["after_header"] = header
    return diff


def apply_changes(held, changes):
    after = dict(held or {})
    after.update(dict((k, v["to"]) for k, v in changes.items()))
    return after


def reg_text(regs):
    return " ".join(str(r) for r in regs) or "none"


def partial_write_message(report):
    """The reason of a failed apply; when registers were written, what the converter now holds."""
    written = report.get("registers_written") or []
    not_written = report.get("registers_not_written") or []
    uncertain = report.get("registers_uncertain") or []
    msg = report.get("error") or "the write failed"
    if written or uncertain:
        if "mix of old and new values" not in msg:
            msg += "; the converter now holds a mix of old and new values"
        msg += " (registers written: %s; not written: %s" % (
            reg_text(written), reg_text(not_written))
        if uncertain:
            msg += "; uncertain, they may already hold the new value: %s" % reg_text(uncertain)
        msg += ")"
    return msg


def failure_summary(failed, total, what):
    """How many converters failed, each named with its reason."""
    reasons = "; ".join("%s: %s" % (c["name"], c["error"]) for c in failed)
    return "%d of %d converters %s: %s" % (len(failed), total, what, reasons)


def cli_message(err):
    """orva-cli's messages on standard error, one per line, as one message."""
    lines = []
    for line in (err or "").strip().split("\n"):
        for prefix in ("orva-cli: standard input: ", "orva-cli: "):
            if line.startswith(prefix):
                line = line[len(prefix):]
                break
        if line.strip():
            lines.append(line.strip())
    return "; ".join(lines)


def held_config(entry):
    """What a converter of orva-cli's report held before the run, without Model; None when it
    was not read."""
    before = entry.get("before")
    if not isinstance(before, dict):
        return None
    return dict((k, v) for k, v in before.items() if k != "Model")


def identification(entry):
    """A converter's identification as orva-cli identify prints it (its interface module's or
    card's own on a second line), and the model it names as orva-cli's model check took it (None
    when it names none); Nones when its link did not open."""
    text = entry.get("identification")
    if text is None:
        return None, None
    if entry.get("link_identity"):
        text += "\n" + entry["link_identity"]
    return text, entry.get("identified_model")


class FleetError(Exception):
    """orva-cli refused the inventory or gave no report."""


class Fleet(object):
    """orva-cli fleet on the managed host: the program, its runs and its warnings."""

    def __init__(self, module):
        self.module = module
        name = module.params["orva_cli"]
        cli = name if os.sep in name else module.get_bin_path(name)
        if not cli or not os.access(cli, os.X_OK):
            module.fail_json(msg="orva-cli was not found on the managed host (%s): install the "
                                 "orva package or set orva_cli" % name)
        self.cli = cli
        self.warned = set()

    def run(self, command, inventory, extra=None, backups=False):
        """Runs orva-cli fleet COMMAND on the inventory, once; returns its report's entries by
        name. Each entry also has "held": what the converter held before anything was written to
        it (its configuration without Model; None when it was not read), and "backup": the text
        of its backup file, saved by orva-cli from that same read (with backups, and always for
        the backup command; None when it was not saved). The entries' warnings become the
        task's, each once."""
        extra = list(extra or [])
        folder = None
        if backups or command == "backup":
            folder = tempfile.mkdtemp(prefix="orva-kx-")
            extra = ["--out", folder] + extra
        try:
            args = [self.cli, "fleet", command, "-", "--json"] + extra
            rc, out, err = self.module.run_command(
                args, data=json.dumps(inventory, ensure_ascii=False), binary_data=True)
            try:
                entries = json.loads(out)["converters"]
                report = dict((e["name"], e) for e in entries)
            except (ValueError, KeyError, TypeError):
                raise FleetError(cli_message(err) or "orva-cli fleet %s ended with status %d and "
                                 "no report" % (command, rc))
            if any("before" not in e or "identified_model" not in e for e in entries):
                raise FleetError("orva-cli's report does not say what each converter held before "
                                 "the run and which model it identifies as: the orva-cli on the "
                                 "managed host is older than this collection")
            for entry in entries:
                entry["held"] = held_config(entry)
                entry["backup"] = None
                if folder and entry.get("file"):
                    with open(os.path.join(folder, entry["name"] + ".json"), "rb") as f:
                        entry["backup"] = f.read().decode("utf-8")
        finally:
            if folder:
                shutil.rmtree(folder, ignore_errors=True)
        for entry in entries:
            for warning in entry.get("warnings") or []:
                text = "%s: %s" % (entry["name"], warning)
                if text not in self.warned:
                    self.warned.add(text)
                    self.module.warn(text)
        return report
