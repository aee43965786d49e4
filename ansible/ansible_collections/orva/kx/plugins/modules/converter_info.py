#!/usr/bin/python
# The orva.kx.converter_info module: the identification and configuration of KX converters, read through orva-cli; writes nothing.
from __future__ import absolute_import, division, print_function

__metaclass__ = type

DOCUMENTATION = r"""
---
module: converter_info
short_description: Read the identification and configuration of KX serial-line converters
description:
  - Reads one converter (I(name), I(model), I(link)) or a list of them (I(converters), as
    M(orva.kx.converters) takes them, with I(defaults)) on the managed host and returns what
    each identifies as and the configuration it holds. Nothing is written.
  - One C(orva-cli fleet backup) run reads them all, the converters of different lines side by
    side; its report gives each converter's identification and the configuration it holds.
  - A converter that identifies as another model than the one given, or as none, is read as the
    model given, with C(orva-cli)'s warning; I(identifies_as) is the model that C(orva-cli)
    found its identification to name.
  - I(config) and I(force) of the entries are accepted and not used, so a host's list of
    converters serves as it is.
version_added: "1.50.0"
author:
  - ORVA developers (@orva-developers)
extends_documentation_fragment:
  - ansible.builtin.action_common_attributes
  - orva.kx.kx
  - orva.kx.kx.link
  - orva.kx.kx.entries
  - orva.kx.kx.fail_on
attributes:
  check_mode:
    support: full
    details: The module writes nothing, so it runs as it is.
  diff_mode:
    support: none
  platform:
    platforms: posix
options:
  name:
    description:
      - The converter's name, for one converter (with I(model) and I(link)).
    type: str
  model:
    description: The converter's model, for one converter.
    type: str
    choices: [KX-3916, KX-4916, KX-4958]
seealso:
  - module: orva.kx.converter
  - module: orva.kx.converters
"""

EXAMPLES = r"""
- name: What the boiler house converter holds
  orva.kx.converter_info:
    name: boiler-a
    model: KX-3916
    link: {device: /dev/ttyUSB0, address: 3}
  register: boiler

- name: Its hold time in ms
  ansible.builtin.debug:
    msg: "{{ boiler.config.Presah / 1000 }}"

- name: Every converter of the PC, as host_vars lists them
  orva.kx.converter_info:
    converters: "{{ kx_converters }}"
  register: held
"""

RETURN = r"""
identification:
  description: What the converter answers to the identification, its type and version; on a
    second line the interface module's or card's own identity when the link has one.
  type: str
  returned: for one converter whose link opened (also when it then fails)
  sample: KX-3916  v.1.00
identifies_as:
  description: The model its identification names, as C(orva-cli) found it (in any letters,
    C(kx-3916  v.1.00) names the KX-3916); none when it names no known model.
  type: str
  returned: for one converter whose link opened (also when it then fails)
  sample: KX-3916
config:
  description: The configuration the converter holds, as C(orva-cli read --json) gives it.
  type: dict
  returned: for one converter that was read
  sample: {"TX_Mode": 0, "RX_Mode": 0, "Baud": 4, "Parita": 1, "Delka": 3, "StopBity": 0,
           "Volitelna": 9600, "Presah": 200, "Poznamka": "Boiler house, line A"}
converters:
  description: Each converter of I(converters), in their order.
  type: list
  elements: dict
  returned: for a list
  contains:
    name:
      description: The converter's name.
      type: str
    model:
      description: The model given.
      type: str
    identification:
      description: What the converter answers to the identification.
      type: str
    identifies_as:
      description: The model its identification names.
      type: str
    config:
      description: The configuration it holds.
      type: dict
    failed:
      description: Whether it could not be read.
      type: bool
    error:
      description: Why it could not be read.
      type: str
"""

from ansible.module_utils.basic import AnsibleModule
from ansible_collections.orva.kx.plugins.module_utils.kx import (
    FAIL_ON, MODELS, Fleet, FleetError, build_defaults, build_entry, check_timeout,
    config_options, entry_options, fails_host, failure_summary, identification, link_options,
    raw_params, stopped_message, timeout_options)


def main():
    module = AnsibleModule(
        argument_spec=dict(
            name=dict(type="str"),
            model=dict(type="str", choices=MODELS),
            link=link_options(),
            converters=dict(type="list", elements="dict", options=entry_options()),
            defaults=dict(type="dict", options=dict(link=link_options(),
                                                    config=config_options())),
            orva_cli=dict(type="str", default="orva-cli"),
            fail_on=dict(type="str", default="any", choices=FAIL_ON),
            **timeout_options()
        ),
        mutually_exclusive=[("name", "converters"), ("link", "converters"),
                            ("name", "defaults")],
        required_one_of=[("name", "converters")],
        required_together=[("name", "model")],
        supports_check_mode=True,
    )
    p = module.params
    single = p["name"] is not None
    if single:
        given = [dict(name=p["name"], model=p["model"], link=p["link"])]
    else:
        given = p["converters"]
    raw = raw_params()
    raw_given = [raw] if single else raw.get("converters")
    if not isinstance(raw_given, list) or len(raw_given) != len(given):
        raw_given = [None] * len(given)
    defaults, problems = build_defaults(p["defaults"], raw.get("defaults"))
    problems += check_timeout(p)
    entries = []
    for i, params in enumerate(given):
        # What is wanted does not matter for a read.
        raw_link = raw_given[i].get("link") if isinstance(raw_given[i], dict) else None
        entry, more = build_entry(dict(params, config=None, force=False),
                                  "" if single else "converters[%d] (%s): " % (i, params["name"]),
                                  dict(link=raw_link))
        entries.append(entry)
        problems += more
    if problems:
        module.fail_json(msg="; ".join(problems))
    inventory = {"converters": entries}
    if defaults:
        inventory["defaults"] = defaults

    if not entries:
        module.exit_json(changed=False, converters=[])
    fleet = Fleet(module, single=single)
    try:
        report = fleet.run("backup", inventory)
    except FleetError as e:
        module.fail_json(msg=str(e))
    found = []
    for entry in inventory["converters"]:
        r = report.get(entry["name"])
        out = dict(name=entry["name"], model=entry["model"], failed=True)
        if r is None:
            out["error"] = "not in orva-cli's report"
        else:
            text, kind = identification(r)
            if text is not None:
                out.update(identification=text, identifies_as=kind)
            if r["held"] is None:
                out["error"] = r.get("error") or r.get("status")
            else:
                out.update(config=r["held"], failed=False)
        found.append(out)

    if single:
        result = dict((k, v) for k, v in found[0].items() if k not in ("name", "model", "failed"))
        if found[0]["failed"]:
            module.fail_json(msg=stopped_message(fleet, result.pop("error")), **result)
        module.exit_json(changed=False, **result)
    failed = [c for c in found if c["failed"]]
    if failed:
        summary = failure_summary(failed, len(found), "could not be read")
        if fleet.stopped or fails_host(p["fail_on"], len(failed), len(found)):
            module.fail_json(msg=stopped_message(fleet, summary), converters=found)
        module.warn(summary)
    module.exit_json(changed=False, converters=found)


if __name__ == "__main__":
    main()
