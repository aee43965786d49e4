# Tests of orva.kx.converters with orva-cli faked: one plan or apply for the list, per-converter results and failures.
from __future__ import absolute_import, division, print_function

__metaclass__ = type

import json

import pytest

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
