# Tests of orva.kx.converter with orva-cli faked: what it runs, what it returns in check mode and after a write, its failures.
from __future__ import absolute_import, division, print_function

__metaclass__ = type

import json
import os

import pytest

from ansible.module_utils.common import warnings
from ansible_collections.orva.kx.plugins.modules.converter import main


def args(**extra):
    base = dict(name="boiler-a", model="KX-3916", link={"device": "/dev/ttyUSB0"})
    base.update(extra)
    return base


def commands(cli):
    return [call[0][2] if call[0][1] == "fleet" else call[0][1] for call in cli.calls]


@pytest.mark.parametrize("check_mode, command, registers_key, held_after", [
    (True, "plan", "registers_to_write", 200),
    (False, "apply", "registers_written", 1500),
])
def test_plans_or_applies_with_what_that_run_read(run, cli, check_mode, command,
                                                  registers_key, held_after):
    cli.converter("boiler-a")
    done = run(main, args(config={"Presah": 1500}), check_mode=check_mode)
    r = done.result
    assert not done.failed and r["changed"]
    assert commands(cli) == [command]
    assert r["before"]["Presah"] == 200 and r["config"]["Presah"] == 1500
    assert r[registers_key] == [11, 12, 2, 3]
    other = {"registers_to_write", "registers_written"} - {registers_key}
    assert not other & set(r)
    assert cli.held["boiler-a"]["Presah"] == held_after
    assert "__backup__" not in r and "diff" not in r


def test_the_entry_sent_has_orva_cli_names_and_numbers(run, cli):
    cli.converter("gate-2")
    run(main, dict(name="gate-2", model="KX-4958",
                   link={"interface": "kx7730", "ip": "192.0.2.17", "udp_port": "5000",
                         "lan_timeout": "700", "address": "2"},
                   config={"presah": "500", "poznamka": "Vrátnice"}))
    entry = cli.calls[-1][1]["converters"][0]
    assert entry == {"name": "gate-2", "model": "KX-4958",
                     "link": {"interface": "kx7730", "ip": "192.0.2.17", "udp-port": 5000,
                              "lan-timeout": 700, "address": 2},
                     "config": {"Presah": 500, "Poznamka": "Vrátnice"}}


def test_diff_has_the_changed_fields_under_the_dialogs_names(run, cli):
    cli.converter("boiler-a", Poznamka="Kotelna".ljust(45))
    r = run(main, args(config={"Presah": 1500, "Baud": 9, "Poznamka": "Kotelna č. 2",
                               "TX_Mode": 0}), check_mode=True, diff=True).result
    assert json.loads(r["diff"]["before"]) == {"Baud rate (Bd)": "9600", "Hold time (ms)": "0.200",
                                               "Note": "Kotelna"}
    assert json.loads(r["diff"]["after"]) == {"Baud rate (Bd)": "custom",
                                              "Hold time (ms)": "1.500", "Note": "Kotelna č. 2"}
    assert "Kotelna č. 2" in r["diff"]["after"]
    assert list(json.loads(r["diff"]["after"])) == ["Baud rate (Bd)", "Hold time (ms)", "Note"]


def test_backup_is_what_the_converter_held_whether_or_not_it_changes(run, cli):
    cli.converter("boiler-a")
    for presah in (1500, 1500):
        r = run(main, args(config={"Presah": presah}, backup=True)).result
        saved = json.loads(r["__backup__"]["boiler-a"])
        assert saved["Model"] == "KX-3916"
        assert saved["Presah"] == r["before"]["Presah"]
    assert not r["changed"]


@pytest.mark.parametrize("extra, message", [
    (dict(link={"device": "/dev/ttyUSB0", "timeout": 0}),
     "link.timeout: 0 ms is out of range: the reply time-out is 1 to 10000 ms"),
    (dict(link={"device": "/dev/ttyUSB0", "usb_timeout": 60001}),
     "link.usb_timeout: 60001 ms is out of range"),
    # YAML reads yes and true as booleans, which Ansible's int would take as 1.
    (dict(config={"Parita": True}), "config.Parita: true is a boolean, not a number (YAML reads "
     "yes, no, on and off as booleans): give the parity bit (0 no, 1 yes) as a number, 0 to 1"),
    (dict(config={"presah": False}), "config.Presah: false is a boolean, not a number"),
    (dict(config={"Parita": True}, force=True), "config.Parita: true is a boolean"),
    (dict(link={"device": "/dev/ttyUSB0", "udp-port": True}),
     "link.udp_port: true is a boolean, not a number"),
    (dict(timeout=True), "timeout: true is a boolean, not a number"),
    # A number for a text is refused: what Ansible would print need not be what was written.
    (dict(config={"Poznamka": 12345}),
     'config.Poznamka: 12345 is a number, not a text: put it in quotes ("12345") to have it '
     'as the text'),
    (dict(config={"poznamka": 1.5}), "config.Poznamka: 1.5 is a number, not a text"),
    (dict(config={"Poznamka": True}), "config.Poznamka: true is a boolean, not a text"),
    (dict(link={"interface": "kx7730", "ip": 17}), "link.ip: 17 is a number, not a text"),
    (dict(link={"port": 1, "device": "/dev/ttyUSB0"}), "link: give port or device, not both"),
    (dict(config={"Presah": 65001}),
     "config.Presah: 65001 µs is out of range: the hold time is 0 to 65000 µs"),
    (dict(config={"Baud": 10}), "config.Baud: 10 is out of range"),
    (dict(model="KX-4916", config={"TX_Mode": 2}), "the KX-4916's transmitter mode"),
    (dict(config={"Poznamka": "€" * 46}), "config.Poznamka: 46 characters are too many"),
    (dict(config={"Poznamka": "ĳ"}), "the character 'ĳ' is not in the Central European"),
])
def test_bad_values_fail_before_orva_cli_runs(run, cli, extra, message):
    done = run(main, args(**extra))
    assert done.failed and message in done.result["msg"]
    assert cli.calls == []


@pytest.mark.parametrize("config", [
    {"Presah": 65000, "Volitelna": 300, "TX_Mode": 3, "Poznamka": "€" * 45 + "   "},
    {"Presah": 0, "Volitelna": 500000, "Baud": 9, "Poznamka": ""},
])
def test_values_at_their_limits_pass(run, cli, config):
    cli.converter("boiler-a")
    assert not run(main, args(config=config)).failed


def test_force_leaves_out_of_range_values_to_orva_cli(run, cli):
    cli.converter("boiler-a")
    done = run(main, args(config={"Baud": 251}, force=True))
    assert not done.failed
    assert cli.calls[-1][1]["converters"][0]["force"] is True


def test_a_write_cut_off_is_a_failed_change_naming_the_registers(run, cli):
    cli.converter("boiler-a")
    cli.cut["boiler-a"] = 2
    done = run(main, args(config={"Poznamka": "X"}, backup=True))
    r = done.result
    assert done.failed and r["changed"]
    assert r["registers_written"] == [13, 14] and r["registers_not_written"] == [15]
    assert "mix of old and new values (registers written: 13 14; not written: 15)" in r["msg"]
    assert "__backup__" in r and r["before"]["Presah"] == 200


@pytest.mark.parametrize("setup, message", [
    (lambda cli: cli.dead.update({"boiler-a": "the converter identifies as a KX-4916, not a "
                                              "KX-3916: nothing was read or written (an entry's "
                                              "\"force\": true writes anyway)"}),
     "the converter identifies as a KX-4916, not a KX-3916: nothing was read or written (an "
     "entry's \"force\": true writes anyway)"),
    # orva-cli's refusal in the task's terms: its options, not the inventory's entry or flags.
    (lambda cli: setattr(cli, "refuse", 'converters[0] "boiler-a": link: --udp-port is for '
                                        'kx7730 only'),
     "link.udp_port is for kx7730 only"),
])
def test_orva_cli_failures_are_the_message(run, cli, setup, message):
    cli.converter("boiler-a")
    setup(cli)
    done = run(main, args(config={"Presah": 1500}))
    assert done.failed and not done.result["changed"]
    assert done.result["msg"] == message
    assert "before" not in done.result and cli.held["boiler-a"]["Presah"] == 200


def test_a_missing_program_is_told(run, cli):
    cli.path = "/nonexistent/orva-cli"
    done = run(main, args())
    assert done.failed and "orva-cli was not found on the managed host" in done.result["msg"]


def test_warnings_become_the_tasks_once(run, cli, monkeypatch):
    cli.converter("boiler-a")
    real = cli.__call__

    def warning(args, data=None, binary_data=False):
        rc, out, err = real(args, data, binary_data)
        report = json.loads(out)
        report["converters"][0]["warnings"] = ["names no known model"]
        return rc, json.dumps(report), err
    monkeypatch.setattr(cli.__class__, "__call__", lambda self, *a, **kw: warning(*a, **kw))
    run(main, args(config={"Presah": 1500}))
    assert warnings.get_warning_messages() == ("boiler-a: names no known model",)


def test_orva_cli_killed_after_its_write_may_have_begun_is_a_change_with_the_backup_kept(
        run, cli, tmp_path):
    cli.converter("boiler-a")
    cli.killed = 9
    done = run(main, args(config={"Presah": 1500}, backup=True))
    r = done.result
    assert done.failed and r["changed"]
    assert r["msg"].startswith("orva-cli fleet apply was killed by signal 9 and gave no report; "
                               "a write may have begun")
    assert os.listdir(r["backup_dir"]) == ["boiler-a.json"]
    with open(os.path.join(r["backup_dir"], "boiler-a.json")) as f:
        assert json.load(f)["Presah"] == 200
