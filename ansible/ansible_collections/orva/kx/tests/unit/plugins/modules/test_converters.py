# Tests of orva.kx.converters with orva-cli faked: one plan or apply for the list, per-converter results and failures.
from __future__ import absolute_import, division, print_function

__metaclass__ = type

import json
import os

import pytest

from ansible.module_utils.common import warnings
from ansible_collections.orva.kx.plugins.modules.converters import main


def entry(name, **config):
    return {"name": name, "model": "KX-3916", "link": {"device": "/dev/" + name},
            "config": config}


def fleet_calls(cli):
    return [(call[0][2], [e["name"] for e in call[1]["converters"]]) for call in cli.calls]


@pytest.mark.parametrize("check_mode, command, status", [
    (True, "plan", "would-change"),
    (False, "apply", "changed"),
])
def test_one_run_for_the_list_and_a_result_per_converter(run, cli, check_mode, command, status):
    for name in ("a", "b", "c"):
        cli.converter(name)
    done = run(main, dict(converters=[entry("a", Presah=1500), entry("b"), entry("c", Baud=5)],
                          defaults={"link": {"timeout": "300"}}, jobs=2),
               check_mode=check_mode, diff=True)
    r = done.result
    assert not done.failed and r["changed"]
    assert fleet_calls(cli) == [(command, ["a", "b", "c"])]
    assert all(call[0][-2:] == ["--jobs", "2"] for call in cli.calls)
    assert cli.calls[-1][1]["defaults"] == {"link": {"timeout": 300}}
    assert [c["status"] for c in r["converters"]] == [status, "unchanged", status]
    assert [c["changed"] for c in r["converters"]] == [True, False, True]
    assert r["converters"][0]["config"]["Presah"] == 1500
    assert [d["before_header"] for d in r["diff"]] == ["a", "c"]
    assert json.loads(r["diff"][1]["after"]) == {"Baud rate (Bd)": "19200"}


def test_defaults_config_reaches_orva_cli_and_is_checked(run, cli):
    cli.converter("a")
    done = run(main, dict(converters=[entry("a")], defaults={"config": {"Presah": "70000"}}))
    assert done.failed and done.result["msg"] == (
        "defaults.config.Presah: 70000 µs is out of range: the hold time is 0 to 65000 µs")
    r = run(main, dict(converters=[entry("a")], defaults={"config": {"Presah": "700"}})).result
    assert r["converters"][0]["changes"] == {"Presah": {"from": 200, "to": 700}}


def test_every_bad_entry_is_named(run, cli):
    done = run(main, dict(converters=[entry("a", Presah=70000), entry("b"),
                                      dict(entry("c"), link={"uart": 9})], jobs=9))
    assert done.failed and cli.calls == []
    assert done.result["msg"].split("; ") == [
        "converters[0] (a): config.Presah: 70000 µs is out of range: the hold time is 0 to "
        "65000 µs",
        "converters[2] (c): link.uart: 9 is out of range: the PCI-7734U card's EUART channel is "
        "0 to 3",
        "jobs: 9 is out of range: the lines taken at a time are 1 to 8"]


def test_values_of_the_wrong_type_are_named_by_entry_and_option(run, cli):
    done = run(main, dict(converters=[entry("a", Parita=True), dict(entry("b"), link={"ip": 5})],
                          defaults={"config": {"poznamka": 7}}, jobs=True))
    assert done.failed and cli.calls == []
    assert [p.split(":")[0] for p in done.result["msg"].split("; ")] == [
        "defaults.config.Poznamka", "converters[0] (a)", "converters[1] (b)", "jobs"]
    assert "converters[0] (a): config.Parita: true is a boolean" in done.result["msg"]
    assert "converters[1] (b): link.ip: 5 is a number, not a text" in done.result["msg"]


def test_a_converter_not_read_is_not_written_and_the_others_go_on(run, cli):
    cli.converter("a")
    cli.converter("c")
    cli.dead["b"] = "Timeout - no reply"
    done = run(main, dict(converters=[entry("a", Presah=1500), entry("b", Presah=1500),
                                      entry("c")], backup=True))
    r = done.result
    assert done.failed and r["changed"]
    assert fleet_calls(cli) == [("apply", ["a", "b", "c"])]
    assert r["msg"] == "1 of 3 converters failed: b: Timeout - no reply"
    assert [c["status"] for c in r["converters"]] == ["changed", "failed", "unchanged"]
    assert "before" not in r["converters"][1] and not r["converters"][1]["changed"]
    assert sorted(r["__backup__"]) == ["a", "c"]
    # The backup is the converter as read, before the write.
    assert json.loads(r["__backup__"]["a"])["Presah"] == 200


def test_a_write_cut_off_fails_as_a_change(run, cli):
    cli.converter("a")
    cli.converter("b")
    cli.cut["b"] = 1
    r = run(main, dict(converters=[entry("a"), entry("b", Poznamka="X")])).result
    assert not r["converters"][0]["changed"]
    b = r["converters"][1]
    assert b["failed"] and b["changed"] and r["changed"]
    assert b["registers_written"] == [13] and b["registers_not_written"] == [14, 15]
    assert "b: write of register 14: Timeout - no reply; the converter now holds a mix" in r["msg"]


def test_when_nothing_could_be_read_each_fails_unchanged(run, cli):
    cli.dead.update({"a": "Timeout - no reply", "b": "Timeout - no reply"})
    done = run(main, dict(converters=[entry("a"), entry("b")]))
    assert done.failed and not done.result["changed"]
    assert fleet_calls(cli) == [("apply", ["a", "b"])]
    assert [c["failed"] and not c["changed"] for c in done.result["converters"]] == [True, True]


def test_a_refused_list_is_orva_clis_message(run, cli):
    cli.refuse = 'converters[1] "a": name: also the name of converters[0]'
    done = run(main, dict(converters=[entry("a"), entry("a")]))
    assert done.failed and done.result["msg"] == cli.refuse


def test_an_empty_list_runs_nothing(run, cli):
    done = run(main, dict(converters=[], defaults={"config": {"Presah": 200}}))
    assert not done.failed and done.result == {"changed": False, "converters": []}
    assert cli.calls == []


@pytest.mark.parametrize("check_mode, backup, changed, kept", [
    # An apply may have begun a write: the converters may hold a mix, the backups are kept.
    (False, True, True, ["a.json", "b.json"]),
    (False, False, True, None),
    # A plan writes nothing, and its backups are of no use without its report.
    (True, True, False, None),
])
def test_orva_cli_killed_without_a_report(run, cli, tmp_path, check_mode, backup, changed, kept):
    cli.converter("a")
    cli.converter("b")
    cli.killed = 9
    done = run(main, dict(converters=[entry("a", Presah=1500), entry("b")], backup=backup),
               check_mode=check_mode)
    r = done.result
    assert done.failed and r["changed"] is changed and r["converters"] == []
    assert "was killed by signal 9 and gave no report" in r["msg"]
    assert ("may hold a mix of old and new values" in r["msg"]) is changed
    host = tmp_path / "host-backups"
    if kept:
        assert sorted(os.listdir(r["backup_dir"])) == kept
        assert os.path.dirname(r["backup_dir"]) == str(host)
        assert "the backups saved before it are kept in %s" % r["backup_dir"] in r["msg"]
    else:
        assert "backup_dir" not in r
        assert not host.exists() or os.listdir(str(host)) == []


def test_a_finished_apply_leaves_no_backups_on_the_managed_host(run, cli, tmp_path):
    cli.converter("a")
    r = run(main, dict(converters=[entry("a", Presah=1500)], backup=True)).result
    assert sorted(r["__backup__"]) == ["a"]
    assert os.listdir(str(tmp_path / "host-backups")) == []


@pytest.mark.parametrize("fail_on, dead, fails", [
    ("any", ["b"], True),
    ("all", ["b"], False),
    ("all", ["a", "b"], True),
    ("none", ["a", "b"], False),
])
def test_fail_on_says_when_failed_converters_fail_the_host(run, cli, fail_on, dead, fails):
    for name in ("a", "b"):
        cli.converter(name)
    for name in dead:
        cli.dead[name] = "Timeout - no reply"
    done = run(main, dict(converters=[entry("a", Presah=1500), entry("b", Presah=1500)],
                          fail_on=fail_on))
    r = done.result
    assert done.failed is fails
    assert [c["failed"] for c in r["converters"]] == [n in dead for n in ("a", "b")]
    assert r["changed"] is ("a" not in dead)
    summary = "%d of 2 converters failed" % len(dead)
    if fails:
        assert r["msg"].startswith(summary)
    else:
        assert any(w.startswith(summary) for w in warnings.get_warning_messages())


def test_a_timeout_fails_the_task_with_how_far_each_converter_got(run, cli):
    for name in ("a", "b"):
        cli.converter(name)
    cli.cut["b"] = 1
    cli.stopped = "the module's timeout of 5 s ran out"
    done = run(main, dict(converters=[entry("a", Presah=1500), entry("b", Poznamka="X")],
                          fail_on="none", timeout=5))
    r = done.result
    assert done.failed and r["changed"]
    assert r["msg"].startswith("the module's timeout of 5 s ran out: orva-cli was stopped "
                               "(SIGTERM) and reported how far each converter got; 1 of 2 "
                               "converters failed: b: stopped by SIGTERM after 1 of 3 registers")
    assert [c["status"] for c in r["converters"]] == ["changed", "stopped"]
    b = r["converters"][1]
    assert b["changed"] and b["registers_written"] == [13] and b["registers_not_written"] == [14, 15]


def test_a_timeout_below_one_second_is_refused(run, cli):
    done = run(main, dict(converters=[entry("a")], timeout=0))
    assert done.failed and cli.calls == []
    assert done.result["msg"] == ("timeout: 0 is out of range: the seconds that orva-cli may run "
                                  "are 1 or more")


@pytest.mark.parametrize("check_mode", [True, False])
def test_two_converters_on_one_line_are_refused_in_check_mode_as_in_the_run(
        run, cli, check_mode):
    for name in ("a", "b"):
        cli.converter(name)
    shared = dict(entry("b", Presah=1500), link={"device": "/dev/a", "address": 1})
    done = run(main, dict(converters=[entry("a", Presah=1500), shared]), check_mode=check_mode)
    assert done.failed and not done.result["changed"]
    assert done.result["msg"] == 'converters[1] "b": link: the same line as "a"'
    assert ("--for-apply" in cli.calls[-1][0]) is check_mode
