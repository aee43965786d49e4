# Tests of the orva.kx common part: fields as the dialogs show them, orva-cli's messages made one, a failed write told as it is, and orva-cli run within a time.
from __future__ import absolute_import, division, print_function

__metaclass__ = type

import json
import os
import signal
import threading

import pytest

from ansible_collections.orva.kx.plugins.module_utils.kx import (
    cli_message, option_message, partial_write_message, readable, run_cli)


@pytest.mark.parametrize("fields, shown", [
    ({"TX_Mode": 0, "RX_Mode": 1}, {"TX mode": "ORVA", "RX mode": "RS-422"}),
    ({"TX_Mode": 3, "Baud": 8}, {"TX mode": "RTS", "Baud rate (Bd)": "115200"}),
    ({"Baud": 9, "Volitelna": 250000}, {"Baud rate (Bd)": "custom",
                                        "Custom baud rate (Bd)": "250000"}),
    ({"Delka": 0, "Parita": 0, "StopBity": 1}, {"Data bits": "5", "Parity bit": "no",
                                                "Stop bits": "2"}),
    # Codes that a converter set by other means may hold, outside the dialogs' lists.
    ({"Baud": 251, "TX_Mode": 4}, {"Baud rate (Bd)": "code 251", "TX mode": "code 4"}),
    ({"Presah": 200}, {"Hold time (ms)": "0.200"}),
    ({"Presah": 65535}, {"Hold time (ms)": "65.535"}),
    ({"Presah": 1}, {"Hold time (ms)": "0.001"}),
    ({"Poznamka": "Kotelna č. 2".ljust(45)}, {"Note": "Kotelna č. 2"}),
    ({"Poznamka": "   "}, {"Note": ""}),
])
def test_fields_as_the_dialogs_show_them(fields, shown):
    assert readable(fields) == shown


def test_the_dialogs_order():
    fields = dict((k, 0) for k in ("Poznamka", "Presah", "Volitelna", "StopBity", "Parita",
                                   "Delka", "Baud", "RX_Mode", "TX_Mode"))
    fields["Poznamka"] = ""
    assert list(readable(fields)) == ["TX mode", "RX mode", "Baud rate (Bd)", "Data bits",
                                      "Parity bit", "Stop bits", "Custom baud rate (Bd)",
                                      "Hold time (ms)", "Note"]


@pytest.mark.parametrize("err, message", [
    ('orva-cli: standard input: converters[0] "a": name: bad\n'
     'orva-cli: standard input: converters[1] "b": link: worse\n',
     'converters[0] "a": name: bad; converters[1] "b": link: worse'),
    ("COM port failure: Interface access error (113)\ndetail: no such device\n",
     "COM port failure: Interface access error (113); detail: no such device"),
    ("orva-cli: cannot read\n\n", "cannot read"),
    ("", ""),
])
def test_orva_clis_messages_made_one(err, message):
    assert cli_message(err) == message


@pytest.mark.parametrize("msg, single, message", [
    # orva-cli's link flags are the link's options; one converter's task has no entry to name.
    ('converters[0] "boiler-a": link: --udp-port is for kx7730 only', True,
     "link.udp_port is for kx7730 only"),
    ('converters[1] "b": link: --bus and --slot are for pci7730 only', False,
     'converters[1] "b": link.bus and link.slot are for pci7730 only'),
    ("converters[0]: config.Presah: wants a whole number", True,
     "config.Presah: wants a whole number"),
    ('converters[0] "a": config.Presah: bad; converters[1] "b": link: worse', False,
     'converters[0] "a": config.Presah: bad; converters[1] "b": link: worse'),
    ("Timeout - no reply (--timeout 300 ms, --lan-timeout 700 ms)", False,
     "Timeout - no reply (link.timeout 300 ms, link.lan_timeout 700 ms)"),
    # Flags that are no link option stay as orva-cli's.
    ('nothing was written (an entry\'s "force": true, as write --force)', True,
     'nothing was written (an entry\'s "force": true, as write --force)'),
])
def test_orva_clis_messages_in_the_modules_terms(msg, single, message):
    assert option_message(msg, single) == message


@pytest.mark.parametrize("report, message", [
    # Every register written and verified; only the read-back of the whole failed.
    ({"error": "read back: Timeout - no reply", "registers_written": [13, 14, 15],
      "registers_not_written": [], "registers_uncertain": []},
     "read back: Timeout - no reply; every register was written and verified (registers "
     "written: 13 14 15), only the final read-back failed"),
    ({"status": "stopped", "error": "stopped by SIGTERM while reading back: every register was "
      "written, not every one checked", "registers_written": [13, 14, 15],
      "registers_not_written": [], "registers_uncertain": []},
     "stopped by SIGTERM while reading back: every register was written, not every one checked; "
     "every register was written and verified (registers written: 13 14 15), only the final "
     "read-back was stopped"),
    ({"error": "write of register 15: Timeout - no reply", "registers_written": [13, 14],
      "registers_not_written": [15], "registers_uncertain": []},
     "write of register 15: Timeout - no reply; the converter now holds a mix of old and new "
     "values (registers written: 13 14; not written: 15)"),
    ({"error": "write of register 15 answered, its read back: Timeout - no reply",
      "registers_written": [13, 14], "registers_not_written": [], "registers_uncertain": [15]},
     "write of register 15 answered, its read back: Timeout - no reply; the converter now holds "
     "a mix of old and new values (registers written: 13 14; not written: none; uncertain, they "
     "may already hold the new value: 15)"),
    ({"error": "write of register 13: Timeout - no reply", "registers_written": [],
      "registers_not_written": [13, 14, 15], "registers_uncertain": []},
     "write of register 13: Timeout - no reply"),
])
def test_a_failed_write_is_told_as_it_is(report, message):
    assert partial_write_message(report) == message


# As orva-cli does: SIGTERM ends the step in flight, then the report ($0.report) comes.
STOPS = ("trap 'kill $!; cat \"$0.report\"; exit 143' TERM\n"
         "sleep 30 > /dev/null 2>&1 &\nwait\n")


def program(tmp_path, body):
    path = tmp_path / "orva-cli"
    path.write_text("#!/bin/sh\n" + body)
    path.chmod(0o755)
    (tmp_path / "orva-cli.report").write_text(json.dumps({"converters": []}))
    return [str(path)]


def test_orva_cli_runs_with_its_input_and_the_modules_pid(tmp_path):
    ended = run_cli(program(tmp_path, 'cat > "$0.in"; echo "$ORVA_PARENT_PID"\n'), b"inventory")
    assert ended.rc == 0 and ended.stopped is None
    assert ended.out.strip() == str(os.getpid()).encode()
    assert (tmp_path / "orva-cli.in").read_bytes() == b"inventory"


def test_a_timeout_stops_orva_cli_and_takes_its_report(tmp_path):
    args = program(tmp_path, STOPS)
    ended = run_cli(args, b"", timeout=1, stop_wait=20)
    assert ended.rc == 143 and json.loads(ended.out) == {"converters": []}
    assert ended.stopped == "the module's timeout of 1 s ran out"


def test_orva_cli_that_does_not_stop_is_killed_after_the_wait(tmp_path):
    args = program(tmp_path, "trap '' TERM\nexec sleep 30\n")
    ended = run_cli(args, b"", timeout=1, stop_wait=1)
    assert ended.rc == -signal.SIGKILL and ended.out == b""


def test_the_modules_own_stop_reaches_orva_cli(tmp_path):
    args = program(tmp_path, STOPS)
    stop = threading.Timer(1.0, os.kill, (os.getpid(), signal.SIGTERM))
    previous = signal.getsignal(signal.SIGTERM)
    stop.start()
    try:
        ended = run_cli(args, b"", timeout=20, stop_wait=20)
    finally:
        stop.cancel()
    assert ended.rc == 143 and json.loads(ended.out) == {"converters": []}
    assert ended.stopped == "the module's process got signal %d" % signal.SIGTERM
    assert signal.getsignal(signal.SIGTERM) is previous
