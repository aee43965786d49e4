#!/usr/bin/python3
# Holds the orva.kx modules' link and configuration options to orva-cli's inventory schema: names, types, ranges and choices.
"""Usage: check_options.py ORVA_CLI COLLECTIONS_DIR

Reads `orva-cli schema inventory` (its $defs/link and $defs/config, whose fields refer to
`orva-cli schema config`) and compares with them, for every place the options appear in the
modules' documentation (ansible-doc --json) and argument specs, and with the ranges the modules
check: each schema key is an option (by name or alias) and each option a schema key; the types;
the choices; the minimum and maximum, also as the documentation states them. Prints each
difference and exits 1 when there is one."""
import json
import os
import subprocess
import sys

TYPES = {"integer": "int", "string": "str", "boolean": "bool"}


def schema(cli, name):
    return json.loads(subprocess.run([cli, "schema", name], check=True, capture_output=True,
                                     text=True).stdout)


def resolve(prop, config_schema):
    """The field that a reference into the configuration's schema names (its properties, or the
    dialogs' ranges of $defs/offered)."""
    ref = prop.get("$ref")
    if ref:
        prefix = "orva-config.schema.json#/"
        assert ref.startswith(prefix), ref
        found = config_schema
        for step in ref[len(prefix):].split("/"):
            found = found[step]
        return found
    return prop


def kind(prop):
    if "type" in prop:
        return TYPES[prop["type"]]
    return "str" if all(isinstance(v, str) for v in prop["enum"]) else "int"


def option_for(key, options):
    """The option named key, or having it as an alias."""
    for name, option in options.items():
        if name == key or key in option.get("aliases", []):
            return name, option
    return None, None


def compare(where, props, docs, arguments, ranges, config_schema):
    """Differences between the schema's properties and one place of the options."""
    problems = []
    seen = set()
    for key, prop in props.items():
        prop = resolve(prop, config_schema)
        name, doc = option_for(key, docs)
        if doc is None:
            problems.append("%s: %s is in the schema and not in the documentation" % (where, key))
            continue
        seen.add(name)
        argspec = arguments.get(name)
        if argspec is None:
            problems.append("%s: %s is documented and not in the argument spec" % (where, name))
            continue
        if key != name and key not in argspec.get("aliases", []):
            problems.append("%s: the argument spec lacks the alias %s of %s" % (where, key, name))
        want = kind(prop)
        for what, got in (("documentation", doc.get("type")), ("argument spec", argspec["type"])):
            if got != want:
                problems.append("%s: %s is %s in the %s, %s in the schema" % (where, key, got,
                                                                              what, want))
        choices = prop.get("enum")
        for what, got in (("documentation", doc.get("choices")),
                          ("argument spec", argspec.get("choices"))):
            if choices != got:
                problems.append("%s: %s has the choices %s in the %s, %s in the schema" % (
                    where, key, got, what, choices))
        if "minimum" in prop or "maximum" in prop:
            low, high = prop.get("minimum"), prop.get("maximum")
            checked = ranges.get(key)
            if checked is None or tuple(checked[:2]) != (low, high):
                problems.append("%s: the module checks %s against %s, the schema %s to %s" % (
                    where, key, checked and tuple(checked[:2]), low, high))
            text = " ".join(doc.get("description", []))
            if "%s to %s" % (low, high) not in text:
                problems.append("%s: the documentation of %s does not say %s to %s" % (
                    where, key, low, high))
        elif key in ranges:
            problems.append("%s: the module checks a range of %s, the schema has none" % (
                where, key))
    for name in set(docs) - seen:
        problems.append("%s: %s is documented and not in the schema" % (where, name))
    for name in set(arguments) - seen:
        problems.append("%s: %s is in the argument spec and not in the schema" % (where, name))
    return problems


def main():
    cli, collections = sys.argv[1], sys.argv[2]
    sys.path.insert(0, collections)
    from ansible_collections.orva.kx.plugins.module_utils import kx

    inventory = schema(cli, "inventory")
    config_schema = schema(cli, "config")
    link_props = inventory["$defs"]["link"]["properties"]
    config_props = inventory["$defs"]["config"]["properties"]
    env = dict(os.environ, ANSIBLE_COLLECTIONS_PATH=collections)
    modules = ["orva.kx.converter", "orva.kx.converters", "orva.kx.converter_info"]
    docs = json.loads(subprocess.run(["ansible-doc", "--json"] + modules, check=True,
                                     capture_output=True, text=True, env=env).stdout)

    problems = []
    places = [
        ("orva.kx.converter", ["link"], ["config"]),
        ("orva.kx.converters", ["converters", "link"], ["converters", "config"]),
        ("orva.kx.converters", ["defaults", "link"], ["defaults", "config"]),
        ("orva.kx.converter_info", ["link"], None),
        ("orva.kx.converter_info", ["converters", "link"], ["converters", "config"]),
        ("orva.kx.converter_info", ["defaults", "link"], ["defaults", "config"]),
    ]
    for module, link_path, config_path in places:
        for path, props, arguments, ranges in ((link_path, link_props, kx.LINK_SPEC,
                                              kx.LINK_RANGES),
                                             (config_path, config_props, kx.CONFIG_SPEC,
                                              kx.CONFIG_RANGES)):
            if path is None:
                continue
            options = docs[module]["doc"]["options"]
            for step in path[:-1]:
                options = options[step]["suboptions"]
            place = options[path[-1]].get("suboptions", {})
            problems += compare("%s %s" % (module, ".".join(path)), props, place, arguments, ranges,
                                config_schema)

    # What the schema says of the whole entry: its keys, its models, the KX-4916's modes.
    entry = inventory["$defs"]["converter"]
    entry_keys = set(entry["properties"])
    entry_options = set(kx.entry_options())
    if entry_keys != entry_options:
        problems.append("an entry's keys are %s in the schema, %s in the module" % (
            sorted(entry_keys), sorted(entry_options)))
    if entry["properties"]["model"]["enum"] != kx.MODELS:
        problems.append("the models are %s in the schema, %s in the module" % (
            entry["properties"]["model"]["enum"], kx.MODELS))
    tx_max = entry["then"]["properties"]["config"]["properties"]["TX_Mode"]["maximum"]
    if kx.KX4916_TX_MODES[1] != tx_max:
        problems.append("the KX-4916's highest transmitter mode is %s in the schema, %s in the "
                        "module" % (tx_max, kx.KX4916_TX_MODES[1]))
    note = resolve(config_props["Poznamka"], config_schema)["pattern"]
    if "{0,%d}" % kx.NOTE_LENGTH not in note:
        problems.append("the note's pattern %s does not hold %d characters" % (note,
                                                                            kx.NOTE_LENGTH))

    for problem in problems:
        print(problem)
    print("link and config options of %d places held to the schema: %s" % (
        len(places), "%d differences" % len(problems) if problems else "no difference"))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
