# Tests that each module runs orva-cli once per task, and takes before, backups and failures from that one report.
from __future__ import absolute_import, division, print_function

__metaclass__ = type

import json

import pytest

from ansible_collections.orva.kx.plugins.modules import converter, converter_info, converters

ONE = dict(name="a", model="KX-3916", link={"device": "/dev/a"}, config={"Presah": 1500})
LIST = dict(converters=[ONE, dict(ONE, name="b", link={"device": "/dev/b"}),
                        dict(ONE, name="dead", link={"device": "/dev/dead"})])


@pytest.mark.parametrize("module, args, check_mode, command", [
    (converter, ONE, True, "plan"),
    (converter, ONE, False, "apply"),
    (converter, dict(ONE, backup=True), False, "apply"),
    (converter, dict(ONE, backup=True), True, "plan"),
    (converters, LIST, True, "plan"),
    (converters, dict(LIST, backup=True), False, "apply"),
    (converter_info, dict((k, v) for k, v in ONE.items() if k != "config"), False, "backup"),
    (converter_info, dict(LIST), True, "backup"),
])
def test_a_task_runs_orva_cli_once(run, cli, module, args, check_mode, command):
    for name in ("a", "b"):
        cli.converter(name)
    cli.dead["dead"] = "Timeout - no reply"
    r = run(module.main, args, check_mode=check_mode).result
    (call, inventory), = cli.calls
    assert call[1:4] == ["fleet", command, "-"]
    assert ("--out" in call) == bool(args.get("backup") or command == "backup")
    one = r.get("converters") or [dict(r, name="a")]
    held = [c.get("before") or c.get("config") for c in one if c["name"] != "dead"]
    # What each converter held is that run's read, before the write.
    assert [h["Presah"] for h in held] == [200] * len(held)
    if args.get("backup"):
        assert dict((n, json.loads(t)["Presah"]) for n, t in r["__backup__"].items()) == dict(
            (c["name"], 200) for c in one if c["name"] != "dead")
    else:
        assert "__backup__" not in r
