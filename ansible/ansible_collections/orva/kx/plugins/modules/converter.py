#!/usr/bin/python
# The orva.kx.converter module: one KX converter kept as wanted, through orva-cli fleet on the managed host.
from __future__ import absolute_import, division, print_function

__metaclass__ = type

DOCUMENTATION = r"""
---
module: converter
short_description: Keep a KX serial-line converter configured as wanted
description:
  - Reads a KX-3916, KX-4916 or KX-4958 converter on the managed host and writes the registers
    in which it differs from the wanted fields, each verified, then reads it back.
  - Runs C(orva-cli fleet) (package C(orva)) with a one-entry inventory on standard input, so
    every check of the inventory applies; a bad entry fails before any link opens.
  - A converter that identifies as another model is left untouched and the task fails.
  - Check mode runs C(orva-cli fleet plan) and writes nothing. Diff mode shows the fields that
    change, before and after.
  - A write that fails partway fails the task with C(changed=true); the converter then holds a
    mix of old and new values, told by C(registers_written), C(registers_not_written) and
    C(registers_uncertain).
  - The warnings of C(orva-cli) (a device whose identification names no model, values outside
    the dialogs' ranges) become the task's warnings.
version_added: "1.50.0"
options:
  name:
    description:
      - The converter's name (letters, digits, C(.), C(_), C(-)); it names the backup file.
    type: str
    required: true
  model:
    description: The converter's model.
    type: str
    required: true
    choices: [KX-3916, KX-4916, KX-4958]
  link:
    description:
      - How the converter is reached, as C(orva-cli)'s link options without their dashes
        (C(interface), C(port), C(device), C(address), C(baud), C(timeout), C(repetitions),
        C(parity), C(ip), C(udp-port), C(lan-timeout), C(usb-backend), C(serial),
        C(usb-timeout), C(bus), C(slot), C(uart)); numbers as numbers.
    type: dict
    required: true
  config:
    description:
      - The wanted fields, keys of C(orva-cli read --json) (C(TX_Mode), C(RX_Mode), C(Baud),
        C(Parita), C(Delka), C(StopBity), C(Volitelna), C(Presah) in microseconds,
        C(Poznamka)). Fields not given stay as the converter holds them.
    type: dict
    default: {}
  backup_dir:
    description:
      - A folder on the managed host; before the converter is changed, what it held is saved
        there as C(NAME.json) (the form C(orva-cli write) takes).
    type: path
  orva_cli:
    description: The orva-cli program to run, by name or path.
    type: str
    default: orva-cli
notes:
  - Supports check mode and diff mode.
author:
  - ORVA developers
"""

EXAMPLES = r"""
- name: Boiler house converter
  orva.kx.converter:
    name: boiler-a
    model: KX-3916
    link: {interface: com, device: /dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0, address: 3}
    config: {Baud: 4, Presah: 200, Poznamka: "Boiler house, line A"}
    backup_dir: /var/backups/orva

- name: Converter behind a LAN module
  orva.kx.converter:
    name: gate-2
    model: KX-4958
    link: {interface: kx7730, ip: 192.0.2.17, udp-port: 5000, address: 2}
    config: {Presah: 500}
"""

RETURN = r"""
changed:
  description:
    - Whether registers were written (in check mode, whether they would be); true also when
      the write failed after some of them.
  type: bool
  returned: always
registers_written:
  description: The registers written, in the order of the write (in check mode, those that would be).
  type: list
  elements: int
  returned: always
registers_not_written:
  description: After a write that failed partway, the registers that still hold their old value.
  type: list
  elements: int
  returned: failure
registers_uncertain:
  description:
    - After a write that failed partway, the register whose write the converter answered but
      whose read back failed; it may already hold the new value.
  type: list
  elements: int
  returned: failure
changes:
  description: The fields that changed (or would), each with C(from) and C(to).
  type: dict
  returned: always
config:
  description: What the converter holds after the task (in check mode, what it would hold).
  type: dict
  returned: success
backup_file:
  description: The file that what the converter held was saved to.
  type: str
  returned: when backup_dir is given and the converter was changed
"""

import json
import os
import shutil
import tempfile

from ansible.module_utils.basic import AnsibleModule


WARNED = set()


def run_fleet(module, cli, command, entry, extra=None):
    """Runs orva-cli fleet COMMAND on the one entry; returns (rc, report entry or None, stderr).
    The report's warnings become the task's, each once."""
    inventory = json.dumps({"converters": [entry]})
    args = [cli, "fleet", command, "-", "--json"] + (extra or [])
    rc, out, err = module.run_command(args, data=inventory, binary_data=True)
    report = None
    try:
        report = json.loads(out)["converters"][0]
    except (ValueError, KeyError, IndexError, TypeError):
        pass
    for warning in (report or {}).get("warnings", []):
        if warning not in WARNED:
            WARNED.add(warning)
            module.warn("%s: %s" % (entry["name"], warning))
    return rc, report, err


def fail(module, command, rc, report, err, **extra):
    if report and report.get("error"):
        msg = report["error"]
    else:
        msg = (err or "").strip() or "orva-cli fleet %s ended with status %d" % (command, rc)
    module.fail_json(msg=msg, rc=rc, **extra)


def reg_text(regs):
    return " ".join(str(r) for r in regs) or "none"


def fail_apply(module, rc, applied, err):
    """A failed apply: when registers were written (or may have been), the converter changed and
    holds a mix of old and new values, which the result says."""
    applied = applied or {}
    written = applied.get("registers_written", [])
    not_written = applied.get("registers_not_written", [])
    uncertain = applied.get("registers_uncertain", [])
    changed = bool(written or uncertain)
    if applied.get("error"):
        msg = applied["error"]
    else:
        msg = (err or "").strip() or "orva-cli fleet apply ended with status %d" % rc
    if changed:
        if "mix of old and new values" not in msg:
            msg += "; the converter now holds a mix of old and new values"
        msg += " (registers written: %s; not written: %s" % (reg_text(written),
                                                            reg_text(not_written))
        if uncertain:
            msg += "; uncertain, they may already hold the new value: %s" % reg_text(uncertain)
        msg += ")"
    module.fail_json(msg=msg, rc=rc, changed=changed, changes=applied.get("changes", {}),
                     registers_written=written, registers_not_written=not_written,
                     registers_uncertain=uncertain)


def read_config(module, cli, entry, folder):
    """What the converter holds, through a backup into folder."""
    rc, report, err = run_fleet(module, cli, "backup", entry, ["--out", folder])
    if rc != 0 or not report or report.get("status") != "saved":
        fail(module, "backup", rc, report, err)
    with open(os.path.join(folder, entry["name"] + ".json")) as f:
        held = json.load(f)
    held.pop("Model", None)
    return held


def main():
    module = AnsibleModule(
        argument_spec=dict(
            name=dict(type="str", required=True),
            model=dict(type="str", required=True, choices=["KX-3916", "KX-4916", "KX-4958"]),
            link=dict(type="dict", required=True),
            config=dict(type="dict", default={}),
            backup_dir=dict(type="path"),
            orva_cli=dict(type="str", default="orva-cli"),
        ),
        supports_check_mode=True,
    )
    p = module.params
    cli = p["orva_cli"]
    if os.sep not in cli:
        cli = module.get_bin_path(cli)
    if not cli or not os.access(cli, os.X_OK):
        module.fail_json(msg="orva-cli was not found on the managed host (%s): install the orva "
                             "package or set orva_cli" % p["orva_cli"])
    entry = {"name": p["name"], "model": p["model"], "link": p["link"], "config": p["config"]}

    # What would change.
    rc, plan, err = run_fleet(module, cli, "plan", entry)
    if rc == 2 or not plan or plan.get("status") not in ("unchanged", "would-change"):
        fail(module, "plan", rc, plan, err)
    changes = plan.get("changes", {})
    result = dict(changed=plan["status"] == "would-change", changes=changes,
                  registers_written=plan.get("registers_to_write", []))
    if module._diff:
        result["diff"] = dict(before={k: v["from"] for k, v in changes.items()},
                              after={k: v["to"] for k, v in changes.items()})

    folder = tempfile.mkdtemp(prefix="orva-kx-")
    try:
        if module.check_mode or not result["changed"]:
            held = read_config(module, cli, entry, folder)
            held.update({k: v["to"] for k, v in changes.items()})
            result["config"] = held
            module.exit_json(**result)

        if p["backup_dir"]:
            rc, saved, err = run_fleet(module, cli, "backup", entry, ["--out", p["backup_dir"]])
            if rc != 0 or not saved or saved.get("status") != "saved":
                fail(module, "backup", rc, saved, err)
            result["backup_file"] = saved.get("file")

        rc, applied, err = run_fleet(module, cli, "apply", entry)
        if rc != 0 or not applied or applied.get("status") not in ("changed", "unchanged"):
            fail_apply(module, rc, applied, err)
        result["changed"] = applied["status"] == "changed"
        result["changes"] = applied.get("changes", {})
        result["registers_written"] = applied.get("registers_written", [])
        result["config"] = read_config(module, cli, entry, folder)
        module.exit_json(**result)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
