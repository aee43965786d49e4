#!/usr/bin/python
# The orva.kx.converters module: a host's KX converters kept as wanted in one orva-cli fleet run, their lines side by side.
from __future__ import absolute_import, division, print_function

__metaclass__ = type

DOCUMENTATION = r"""
---
module: converters
short_description: Keep the KX serial-line converters of a host configured as wanted
description:
  - Takes a list of C(orva-cli fleet) inventory entries (with their I(defaults)) and runs
    C(orva-cli fleet) once for them on the managed host; the converters of different lines
    are taken side by side, those of one line one after another.
  - C(orva-cli fleet apply) reads each converter once, returns what it held as I(before) (and
    saves it as the backup when I(backup=true), before any write), then writes the registers
    in which it differs from the wanted fields, each verified; in check mode
    C(orva-cli fleet plan) reads it and tells what would change. A converter that cannot be
    read (or whose backup cannot be saved) is not written.
  - The task is C(changed) when any converter changed and fails when any failed (I(fail_on)),
    naming each failed converter with its reason; the others are carried through all the same,
    and I(converters) in the result tells what became of each. An empty list changes nothing.
  - The whole list is checked before any link opens; a bad entry (or two entries on one line,
    which a write would both reach) fails the task with nothing sent, in check mode too.
  - When C(orva-cli) ends without a report after its write may have begun (killed), the task
    fails with C(changed=true), as a converter may hold a mix of old and new values.
  - Diff mode shows, per converter, the fields that change before and after, under the
    converter dialog's names and units.
version_added: "1.50.0"
author:
  - ORVA developers (@orva-developers)
extends_documentation_fragment:
  - ansible.builtin.action_common_attributes
  - ansible.builtin.action_common_attributes.flow
  - orva.kx.kx
  - orva.kx.kx.entries
  - orva.kx.kx.fail_on
  - orva.kx.kx.backup
attributes:
  action:
    support: full
    details: The action plugin saves the backups on the controller.
  async:
    support: none
  bypass_host_loop:
    support: none
  check_mode:
    support: full
    details: Runs C(orva-cli fleet plan --for-apply), which refuses what the apply would;
      nothing is written to the converters.
  diff_mode:
    support: full
  platform:
    platforms: posix
options:
  converters:
    required: true
  jobs:
    description:
      - How many lines are taken at a time, 1 to 8 (C(orva-cli fleet --jobs)). When left out,
        one per line, at most 8.
    type: int
seealso:
  - module: orva.kx.converter
  - module: orva.kx.converter_info
notes:
  - The fleet guide of the C(orva) package (C(docs/fleet.md)) tells the inventory's checks, the
    statuses and how a write goes.
"""

EXAMPLES = r"""
- name: The converters of each PC, as host_vars lists them, backed up on every run
  orva.kx.converters:
    converters: "{{ kx_converters }}"
    defaults:
      link: {timeout: 300, repetitions: 2}
      config: {Presah: 200}
    backup: true
    backup_options:
      dir_path: /srv/backups/orva/{{ inventory_hostname }}
      filename: "{name}.json"

- name: Two lines of one PC
  orva.kx.converters:
    converters:
      - {name: boiler-a, model: KX-3916, link: {device: /dev/ttyUSB0, address: 3}, config: {Baud: 4}}
      - {name: boiler-b, model: KX-3916, link: {device: /dev/ttyUSB1}, config: {Poznamka: Line B}}
  register: plant

- name: Every converter of a PC, one dead converter not stopping the others
  orva.kx.converters:
    converters: "{{ kx_converters }}"
    fail_on: none
    timeout: 600
  register: plant_all

- name: Those that changed
  ansible.builtin.debug:
    msg: "{{ plant.converters | selectattr('changed') | map(attribute='name') | list }}"
"""

RETURN = r"""
changed:
  description: Whether any converter changed (in check mode, would change).
  type: bool
  returned: always
backup_dir:
  description:
    - The folder on the managed host that keeps the backups that C(orva-cli) saved before it
      ended without a report (I(backup=true)).
  type: str
  returned: when orva-cli ended without a report after saving a backup
converters:
  description: What became of each converter, in the order of I(converters).
  type: list
  elements: dict
  returned: always
  contains:
    name:
      description: The converter's name.
      type: str
    status:
      description:
        - C(unchanged), C(changed), C(failed) or C(stopped) (by I(timeout)); in check mode
          C(unchanged), C(would-change), C(failed) or C(stopped).
      type: str
    changed:
      description: Whether the converter changed (or would); true also after a write that failed partway.
      type: bool
    failed:
      description: Whether the converter failed.
      type: bool
    error:
      description: Why it failed.
      type: str
    changes:
      description: The fields that changed (or would), each with C(from) and C(to).
      type: dict
    before:
      description: What the converter held before the task.
      type: dict
    config:
      description: What it holds after the task (in check mode, what it would hold).
      type: dict
    registers_written:
      description: The registers written, in the order of the write (not in check mode).
      type: list
      elements: int
    registers_to_write:
      description: In check mode, the registers that a run would write.
      type: list
      elements: int
    registers_not_written:
      description: After a write that failed partway, the registers that hold their old value.
      type: list
      elements: int
    registers_uncertain:
      description: After a write that failed partway, the register answered but not read back.
      type: list
      elements: int
    backup_path:
      description: The converter's backup file on the controller, with I(backup=true).
      type: str
"""

from ansible.module_utils.basic import AnsibleModule
from ansible_collections.orva.kx.plugins.module_utils.kx import (
    FAIL_ON, Fleet, FleetError, apply_changes, backup_options, build_defaults, build_entry,
    change_diff, check_timeout, config_options, entry_options, fails_host, failure_summary,
    link_options, partial_write_message, raw_params, stopped_message, timeout_options)


def argument_spec():
    options = dict(
        converters=dict(type="list", elements="dict", required=True, options=entry_options()),
        defaults=dict(type="dict", options=dict(link=link_options(), config=config_options())),
        jobs=dict(type="int"),
        orva_cli=dict(type="str", default="orva-cli"),
        fail_on=dict(type="str", default="any", choices=FAIL_ON),
    )
    options.update(backup_options())
    options.update(timeout_options())
    return options


def inventory_of(module):
    """The inventory of the task's options; fails the task with every bad value."""
    p = module.params
    raw = raw_params()
    defaults, problems = build_defaults(p["defaults"], raw.get("defaults"))
    entries = []
    raw_entries = raw.get("converters")
    if not isinstance(raw_entries, list) or len(raw_entries) != len(p["converters"]):
        raw_entries = [None] * len(p["converters"])
    for i, params in enumerate(p["converters"]):
        entry, more = build_entry(params, "converters[%d] (%s): " % (i, params["name"]),
                                  raw_entries[i])
        entries.append(entry)
        problems += more
    if isinstance(p["jobs"], bool):
        problems.append("jobs: %s is a boolean, not a number: give the lines taken at a time, "
                        "1 to 8" % ("true" if p["jobs"] else "false"))
    elif p["jobs"] is not None and not 1 <= p["jobs"] <= 8:
        problems.append("jobs: %d is out of range: the lines taken at a time are 1 to 8"
                        % p["jobs"])
    problems += check_timeout(p)
    if problems:
        module.fail_json(msg="; ".join(problems))
    inventory = {"converters": entries}
    if defaults:
        inventory["defaults"] = defaults
    return inventory


def outcome(entry, held, report, check_mode):
    """One converter's result from what it held and the plan's or the apply's report."""
    out = dict(name=entry["name"], model=entry["model"], before=held, changes={})
    if report is None:
        return out
    changes = report.get("changes") or {}
    out.update(status=report.get("status"), changes=changes, error=report.get("error"))
    if check_mode:
        out["registers_to_write"] = report.get("registers_to_write") or []
        out["changed"] = out["status"] == "would-change"
        out["failed"] = out["status"] not in ("unchanged", "would-change")
    else:
        out["registers_written"] = report.get("registers_written") or []
        out["failed"] = out["status"] not in ("changed", "unchanged")
        uncertain = report.get("registers_uncertain") or []
        out["changed"] = out["status"] == "changed" or bool(
            out["failed"] and (out["registers_written"] or uncertain))
        if out["failed"]:
            out["registers_not_written"] = report.get("registers_not_written") or []
            out["registers_uncertain"] = uncertain
            out["error"] = partial_write_message(report)
    if not out["failed"]:
        out["config"] = apply_changes(held, changes)
    return out


def main():
    module = AnsibleModule(argument_spec=argument_spec(), supports_check_mode=True)
    inventory = inventory_of(module)
    if not inventory["converters"]:
        # A PC without converters: nothing to read or write.
        module.exit_json(changed=False, converters=[])
    fleet = Fleet(module)
    jobs = ["--jobs", str(module.params["jobs"])] if module.params["jobs"] else []
    entries = inventory["converters"]
    # One run for the list: the plan or the apply reads each converter first and reports what it
    # held, and saves that read as its backup before anything is written to it.
    command = "plan" if module.check_mode else "apply"
    try:
        report = fleet.run(command, inventory, jobs, backups=module.params["backup"])
    except FleetError as e:
        module.fail_json(msg=str(e), converters=[], **e.result())

    results = {}
    saved = {}
    for e in entries:
        r = report.get(e["name"])
        if r is None or r["held"] is None:
            # Not read, so nothing was written.
            results[e["name"]] = dict(
                name=e["name"], model=e["model"], status=r.get("status") if r else "failed",
                changed=False, failed=True, changes={},
                error=(r.get("error") or r.get("status")) if r else "not in orva-cli's report")
            continue
        results[e["name"]] = outcome(e, r["held"], r, module.check_mode)
        if module.params["backup"] and r["backup"] is not None:
            saved[e["name"]] = r["backup"]
    converters = [results[e["name"]] for e in entries]
    result = dict(changed=any(c["changed"] for c in converters), converters=converters)
    if saved:
        result["__backup__"] = saved
    if module._diff:
        result["diff"] = [change_diff(c["changes"], c["name"]) for c in converters
                          if c["changes"]]
    failed = [c for c in converters if c["failed"]]
    if failed:
        summary = failure_summary(failed, len(converters), "failed")
        if fleet.stopped or fails_host(module.params["fail_on"], len(failed), len(converters)):
            module.fail_json(msg=stopped_message(fleet, summary), **result)
        module.warn(summary)
    module.exit_json(**result)


if __name__ == "__main__":
    main()
