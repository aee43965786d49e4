# Tests of orva.kx.converter_info with orva-cli faked: the identify command line, what it returns for one converter and for a list.
from __future__ import absolute_import, division, print_function

__metaclass__ = type

from ansible_collections.orva.kx.plugins.modules.converter_info import main


def test_one_converter_read_and_identified_with_its_link(run, cli):
    cli.converter("gate")
    done = run(main, dict(name="gate", model="KX-3916",
                          link={"device": "/dev/gate", "udp_port": "5001", "timeout": "300"}),
               check_mode=True)
    r = done.result
    assert not done.failed and not r["changed"]
    assert r["identification"] == "KX-3916  v.1.00" and r["identifies_as"] == "KX-3916"
    assert r["config"]["Presah"] == 200
    identify = cli.calls[-1][0]
    assert identify[1:] == ["--device", "/dev/gate", "--timeout", "300", "--udp-port", "5001",
                            "identify"]


def test_a_list_takes_the_defaults_links_and_ignores_what_is_wanted(run, cli):
    cli.converter("a")
    cli.converter("b")
    r = run(main, dict(converters=[
        {"name": "a", "model": "KX-3916", "link": {"device": "/dev/a"},
         "config": {"Presah": 70000}},
        {"name": "b", "model": "KX-3916", "link": {"device": "/dev/b", "timeout": 100}}],
        defaults={"link": {"timeout": 400, "repetitions": 1}})).result
    assert [c["config"]["Presah"] for c in r["converters"]] == [200, 200]
    assert "config" not in cli.calls[0][1]["converters"][0]
    identifies = [call[0] for call in cli.calls if call[0][-1] == "identify"]
    assert identifies[0][identifies[0].index("--timeout") + 1] == "400"
    assert identifies[1][identifies[1].index("--timeout") + 1] == "100"
    assert "--repetitions" in identifies[1]


def test_a_converter_not_read_fails_the_list_with_its_reason(run, cli):
    cli.converter("a")
    cli.dead["b"] = "COM port failure"
    done = run(main, dict(converters=[
        {"name": "a", "model": "KX-3916", "link": {"device": "/dev/a"}},
        {"name": "b", "model": "KX-3916", "link": {"device": "/dev/b"}}]))
    assert done.failed
    assert done.result["msg"] == "1 of 2 converters could not be read: b: COM port failure"
    assert done.result["converters"][0]["identifies_as"] == "KX-3916"


def test_an_empty_list_reads_nothing(run, cli):
    done = run(main, dict(converters=[]))
    assert not done.failed and done.result["converters"] == []
    assert cli.calls == []
