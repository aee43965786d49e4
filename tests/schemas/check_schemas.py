#!/usr/bin/env python3
"""The JSON Schemas against what the program makes and takes.

Checks each schema as a draft 2020-12 schema and against the text that orva-cli schema prints;
validates against its schema the JSON that orva-cli prints with simulated converters (read --json,
fleet plan/apply/backup --json, doctor --json, devices --json); and judges the tables of good and
bad configurations and inventories with the schemas (the configurations also with orva-cli write).

Usage: check_schemas.py BIN_DIR SOURCE_DIR
"""
import json
import os
import pathlib
import subprocess
import sys
import tempfile
import time

import jsonschema

BIN = pathlib.Path(sys.argv[1])
SRC = pathlib.Path(sys.argv[2])
CLI = str(BIN / "orva-cli")
failures = []
passed = 0


def check(ok, what):
    global passed
    if ok:
        passed += 1
    else:
        failures.append(what)
        print("FAIL:", what)


def schemas():
    found = {}
    for path in sorted((SRC / "schemas").glob("orva-*.schema.json")):
        found[path.name] = json.loads(path.read_text(encoding="utf-8"))
    return found


SCHEMAS = schemas()
STORE = {s["$id"]: s for s in SCHEMAS.values()}


def validator(name):
    """A validator of the schema that finds the other schemas by their $id; a name with "#" is a
    part of one ("config#/$defs/offered")."""
    file, _, part = name.partition("#")
    schema = SCHEMAS["orva-%s.schema.json" % file]
    if part:
        schema = {"$ref": schema["$id"] + "#" + part}
    try:
        import referencing  # jsonschema 4.18 and later
        registry = referencing.Registry().with_resources(
            (i, referencing.Resource.from_contents(s)) for i, s in STORE.items())
        return jsonschema.Draft202012Validator(schema, registry=registry)
    except ImportError:  # Debian 12's jsonschema 4.10
        resolver = jsonschema.RefResolver.from_schema(schema, store=STORE)
        return jsonschema.Draft202012Validator(schema, resolver=resolver)


def problems(name, instance):
    return [e.message for e in validator(name).iter_errors(instance)]


def run(args, stdin=None, env=None, cwd=None):
    return subprocess.run([CLI] + args, input=stdin, capture_output=True, timeout=120,
                          env=env, cwd=cwd)


def valid_report(name, args, env=None, statuses=(0,)):
    """Runs orva-cli, validates its JSON output against the schema; returns the report."""
    p = run(args, env=env)
    check(p.returncode in statuses, "%s: exit %d: %s" % (args, p.returncode, p.stderr.decode()))
    try:
        report = json.loads(p.stdout)
    except ValueError as e:
        check(False, "%s: no JSON (%s): %r" % (args, e, p.stdout[:200]))
        return None
    found = problems(name, report)
    check(not found, "%s: the output is not as the %s schema says: %s" % (args, name, found))
    return report


def schemas_are_what_the_program_prints():
    listed = run(["schema"]).stdout.decode().split("\n")
    names = [line.split()[0] for line in listed if line.strip()]
    check(sorted("orva-%s.schema.json" % n for n in names) == sorted(SCHEMAS),
          "orva-cli schema lists %s, the folder holds %s" % (names, sorted(SCHEMAS)))
    for file, schema in SCHEMAS.items():
        jsonschema.Draft202012Validator.check_schema(schema)
        check(schema.get("$schema") == "https://json-schema.org/draft/2020-12/schema",
              file + ": not draft 2020-12")
        check(schema.get("$id", "").endswith("/" + file), file + ": its $id does not name it")
        printed = run(["schema", file[len("orva-"):-len(".schema.json")]])
        check(printed.returncode == 0 and printed.stdout == (SRC / "schemas" / file).read_bytes(),
              file + ": orva-cli schema prints something else")


def config_table(device):
    table = json.loads((SRC / "tests/schemas/configs.json").read_text(encoding="utf-8"))
    with tempfile.TemporaryDirectory() as d:
        for case in table["cases"]:
            what = "configuration \"%s\"" % case["what"]
            # The schema takes what a converter may hold; its $defs/offered what the dialogs offer.
            schema_says = not problems("config", case["config"])
            offered_says = not problems("config#/$defs/offered", case["config"])
            held = case["valid"] or case.get("force", False)
            if "schema_cannot" in case:
                check(schema_says and offered_says,
                      what + ": the schema refuses it now; drop schema_cannot")
            else:
                check(schema_says == held,
                      "%s: the schema says %s, the table %s" % (what, schema_says, held))
                check(offered_says == case["valid"], "%s: $defs/offered says %s, the table %s" % (
                    what, offered_says, case["valid"]))
            config = case["config"]
            model = case.get("model") or (config.get("Model") if isinstance(config, dict) else None)
            if not isinstance(model, str) or model not in ("KX-3916", "KX-4916", "KX-4958"):
                model = "KX-3916"
            file = os.path.join(d, "c.json")
            with open(file, "w", encoding="utf-8") as f:
                json.dump(config, f, ensure_ascii=False)
            # A good file is written (0; --force for a model the simulator is not); a bad one is
            # refused before anything is sent (2). --force would write a bad one as it is saved.
            p = run(["--device", device, "write", model, file] + (["--force"] if case["valid"] else []))
            check(p.returncode == (0 if case["valid"] else 2),
                  "%s: write %s gave %d: %s" % (what, model, p.returncode, p.stderr.decode()))
            if case.get("force"):
                p = run(["--device", device, "write", model, file, "--force"])
                check(p.returncode == 0, "%s: write %s --force gave %d: %s" % (
                    what, model, p.returncode, p.stderr.decode()))


def held_beyond_the_dialogs(d):
    """What a converter set by other means prints and saves is a configuration as the schema
    says, and the backup puts it back."""
    kx4 = d + "/kx4"
    p = run(["--device", kx4, "read", "KX-4916", "--json"])
    check(p.returncode == 0, "read of odd values: " + p.stderr.decode())
    try:
        config = json.loads(p.stdout)
    except ValueError:
        config = None
    check(config and config.get("NevyuziteBity") == 240, "read of odd values: %r" % p.stdout)
    check(not problems("config", config), "read --json of odd values: %s" %
          problems("config", config))
    check(problems("config#/$defs/offered", config), "read --json of odd values: the dialogs' "
          "ranges take them")
    inventory = {"converters": [{"name": "odd", "model": "KX-4916",
                                 "link": {"device": kx4, "timeout": 100}}]}
    path = os.path.join(d, "odd-inventory.json")
    with open(path, "w", encoding="utf-8") as f:
        json.dump(inventory, f)
    report = valid_report("fleet-report", ["fleet", "backup", path, "--out", d + "/odd",
                                           "--json"])
    try:
        with open(d + "/odd/odd.json", encoding="utf-8") as f:
            backup = json.load(f)
    except (OSError, ValueError) as e:
        check(False, "backup of odd values: %s" % e)
        return
    check(backup == config, "backup %s, read --json %s" % (backup, config))
    check(not problems("config", backup), "backup of odd values: %s" % problems("config", backup))
    check(report and report["converters"][0]["before"] == config,
          "backup: before %s" % (report and report["converters"][0]["before"]))
    # Put back onto the third converter, then read as it was.
    kx3 = d + "/kx3"
    p = run(["--device", kx3, "write", "KX-4916", d + "/odd/odd.json", "--force"])
    check(p.returncode == 0, "write --force of the backup: " + p.stderr.decode())
    again = run(["--device", kx3, "read", "KX-4916", "--json"])
    check(again.stdout == run(["--device", kx4, "read", "KX-4916", "--json"]).stdout,
          "the backup put back reads %r" % again.stdout)
    p = run(["--device", kx3, "verify", "KX-4916", d + "/odd/odd.json", "--force"])
    check(p.returncode == 0, "verify --force of the backup: %s" % p.stdout.decode())


def inventory_table():
    table = json.loads((SRC / "tests/schemas/inventories.json").read_text(encoding="utf-8"))
    for case in table["cases"]:
        what = "inventory \"%s\"" % case["what"]
        schema_says = not problems("inventory", case["inventory"])
        if "schema_cannot" in case:
            check(schema_says, what + ": the schema refuses it now; drop schema_cannot")
        else:
            check(schema_says == case["valid"],
                  "%s: the schema says %s, the table %s: %s" % (
                      what, schema_says, case["valid"], problems("inventory", case["inventory"])))


def main():
    schemas_are_what_the_program_prints()
    inventory_table()
    sims = []
    with tempfile.TemporaryDirectory() as d:
        try:
            # The fourth converter was set by other means: values that no dialog offers, and bits
            # of register 59 that no field covers.
            odd = {"TX_Mode": 3, "RX_Mode": 1, "Baud": 251, "Parita": 254, "Delka": 7,
                   "StopBity": 255, "Volitelna": 16777215, "Presah": 65535,
                   "Poznamka": "\u0081 odd", "NevyuziteBity": 240}
            with open(os.path.join(d, "odd.json"), "w", encoding="utf-8") as f:
                json.dump(odd, f)
            for n, ident, more in ((1, "KX-3916 1.00", []), (2, "KX-4958 1.00", []),
                                   (3, "KX-3916 1.00", []),
                                   (4, "KX-4916 1.00", ["--config", d + "/odd.json"])):
                sims.append(subprocess.Popen(
                    [str(BIN / "orva-sim"), "--ident", ident, "--link", "%s/kx%d" % (d, n)] + more,
                    stdout=subprocess.DEVNULL))
            for n in (1, 2, 3, 4):
                for _ in range(100):
                    if os.path.exists("%s/kx%d" % (d, n)):
                        break
                    time.sleep(0.05)
            kx1, kx2 = d + "/kx1", d + "/kx2"

            # read --json, and the configuration it prints taken back by write.
            p = run(["--device", kx1, "read", "KX-3916", "--json"])
            check(p.returncode == 0, "read: " + p.stderr.decode())
            config = json.loads(p.stdout)
            check(not problems("config", config), "read --json: %s" % problems("config", config))
            config_table(kx1)
            held_beyond_the_dialogs(d)

            # The fleet: a change of each kind of value, a converter that cannot be reached, and
            # a converter of another model.
            inventory = {
                "defaults": {"link": {"timeout": 100, "repetitions": 0}, "config": {"Presah": 400}},
                "converters": [
                    {"name": "boiler-a", "model": "KX-3916", "link": {"device": kx1},
                     "config": {"Poznamka": "Kotelna – linka A"}},
                    {"name": "gate-2", "model": "KX-4958", "link": {"device": kx2, "address": 0}},
                    {"name": "nowhere", "model": "KX-3916",
                     "link": {"device": d + "/absent"}},
                    {"name": "other", "model": "KX-4916", "link": {"device": d + "/kx3"}},
                ]}
            check(not problems("inventory", inventory), "the fleet's inventory: %s" %
                  problems("inventory", inventory))
            path = os.path.join(d, "plant.json")
            with open(path, "w", encoding="utf-8") as f:
                json.dump(inventory, f, ensure_ascii=False)
            held = json.loads(run(["--device", kx1, "read", "KX-3916", "--json"]).stdout)
            plan = valid_report("fleet-report", ["fleet", "plan", path, "--json"], statuses=(1,))
            if plan:
                statuses = [c["status"] for c in plan["converters"]]
                check(statuses == ["would-change", "would-change", "failed", "failed"],
                      "plan: %s" % statuses)
                # The model each identification names; none for the converter not reached.
                identified = [c["identified_model"] for c in plan["converters"]]
                check(identified == ["KX-3916", "KX-4958", None, "KX-3916"],
                      "plan: identified models %s" % identified)
                # What a converter held is read --json's form: a configuration file.
                before = plan["converters"][0]["before"]
                check(before == held, "plan: before %s, read --json %s" % (before, held))
                check(not problems("config", before), "plan: before: %s" %
                      problems("config", before))
                check([c["before"] for c in plan["converters"][2:]] == [None, None],
                      "plan: before of converters not read: %s" % plan["converters"][2:])
            valid_report("fleet-report", ["fleet", "apply", path, "--json", "--out",
                                          d + "/applied"], statuses=(1,))
            valid_report("fleet-report", ["fleet", "backup", path, "--out", d + "/backups",
                                          "--json"], statuses=(1,))

            # The doctor and the device list, of one device and of a machine with a USB adapter.
            root = os.path.join(d, "root")
            os.makedirs(root + "/dev/serial/by-id")
            open(root + "/dev/ttyUSB0", "w").close()
            os.symlink("../../ttyUSB0", root + "/dev/serial/by-id/usb-FTDI_FT232R_A1-if00-port0")
            env = dict(os.environ, ORVA_SYSROOT=root)
            valid_report("doctor-report", ["doctor", "--device", kx1, "--json"], statuses=(0, 1))
            report = valid_report("doctor-report", ["doctor", "--json"], env=env, statuses=(0, 1))
            check(report and report["devices"], "doctor --json: no device in %s" % report)
            report = valid_report("devices-report", ["devices", "--json"], env=env)
            check(report and report["devices"], "devices --json: no device in %s" % report)
        finally:
            for s in sims:
                s.terminate()
            for s in sims:
                s.wait(timeout=10)
    print("schemas: %d passed, %d failed" % (passed, len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
