# Fixtures of the module tests: a fake orva-cli behind the collection's runner of it and a runner of a module's main().
from __future__ import absolute_import, division, print_function

__metaclass__ = type

import json
import os

import pytest

from ansible.module_utils import basic
from ansible.module_utils.common import warnings
from ansible.module_utils.common.text.converters import to_bytes
from ansible_collections.orva.kx.plugins.module_utils import kx

FACTORY = {"TX_Mode": 0, "RX_Mode": 0, "Baud": 4, "Parita": 1, "Delka": 3, "StopBity": 0,
           "Volitelna": 9600, "Presah": 200, "Poznamka": "www.kx-converters.example".ljust(45)}
REGISTERS = {"Presah": [11, 12, 2, 3], "Baud": [5, 2, 3], "Poznamka": [13, 14, 15]}


class Done(Exception):
    def __init__(self, result, failed):
        super(Done, self).__init__(result)
        self.result = result
        self.failed = failed


class FakeCli(object):
    """orva-cli fleet backup, plan and apply as the modules call it, the inventory on stdin.
    Each converter holds a configuration, reported as read before anything is written (and
    saved there with --out); one in `dead` fails unread, one in `cut` fails its apply after the
    registers given; `link_identity` gives a converter's interface module, `identified` what a
    converter identifies as and the model that orva-cli's model check found it to name."""

    def __init__(self, path):
        self.path = path
        self.held = {}
        self.dead = {}
        self.cut = {}
        self.refuse = None
        self.calls = []
        self.link_identity = {}
        self.identified = {}
        # With killed, orva-cli dies by that signal without a report, after saving the backups
        # (--out) of the converters it read; with stopped, it was asked to stop (the module's
        # timeout) and a cut converter reports as stopped.
        self.killed = None
        self.stopped = None

    def converter(self, name, **config):
        self.held[name] = dict(FACTORY, **config)

    def __call__(self, args, data=None, binary_data=False):
        self.calls.append((list(args), json.loads(data) if data else None))
        command = args[2]
        if self.refuse:
            return 2, "", "orva-cli: standard input: %s\n" % self.refuse
        inventory = json.loads(data)
        if command == "apply" or "--for-apply" in args:
            # Two entries on one line are refused before anything is sent.
            devices = [e.get("link", {}).get("device") for e in inventory["converters"]]
            for i, device in enumerate(devices):
                if device is not None and device in devices[:i]:
                    names = [e["name"] for e in inventory["converters"]]
                    return 2, "", ('orva-cli: standard input: converters[%d] "%s": link: the same '
                                   'line as "%s"\n' % (i, names[i], names[devices.index(device)]))
        wanted_defaults = inventory.get("defaults", {}).get("config", {})
        report = []
        for entry in inventory["converters"]:
            name = entry["name"]
            out = {"name": name, "model": entry["model"], "error": None,
                   "identification": None, "identified_model": None, "link_identity": None,
                   "before": None}
            if name in self.dead:
                out.update(status="failed", error=self.dead[name])
                report.append(out)
                continue
            text, model = self.identified.get(name, ("KX-3916  v.1.00", "KX-3916"))
            out.update(identification=text, identified_model=model,
                       link_identity=self.link_identity.get(name),
                       before=dict(Model=entry["model"], **self.held[name]))
            if "--out" in args:
                folder = args[args.index("--out") + 1]
                with open(os.path.join(folder, name + ".json"), "w") as f:
                    json.dump(out["before"], f, ensure_ascii=False)
                out["file"] = os.path.join(folder, name + ".json")
            if command == "backup":
                out.update(status="saved")
            else:
                wanted = dict(wanted_defaults, **entry.get("config", {}))
                changes = dict((k, {"from": self.held[name][k], "to": v})
                               for k, v in wanted.items() if self.held[name][k] != v)
                regs = [r for k in changes for r in REGISTERS.get(k, [1])]
                out["changes"] = changes
                if command == "plan":
                    out.update(status="would-change" if changes else "unchanged",
                               registers_to_write=regs)
                elif name in self.cut and self.stopped:
                    n = self.cut[name]
                    out.update(status="stopped", error="stopped by SIGTERM after %d of %d "
                               "registers: the converter now holds a mix of old and new values"
                               % (n, len(regs)), registers_written=regs[:n],
                               registers_not_written=regs[n:], registers_uncertain=[])
                elif name in self.cut:
                    n = self.cut[name]
                    out.update(status="failed", error="write of register %d: Timeout - no reply"
                               % regs[n], registers_written=regs[:n],
                               registers_not_written=regs[n:], registers_uncertain=[])
                else:
                    self.held[name].update(dict((k, v["to"]) for k, v in changes.items()))
                    out.update(status="changed" if changes else "unchanged",
                               registers_written=regs, registers_not_written=[],
                               registers_uncertain=[])
            report.append(out)
        if self.killed is not None:
            return -self.killed, "", ""
        failed = any(e["status"] == "failed" for e in report)
        rc = 1 if failed else 3 if any(e["status"] == "would-change" for e in report) else 0
        return rc, json.dumps({"converters": report}), ""


@pytest.fixture
def cli(tmp_path, monkeypatch):
    program = tmp_path / "orva-cli"
    program.write_text("#!/bin/sh\nexit 1\n")
    program.chmod(0o755)
    fake = FakeCli(str(program))
    monkeypatch.setattr(kx, "run_cli", lambda args, data, **kw: kx.Ended(
        *fake(args, data), stopped=fake.stopped))
    # An apply's backups are kept on the managed host while orva-cli runs.
    monkeypatch.setattr(kx, "HOST_BACKUPS", str(tmp_path / "host-backups"))
    return fake


@pytest.fixture
def run(cli, monkeypatch):
    """run(main, args, check_mode=False, diff=False) -> Done with the module's result."""
    def exit_json(self, **result):
        raise Done(result, False)

    def fail_json(self, **result):
        raise Done(result, True)

    monkeypatch.setattr(warnings, "_global_warnings", [])
    monkeypatch.setattr(basic.AnsibleModule, "exit_json", exit_json)
    monkeypatch.setattr(basic.AnsibleModule, "fail_json", fail_json)

    def runner(main, args, check_mode=False, diff=False):
        args = dict(args, orva_cli=cli.path, _ansible_check_mode=check_mode, _ansible_diff=diff)
        monkeypatch.setattr(basic, "_ANSIBLE_ARGS",
                            to_bytes(json.dumps({"ANSIBLE_MODULE_ARGS": args})))
        with pytest.raises(Done) as done:
            main()
        return done.value
    return runner
