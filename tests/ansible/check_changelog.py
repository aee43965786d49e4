#!/usr/bin/python3
# Checks the collection's changelogs/changelog.yaml as antsibull-changelog reads it, since ansible-test's changelog test needs antsibull-changelog, which Debian lacks.
"""Usage: check_changelog.py CHANGELOG_YAML GALAXY_YML (from the collection's folder)

The release of galaxy.yml's version is there; every release has a date and only sections that
changelogs/config.yaml names, each a list of texts; every module of plugins/modules/ is
introduced by exactly one release, with its short description. Prints each fault; exit 1 if any."""
import os
import re
import sys

import yaml


def main():
    changelog = yaml.safe_load(open(sys.argv[1]))
    galaxy = yaml.safe_load(open(sys.argv[2]))
    config = yaml.safe_load(open(os.path.join(os.path.dirname(sys.argv[1]), "config.yaml")))
    sections = {name for name, _ in config["sections"]}
    sections |= {config["prelude_section_name"], config["trivial_section_name"]}
    faults = []
    releases = changelog.get("releases") or {}
    if set(changelog) - {"ancestor", "releases"}:
        faults.append("unknown keys %s" % sorted(set(changelog) - {"ancestor", "releases"}))
    if str(galaxy["version"]) not in releases:
        faults.append("no release %s, galaxy.yml's version" % galaxy["version"])
    introduced = {}
    for version, release in releases.items():
        if not re.match(r"^\d+\.\d+\.\d+$", str(version)):
            faults.append("%s: not a version" % version)
        if not re.match(r"^\d{4}-\d\d-\d\d$", str(release.get("release_date", ""))):
            faults.append("%s: no release_date" % version)
        for section, entries in (release.get("changes") or {}).items():
            if section not in sections:
                faults.append("%s: unknown section %s" % (version, section))
            if section == config["prelude_section_name"]:
                entries = [entries]
            if not all(isinstance(e, str) and e.strip() for e in entries):
                faults.append("%s: %s holds something other than texts" % (version, section))
        for module in release.get("modules") or []:
            if set(module) != {"name", "description", "namespace"}:
                faults.append("%s: module entry %s" % (version, module))
            introduced.setdefault(module["name"], []).append(version)
    modules = {os.path.splitext(f)[0] for f in os.listdir("plugins/modules")
               if f.endswith(".py") and not f.startswith("_")}
    for name in sorted(modules | set(introduced)):
        if len(introduced.get(name, [])) != 1:
            faults.append("module %s is introduced by %s" % (name, introduced.get(name, "none")))
    for fault in faults:
        print("changelog.yaml: " + fault)
    print("changelog.yaml: %d releases, %d modules: %s" % (
        len(releases), len(introduced), "%d faults" % len(faults) if faults else "no fault"))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
