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
  - Runs C(orva-cli fleet) (package C(orva)) once, with a one-entry inventory on standard
    input, so every check of the inventory applies; a bad entry fails before any link opens.
    The converter is read one time; what that read found is returned as I(before) and saved
    as the backup (I(backup=true)) before anything is written.
  - A converter that identifies as another model is left untouched and the task fails, unless
    I(force=true), which writes it as the model given (as C(orva-cli write --force)), with a
    warning; C(orva-cli) decides, as it does for every command.
  - Check mode runs C(orva-cli fleet plan) and writes nothing. Diff mode shows the fields that
    change, before and after, under the converter dialog's names and units.
  - A write that fails partway fails the task with C(changed=true); the converter then holds a
    mix of old and new values, told by I(registers_written), I(registers_not_written) and
    I(registers_uncertain). When every register was written and verified and only the final
    read-back failed, the message says so.
  - When C(orva-cli) ends without a report after its write may have begun (killed), the task
    fails with C(changed=true), as the converter may hold a mix of old and new values.
  - The warnings of C(orva-cli) (a device whose identification names no model, values outside
    the dialogs' ranges) become the task's warnings.
  - For several converters of one host use M(orva.kx.converters), which takes their lines side
    by side in one run.
version_added: "1.50.0"
author:
  - ORVA developers (@orva-developers)
extends_documentation_fragment:
  - ansible.builtin.action_common_attributes
  - ansible.builtin.action_common_attributes.flow
  - orva.kx.kx
  - orva.kx.kx.link
  - orva.kx.kx.config
  - orva.kx.kx.backup
attributes:
  action:
    support: full
    details: The action plugin saves the backup on the controller.
  async:
    support: none
  bypass_host_loop:
    support: none
  check_mode:
    support: full
    details: Runs C(orva-cli fleet plan --for-apply), which refuses what the apply would;
      nothing is written to the converter.
  diff_mode:
    support: full
  platform:
    platforms: posix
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
    required: true
  force:
    description:
      - Write values outside the dialogs' ranges as given (any value the field's registers
        hold, a rate code up to 255, a hold time up to 65535 µs), as C(orva-cli write --force)
        does, so that a backup of a converter set by other means goes back as it was. Each
        such value is a warning.
      - Also plan and write a converter that identifies as another model, as the model given,
        with a warning.
    type: bool
    default: false
seealso:
  - module: orva.kx.converters
  - module: orva.kx.converter_info
notes:
  - The fleet guide of the C(orva) package (C(docs/fleet.md)) tells the inventory's checks, the
    statuses and how a write goes.
"""

EXAMPLES = r"""
- name: Boiler house converter, backed up on every run
  orva.kx.converter:
    name: boiler-a
    model: KX-3916
    link: {device: /dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0, address: 3}
    config: {Baud: 4, Presah: 200, Poznamka: "Boiler house, line A"}
    backup: true
    backup_options:
      dir_path: /srv/backups/orva

- name: Converter behind a LAN module, with snake_case names
  orva.kx.converter:
    name: gate-2
    model: KX-4958
    link: {interface: kx7730, ip: 192.0.2.17, udp_port: 5000, address: 2}
    config: {presah: 500}

- name: What a change would write, shown with the dialog's names
  orva.kx.converter:
    name: boiler-a
    model: KX-3916
    link: {device: /dev/ttyUSB0}
    config: {Presah: 1500}
  check_mode: true
  diff: true
"""

RETURN = r"""
changed:
  description:
    - Whether registers were written (in check mode, whether they would be); true also when
      the write failed after some of them.
  type: bool
  returned: always
changes:
  description: The fields that changed (or would), each with C(from) and C(to), as C(orva-cli) names them.
  type: dict
  returned: always
  sample: {"Presah": {"from": 200, "to": 1500}}
before:
  description: What the converter held before the task, as C(orva-cli read --json) gives it.
  type: dict
  returned: when the converter was read
  sample: {"TX_Mode": 0, "RX_Mode": 0, "Baud": 4, "Parita": 1, "Delka": 3, "StopBity": 0,
           "Volitelna": 9600, "Presah": 200, "Poznamka": "Boiler house, line A"}
config:
  description: What the converter holds after the task (in check mode, what it would hold).
  type: dict
  returned: success
backup_dir:
  description:
    - The folder on the managed host that keeps the backup that C(orva-cli) saved before it
      ended without a report (I(backup=true)).
  type: str
  returned: when orva-cli ended without a report after saving the backup
registers_written:
  description: The registers written, in the order of the write.
  type: list
  elements: int
  returned: when not in check mode
registers_to_write:
  description: The registers that a run without check mode would write, in the order of the write.
  type: list
  elements: int
  returned: in check mode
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
backup_path:
  description: The backup file on the controller.
  type: str
  returned: when I(backup=true) and the converter was read
  sample: /srv/backups/orva/boiler-pc_boiler-a.2026-12-16T06-30-00.json
"""

from ansible.module_utils.basic import AnsibleModule
from ansible_collections.orva.kx.plugins.module_utils.kx import (
    Fleet, FleetError, apply_changes, backup_options, build_entry, change_diff, check_timeout,
    config_options, entry_options, link_options, partial_write_message, raw_params,
    stopped_message, timeout_options)


def main():
    argument_spec = entry_options()
    argument_spec.update(
        link=dict(link_options(), required=True),
        config=config_options(),
        orva_cli=dict(type="str", default="orva-cli"),
    )
    argument_spec.update(backup_options())
    argument_spec.update(timeout_options())
    module = AnsibleModule(argument_spec=argument_spec, supports_check_mode=True)
    p = module.params
    entry, problems = build_entry(p, "", raw_params())
    problems += check_timeout(p)
    if problems:
        module.fail_json(msg="; ".join(problems))
    fleet = Fleet(module, single=True)
    inventory = {"converters": [entry]}
    name = entry["name"]
    result = dict(changed=False, changes={})

    # One run: the plan or the apply reads the converter first and reports what it held, and
    # saves that read as the backup before anything is written.
    command = "plan" if module.check_mode else "apply"
    try:
        report = fleet.run(command, inventory, backups=p["backup"])[name]
    except FleetError as e:
        result.update(e.result())
        module.fail_json(msg=str(e), **result)
    held = report["held"]
    if held is None:
        # Not read, so nothing was written.
        module.fail_json(msg=stopped_message(fleet, report.get("error") or report.get("status")),
                         **result)
    result["before"] = held
    if p["backup"] and report["backup"] is not None:
        result["__backup__"] = {name: report["backup"]}

    changes = report.get("changes") or {}
    result["changes"] = changes
    if module._diff and changes:
        result["diff"] = change_diff(changes)
    if module.check_mode:
        if report.get("status") not in ("unchanged", "would-change"):
            module.fail_json(msg=stopped_message(fleet, report.get("error") or
                                                 report.get("status")), **result)
        result["changed"] = report["status"] == "would-change"
        result["registers_to_write"] = report.get("registers_to_write") or []
    else:
        written = report.get("registers_written") or []
        result["registers_written"] = written
        if report.get("status") not in ("changed", "unchanged"):
            uncertain = report.get("registers_uncertain") or []
            result.update(changed=bool(written or uncertain),
                          registers_not_written=report.get("registers_not_written") or [],
                          registers_uncertain=uncertain)
            module.fail_json(msg=stopped_message(fleet, partial_write_message(report)), **result)
        result["changed"] = report["status"] == "changed"
    result["config"] = apply_changes(held, changes)
    module.exit_json(**result)


if __name__ == "__main__":
    main()
