#!/usr/bin/python3
# Lays out ansible-test's sanity virtual environments from Debian's Python packages, so that ansible-test sanity runs offline.
"""ansible-test sanity installs each test's requirements with pip into a virtual environment
under ~/.ansible/test/venv/, named by a hash of the pip commands, and takes an environment that
is already there (its marker.txt) as it is. This lays them out before the run: the import test's
as clean environments holding only the packages its requirements name (linked from the
system's), every other one over the system's site-packages (the Debian packages ansible-lint,
pylint, yamllint, python3-pycodestyle and python3-voluptuous).

Run it from the collection's folder with the Python of ansible-test; HOME says where."""
import glob
import os
import subprocess
import sys

from ansible_test._internal.commands.sanity import hash_pip_commands
from ansible_test._internal.host_configs import NativePythonConfig
from ansible_test._internal.python_requirements import collect_requirements

VERSION = "%d.%d" % sys.version_info[:2]
SYSTEM = "/usr/lib/python3/dist-packages"
# The import test's environments: the modules' imports are tried with nothing else present.
CLEAN = {
    "import.module": [],
    "import.plugin": ["yaml", "_yaml", "jinja2", "markupsafe"],
}
SYSTEM_SITE = ["ansible-doc", "import", "integration-aliases", "pep8", "pylint",
               "runtime-metadata", "validate-modules", "yamllint"]


def lay_out(name, clean_packages):
    python = NativePythonConfig(version=VERSION, path=sys.executable)
    commands = collect_requirements(python=python, controller=True, virtualenv=False,
                                    command=None, ansible=False, cryptography=False,
                                    coverage=False, minimize=name.startswith("import."),
                                    sanity=name)
    label = "sanity." + name if commands else "sanity"
    path = os.path.expanduser(os.path.join("~/.ansible/test/venv", label, VERSION,
                                           hash_pip_commands(commands)))
    if os.path.exists(os.path.join(path, "marker.txt")):
        return
    venv = [sys.executable, "-m", "venv", "--without-pip"]
    if clean_packages is None:
        venv.append("--system-site-packages")
    subprocess.run(venv + [path], check=True)
    if clean_packages:
        site = os.path.join(path, "lib", "python" + VERSION, "site-packages")
        for package in clean_packages:
            for found in glob.glob(os.path.join(SYSTEM, package)) + \
                    glob.glob(os.path.join(SYSTEM, package + ".*.so")):
                os.symlink(found, os.path.join(site, os.path.basename(found)))
    with open(os.path.join(path, "meta.install.json"), "w") as f:
        f.write("[]")
    with open(os.path.join(path, "meta.yaml.json"), "w") as f:
        f.write("true")
    with open(os.path.join(path, "marker.txt"), "w"):
        pass


def main():
    for name, packages in CLEAN.items():
        lay_out(name, packages)
    for name in SYSTEM_SITE:
        lay_out(name, None)


if __name__ == "__main__":
    main()
