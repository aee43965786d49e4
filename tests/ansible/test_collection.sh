#!/usr/bin/env bash
# Tests the orva.kx collection on a copy of it: ansible-test sanity, units or integration, ansible-lint, or its options against orva-cli's schema.
# Usage: tests/ansible/test_collection.sh sanity|units|integration|lint|options BIN_DIR SOURCE_DIR
# BIN_DIR holds orva-cli and orva-sim (the integration targets find them in PATH). ansible-test
# wants the collection in .../ansible_collections/orva/kx and writes into it, so each run works
# on its own copy, with its own HOME for ansible-test's virtual environments and caches.
set -euo pipefail
mode="$1"
bin=$(cd "$2" && pwd)
source_dir=$(cd "$3" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
dir=$(mktemp -d "${TMPDIR:-/tmp}/orva-ansible.XXXXXX")
trap 'rm -rf "$dir"' EXIT

collection="$dir/ansible_collections/orva/kx"
mkdir -p "$dir/ansible_collections/orva" "$dir/home"
cp -r "$source_dir/ansible/ansible_collections/orva/kx" "$collection"
rm -rf "$collection/tests/output"
export HOME="$dir/home" PATH="$bin:/usr/bin:$PATH" ANSIBLE_NOCOLOR=1 ANSIBLE_FORCE_COLOR=0
export ANSIBLE_COLLECTIONS_PATH="$dir"
cd "$collection"

case "$mode" in
sanity)
    # changelog needs antsibull-changelog, which Debian does not package (the collection's
    # README says so); changelogs/changelog.yaml is checked by check_changelog.py instead.
    /usr/bin/python3 "$here/sanity_venvs.py"
    ansible-test sanity --local --python 3.11 --skip-test changelog
    /usr/bin/python3 "$here/check_changelog.py" changelogs/changelog.yaml galaxy.yml
    ;;
units)
    ansible-test units --local --python 3.11
    ;;
integration)
    # ansible-test hands the targets only PATH, HOME and a few more of the environment; the
    # sanitizers' options (a sanitizer build's suppressions) reach orva-cli and orva-sim through
    # wrappers found first in PATH.
    mkdir "$dir/bin"
    for program in orva-cli orva-sim; do
        {
            echo '#!/usr/bin/env bash'
            echo "# $program with the environment of the test run."
            for var in ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS TSAN_OPTIONS; do
                [ -z "${!var:-}" ] || printf 'export %s=%q\n' "$var" "${!var}"
            done
            printf 'exec %q "$@"\n' "$bin/$program"
        } > "$dir/bin/$program"
        chmod +x "$dir/bin/$program"
    done
    PATH="$dir/bin:$PATH" ansible-test integration --local --python 3.11
    ;;
lint)
    # Debian's ansible-lint, offline, on the collection, its examples and targets. It loads each
    # module to check the tasks' options, and a module imports the collection's module_utils.
    PYTHONPATH="$dir" ansible-lint --offline -p --nocolor
    ;;
options)
    /usr/bin/python3 "$here/check_options.py" "$bin/orva-cli" "$dir"
    ;;
*)
    echo "unknown mode: $mode" >&2
    exit 2
    ;;
esac
