# The orva.kx modules' common part: link and configuration options, their checks, orva-cli fleet runs (one per task) and the readable diff.
from __future__ import absolute_import, division, print_function

__metaclass__ = type

import json
import os
import re
import shutil
import select
import signal
import stat
import subprocess
import tempfile
import time

from ansible.module_utils.basic import _load_params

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


def option_name(key):
    """The name of an option as the task gives it: udp-port of orva-cli's inventory is udp_port."""
    return key.replace("-", "_")


def _range_problem(where, key, value, limits):
    low, high, unit, what = limits
    if isinstance(value, bool):
        # YAML 1.1 reads yes, no, true, false, on and off as booleans, which Ansible's int
        # would take as 1 and 0.
        return ("%s.%s: %s is a boolean, not a number (YAML reads yes, no, on and off as "
                "booleans): give %s as a number, %s to %s" % (
                    where, option_name(key), "true" if value else "false", what, low, high))
    if low <= value <= high:
        return None
    unit_text = " " + unit if unit else ""
    return "%s.%s: %s%s is out of range: %s is %s to %s%s" % (
        where, option_name(key), value, unit_text, what, low, high, unit_text)


def raw_params():
    """The task's options as the controller sent them, before Ansible converted their types."""
    try:
        params = _load_params()
    except SystemExit:
        return {}
    return params if isinstance(params, dict) else {}


def check_texts(raw, spec, where):
    """The text options given as something else (a number, a boolean), one message each: Ansible
    would take 12345 or 1.50 as the text it prints, which need not be what was written."""
    problems = []
    if not isinstance(raw, dict):
        return problems
    for key, option in spec.items():
        if option["type"] != "str":
            continue
        for name in [key] + option.get("aliases", []):
            value = raw.get(name)
            if value is not None and not isinstance(value, str):
                kind = "a boolean" if isinstance(value, bool) else "a number"
                problems.append("%s.%s: %s is %s, not a text: put it in quotes (\"%s\") to "
                                "have it as the text" % (where, key, json.dumps(value), kind,
                                                         json.dumps(value)))
    return problems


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


def build_entry(params, where, raw=None):
    """One inventory entry from the task's options, and the problems of its values; raw: the
    entry as the controller sent it."""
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
    else:
        problems += [p for p in check_config(config, params["model"], where + "config")
                     if "is a boolean" in p]
    problems += _raw_problems(raw, where)
    return entry, problems


def _raw_problems(raw, where):
    raw = raw if isinstance(raw, dict) else {}
    return (check_texts(raw.get("link"), LINK_SPEC, where + "link") +
            check_texts(raw.get("config"), CONFIG_SPEC, where + "config"))


def build_defaults(params, raw=None):
    """The inventory's defaults, and the problems of their values; raw: the defaults as the
    controller sent them."""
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
    problems += _raw_problems(raw, "defaults.")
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
    if written and not not_written and not uncertain:
        # Each register was read back as it was written; only the check of the whole failed.
        msg += ("; every register was written and verified (registers written: %s), only the "
                "final read-back %s" % (reg_text(written), "was stopped"
                                        if report.get("status") == "stopped" else "failed"))
    elif written or uncertain:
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


def option_message(msg, single=False):
    """orva-cli's message in the module's terms: its link flags (--udp-port) are the link's
    options (link.udp_port); for a task of one converter, without the inventory's entry
    (converters[0] "boiler-a": ) that the task does not have."""
    def flag(match):
        key = option_name(match.group(1))
        return "link." + key if key in LINK_SPEC else match.group(0)
    msg = re.sub(r"(?<![\w-])--([a-z][a-z0-9-]*)", flag, msg or "")
    msg = re.sub(r"\blink: (?=link\.)", "", msg)
    if single:
        msg = re.sub(r'(^|; )converters\[0\](?: "[^"]*")?: ', r"\1", msg)
    return msg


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


# How long orva-cli is given, once asked to stop, to end the register in flight and report: the
# longest reply time-out (10 s) with a few repetitions. It is then killed.
STOP_WAIT = 60
# How often a run looks whether it should stop, in seconds.
WATCH = 0.5
# Where an apply's backups are kept on the managed host while orva-cli runs: they outlive the
# module when orva-cli ends without a report.
HOST_BACKUPS = "~/.orva-kx/backups"
# The signals that end the module's process; each asks orva-cli to stop, as SIGTERM does.
STOP_SIGNALS = (signal.SIGTERM, signal.SIGHUP, signal.SIGINT)


class Ended(object):
    """How an orva-cli run ended: its status (negative: the signal that killed it), its output,
    and why it was asked to stop (None when it was not)."""

    def __init__(self, rc, out, err, stopped=None):
        self.rc = rc
        self.out = out
        self.err = err
        self.stopped = stopped


def _rest(proc):
    """What a killed orva-cli had printed; a pipe still held open elsewhere is not waited for."""
    proc.wait()
    try:
        return proc.communicate(timeout=5)
    except subprocess.TimeoutExpired:
        return b"", b""


def caller_gone():
    """Whether the reader of the module's output (the controller's end of the connection) has
    gone: a task's timeout on the controller leaves the module running, its output read by
    nobody."""
    try:
        mode = os.fstat(1).st_mode
        if not (stat.S_ISFIFO(mode) or stat.S_ISSOCK(mode)):
            return False
        poll = select.poll()
        poll.register(1, 0)  # errors and hang-ups only
        return any(events & (select.POLLERR | select.POLLHUP) for fd, events in poll.poll(0))
    except (OSError, ValueError):
        return False


def run_cli(args, data, timeout=None, stop_wait=STOP_WAIT):
    """Runs orva-cli with data on its standard input and waits for it to end. After timeout
    seconds, when the module's process is asked to end (SIGTERM, SIGHUP, SIGINT) or when the
    reader of its output has gone, orva-cli gets SIGTERM, ends the register in flight and
    reports how far each converter got; it is killed when it has not ended stop_wait seconds
    later. Should the module's process itself end, orva-cli stops as on SIGTERM
    (ORVA_PARENT_PID), so that nothing goes on writing unseen."""
    env = dict(os.environ, ORVA_PARENT_PID=str(os.getpid()))
    asked = []

    def stop(signum, frame):
        if not asked:
            asked.append("the module's process got signal %d" % signum)

    previous = {}
    proc = subprocess.Popen(args, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, env=env, close_fds=True)
    try:
        for signum in STOP_SIGNALS:
            previous[signum] = signal.signal(signum, stop)
        deadline = None if timeout is None else time.monotonic() + timeout
        ended = None
        send = data
        while ended is None and not asked:
            wait = WATCH if deadline is None else min(WATCH, deadline - time.monotonic())
            try:
                ended = proc.communicate(send, timeout=max(wait, 0))
            except subprocess.TimeoutExpired:
                send = None
                if deadline is not None and time.monotonic() >= deadline and not asked:
                    asked.append("the module's timeout of %s s ran out" % timeout)
                elif caller_gone() and not asked:
                    asked.append("the controller stopped waiting for the module")
        if ended is None:
            proc.send_signal(signal.SIGTERM)
            try:
                ended = proc.communicate(timeout=stop_wait)
            except subprocess.TimeoutExpired:
                proc.kill()
                ended = _rest(proc)
    finally:
        for signum, handler in previous.items():
            signal.signal(signum, handler)
        if proc.poll() is None:
            proc.kill()
            proc.wait()
    return Ended(proc.returncode, ended[0], ended[1], asked[0] if asked else None)


class FleetError(Exception):
    """orva-cli refused the inventory or gave no report. changed: whether a write may have
    begun; backup_dir: the folder on the managed host that keeps the backups saved."""

    def __init__(self, msg, changed=False, backup_dir=None):
        super(FleetError, self).__init__(msg)
        self.changed = changed
        self.backup_dir = backup_dir

    def result(self):
        """The task's result of the failure, besides its message."""
        out = dict(changed=self.changed)
        if self.backup_dir:
            out["backup_dir"] = self.backup_dir
        return out


def _to_text(data):
    return data.decode("utf-8", "replace") if isinstance(data, bytes) else (data or "")


def _end_text(ended):
    if ended.rc is not None and ended.rc < 0:
        return "was killed by signal %d" % -ended.rc
    return "ended with status %s" % ended.rc


class Fleet(object):
    """orva-cli fleet on the managed host: the program, its runs and its warnings."""

    def __init__(self, module, single=False):
        self.module = module
        # A task of one converter: orva-cli's messages leave out the inventory's entry.
        self.single = single
        name = module.params["orva_cli"]
        cli = name if os.sep in name else module.get_bin_path(name)
        if not cli or not os.access(cli, os.X_OK):
            module.fail_json(msg="orva-cli was not found on the managed host (%s): install the "
                                 "orva package or set orva_cli" % name)
        self.cli = cli
        self.warned = set()
        # Why the last run was asked to stop before it ended (the module's timeout); None when
        # it ran to its end.
        self.stopped = None

    def _backup_folder(self, keep):
        """The folder for orva-cli's backups: on the managed host's backup folder when they must
        outlive the module (an apply), else a temporary one."""
        if not keep:
            return tempfile.mkdtemp(prefix="orva-kx-")
        parent = os.path.expanduser(HOST_BACKUPS)
        try:
            if not os.path.isdir(parent):
                os.makedirs(parent, 0o700)
            return tempfile.mkdtemp(prefix=time.strftime("%Y-%m-%dT%H%M%S-"), dir=parent)
        except OSError as e:
            raise FleetError("cannot make a folder for the backups in %s on the managed host: "
                             "%s; nothing was written" % (parent, e))

    def run(self, command, inventory, extra=None, backups=False):
        """Runs orva-cli fleet COMMAND on the inventory, once; returns its report's entries by
        name. Each entry also has "held": what the converter held before anything was written to
        it (its configuration without Model; None when it was not read), and "backup": the text
        of its backup file, saved by orva-cli from that same read (with backups, and always for
        the backup command; None when it was not saved). The entries' warnings become the
        task's, each once. The module's timeout option bounds the run; self.stopped then says
        so."""
        extra = list(extra or [])
        folder = None
        writes = command == "apply"
        if backups or command == "backup":
            folder = self._backup_folder(writes)
            extra = ["--out", folder] + extra
        keep = False
        self.stopped = None
        try:
            # A plan stands for the apply of the same task (check mode): it refuses what the
            # apply would.
            plan = ["--for-apply"] if command == "plan" else []
            args = [self.cli, "fleet", command, "-", "--json"] + plan + extra
            ended = run_cli(args, json.dumps(inventory, ensure_ascii=False).encode("utf-8"),
                            timeout=self.module.params.get("timeout"))
            self.stopped = ended.stopped
            out, err = _to_text(ended.out), _to_text(ended.err)
            try:
                entries = json.loads(out)["converters"]
                report = dict((e["name"], e) for e in entries)
            except (ValueError, KeyError, TypeError):
                said = option_message(cli_message(err), self.single)
                reason = "orva-cli fleet %s %s and gave no report" % (command, _end_text(ended))
                if self.stopped:
                    reason = "%s: %s" % (self.stopped, reason)
                # A refused inventory (status 2) sends nothing; any other end of an apply may
                # have come after a write began.
                if not writes or (ended.rc == 2 and not self.stopped):
                    raise FleetError(said or reason)
                if said:
                    reason += " (%s)" % said
                reason += ("; a write may have begun, so a converter may hold a mix of old and "
                           "new values")
                saved = folder and os.listdir(folder)
                if saved:
                    keep = True
                    reason += "; the backups saved before it are kept in %s on the managed " \
                              "host" % folder
                raise FleetError(reason, changed=True, backup_dir=folder if saved else None)
            if any("before" not in e or "identified_model" not in e for e in entries):
                raise FleetError("orva-cli's report does not say what each converter held before "
                                 "the run and which model it identifies as: the orva-cli on the "
                                 "managed host is older than this collection")
            for entry in entries:
                if entry.get("error"):
                    entry["error"] = option_message(entry["error"])
                entry["held"] = held_config(entry)
                entry["backup"] = None
                if folder and entry.get("file"):
                    with open(os.path.join(folder, entry["name"] + ".json"), "rb") as f:
                        entry["backup"] = f.read().decode("utf-8")
        finally:
            if folder and not keep:
                shutil.rmtree(folder, ignore_errors=True)
        for entry in entries:
            for warning in entry.get("warnings") or []:
                text = "%s: %s" % (entry["name"], warning)
                if text not in self.warned:
                    self.warned.add(text)
                    self.module.warn(text)
        return report


# When a task of several converters fails its host: when any converter fails, when every one
# does, or never (each converter's result tells what became of it).
FAIL_ON = ["any", "all", "none"]


def fails_host(fail_on, failed, total):
    """Whether failed converters of total fail the task, as fail_on says."""
    if not failed:
        return False
    if fail_on == "all":
        return failed == total
    return fail_on != "none"


def timeout_options():
    return dict(timeout=dict(type="int"))


def check_timeout(params):
    """The problem of the timeout option, a list of at most one."""
    t = params.get("timeout")
    if isinstance(t, bool):
        return ["timeout: %s is a boolean, not a number: give the seconds that orva-cli may run"
                % ("true" if t else "false")]
    if t is not None and t < 1:
        return ["timeout: %d is out of range: the seconds that orva-cli may run are 1 or more" % t]
    return []


def stopped_message(fleet, msg):
    """A failure's message, led by why the run was stopped before its end."""
    if fleet.stopped:
        return "%s: orva-cli was stopped (SIGTERM) and reported how far each converter got; %s" % (
            fleet.stopped, msg)
    return msg
