# Tests of orva.kx.converter_info with orva-cli faked: the one backup run, what it returns for one converter and for a list.
from __future__ import absolute_import, division, print_function

__metaclass__ = type

import json

import pytest

from ansible_collections.orva.kx.plugins.modules.converter_info import main


def test_one_converter_read_and_identified_in_one_run(run, cli):
    cli.converter("gate")
    done = run(main, dict(name="gate", model="KX-3916",
                          link={"device": "/dev/gate", "udp_port": "5001", "timeout": "300"}),
               check_mode=True)
    r = done.result
    assert not done.failed and not r["changed"]
    assert r["identification"] == "KX-3916  v.1.00" and r["identifies_as"] == "KX-3916"
    assert r["config"]["Presah"] == 200 and "Model" not in r["config"]
    (args, inventory), = cli.calls
    assert args[1:3] == ["fleet", "backup"] and "--out" in args
    assert inventory["converters"] == [{"name": "gate", "model": "KX-3916", "link": {
        "device": "/dev/gate", "timeout": 300, "udp-port": 5001}}]


def test_a_list_takes_the_defaults_and_ignores_what_is_wanted(run, cli):
    cli.converter("a")
    cli.converter("b")
    r = run(main, dict(converters=[
        {"name": "a", "model": "KX-3916", "link": {"device": "/dev/a"},
         "config": {"Presah": 70000}},
        {"name": "b", "model": "KX-3916", "link": {"device": "/dev/b", "timeout": 100}}],
        defaults={"link": {"timeout": 400, "repetitions": 1}})).result
    assert [c["config"]["Presah"] for c in r["converters"]] == [200, 200]
    (args, inventory), = cli.calls
    assert "config" not in inventory["converters"][0]
    assert inventory["defaults"] == {"link": {"timeout": 400, "repetitions": 1}}


def test_an_interface_module_comes_on_a_second_line_and_the_model_is_the_converters(run, cli):
    cli.converter("lan")
    cli.link_identity["lan"] = "module: KX-7730  v. 1.00"
    r = run(main, dict(name="lan", model="KX-3916", link={"interface": "kx7730",
                                                          "ip": "192.0.2.1"})).result
    assert r["identification"] == "KX-3916  v.1.00\nmodule: KX-7730  v. 1.00"
    assert r["identifies_as"] == "KX-3916"


def test_a_converter_not_read_fails_the_list_with_its_reason(run, cli):
    cli.converter("a")
    cli.dead["b"] = "COM port failure"
    done = run(main, dict(converters=[
        {"name": "a", "model": "KX-3916", "link": {"device": "/dev/a"}},
        {"name": "b", "model": "KX-3916", "link": {"device": "/dev/b"}}]))
    assert done.failed
    assert done.result["msg"] == "1 of 2 converters could not be read: b: COM port failure"
    assert done.result["converters"][0]["identifies_as"] == "KX-3916"
    assert "config" not in done.result["converters"][1]


def test_an_empty_list_reads_nothing(run, cli):
    done = run(main, dict(converters=[]))
    assert not done.failed and done.result["converters"] == []
    assert cli.calls == []


@pytest.mark.parametrize("text, model", [
    # orva-cli takes the model in any letters and blanks; the module has no rule of its own.
    ("kx-3916  v.1.00", "KX-3916"),
    ("KX-3916 v.1.00", None),
    ("KX-4958  v.2.10", "KX-4958"),
    ("ABCDEFGH v.1.00", None),
])
def test_the_model_identified_is_orva_clis(run, cli, text, model):
    cli.converter("gate")
    cli.identified["gate"] = (text, model)
    r = run(main, dict(name="gate", model="KX-3916", link={"device": "/dev/gate"})).result
    assert r["identification"] == text and r["identifies_as"] == model


def test_a_report_without_the_model_identified_is_from_an_older_orva_cli(run, cli, monkeypatch):
    cli.converter("gate")
    real = cli.__call__

    def older(args, data=None, binary_data=False):
        rc, out, err = real(args, data, binary_data)
        report = json.loads(out)
        del report["converters"][0]["identified_model"]
        return rc, json.dumps(report), err
    monkeypatch.setattr(cli.__class__, "__call__", lambda self, *a, **kw: older(*a, **kw))
    done = run(main, dict(name="gate", model="KX-3916", link={"device": "/dev/gate"}))
    assert done.failed and "older than this collection" in done.result["msg"]


@pytest.mark.parametrize("fail_on, fails", [("any", True), ("all", False), ("none", False)])
def test_fail_on_lets_a_dead_converter_be_reported_without_failing_the_host(
        run, cli, fail_on, fails):
    cli.converter("a")
    cli.dead["b"] = "COM port failure"
    done = run(main, dict(fail_on=fail_on, converters=[
        {"name": "a", "model": "KX-3916", "link": {"device": "/dev/a"}},
        {"name": "b", "model": "KX-3916", "link": {"device": "/dev/b"}}]))
    assert done.failed is fails
    assert [c["failed"] for c in done.result["converters"]] == [False, True]
    assert done.result["converters"][0]["config"]["Presah"] == 200
