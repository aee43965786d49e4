# Tests of the orva.kx action plugin: where the backups go, under which names, and that the module's copy never reaches the result.
from __future__ import absolute_import, division, print_function

__metaclass__ = type

import json
import os
import re

import pytest

from ansible_collections.orva.kx.plugins.action.converter import ActionModule
from ansible.errors import AnsibleActionFail

try:
    from unittest.mock import MagicMock
except ImportError:
    from mock import MagicMock


def action(tmp_path, name, args, module_result):
    task = MagicMock()
    task.args = args
    task.action = name
    task.resolved_action = name
    task._role = None
    task.async_val = 0
    loader = MagicMock()
    loader.get_basedir.return_value = str(tmp_path / "playbooks")
    plugin = ActionModule(task, MagicMock(), MagicMock(), loader, MagicMock(), MagicMock())
    plugin._execute_module = MagicMock(return_value=dict(module_result))
    return plugin


SAVED = {"boiler-a": json.dumps({"Model": "KX-3916", "Presah": 200})}


def test_default_place_is_backup_beside_the_playbook_with_host_name_and_time(tmp_path):
    plugin = action(tmp_path, "orva.kx.converter", {"backup": True},
                    {"changed": False, "__backup__": SAVED})
    result = plugin.run(task_vars={"inventory_hostname": "boiler-pc"})
    assert "__backup__" not in result
    folder, name = os.path.split(result["backup_path"])
    assert folder == str(tmp_path / "playbooks" / "backup")
    # Sortable by time, and no colons, which Windows and SMB shares refuse.
    assert re.match(r"^boiler-pc_boiler-a\.\d{4}-\d\d-\d\dT\d\d-\d\d-\d\d\.json$", name)
    with open(result["backup_path"]) as f:
        assert json.load(f)["Presah"] == 200


@pytest.mark.parametrize("name, result, saved, paths", [
    ("orva.kx.converter", {"changed": True}, SAVED, {"backup_path": "boiler-a.json"}),
    ("orva.kx.converters",
     {"changed": True, "converters": [{"name": "a"}, {"name": "b"}, {"name": "c"}]},
     {"a": "{}", "c": "{}"}, {"a": "a.json", "c": "c.json"}),
])
def test_dir_path_and_filename_with_the_converters_name(tmp_path, name, result, saved, paths):
    folder = tmp_path / "deep" / "er"
    plugin = action(tmp_path, name, {"backup": True, "backup_options": {
        "dir_path": str(folder), "filename": "{name}.json"}}, dict(result, __backup__=saved))
    out = plugin.run(task_vars={})
    if "backup_path" in paths:
        assert out["backup_path"] == str(folder / paths["backup_path"])
    else:
        got = dict((c["name"], c.get("backup_path")) for c in out["converters"])
        assert got == {"a": str(folder / "a.json"), "b": None, "c": str(folder / "c.json")}
    assert sorted(os.listdir(str(folder))) == sorted(p for p in paths.values())


def test_without_backup_nothing_is_saved_and_the_copy_is_dropped(tmp_path):
    plugin = action(tmp_path, "orva.kx.converter", {}, {"changed": False, "__backup__": SAVED})
    result = plugin.run(task_vars={})
    assert "__backup__" not in result and "backup_path" not in result
    assert not (tmp_path / "playbooks").exists()


def test_a_failed_task_still_saves_what_was_read(tmp_path):
    plugin = action(tmp_path, "orva.kx.converter", {"backup": True},
                    {"failed": True, "msg": "write of register 15", "__backup__": SAVED})
    result = plugin.run(task_vars={})
    assert result["failed"] and os.path.exists(result["backup_path"])


def test_converters_filename_must_name_each_converter(tmp_path):
    plugin = action(tmp_path, "orva.kx.converters",
                    {"backup": True, "backup_options": {"filename": "plant.json"}}, {})
    with pytest.raises(AnsibleActionFail, match="must hold {name}"):
        plugin.run(task_vars={})
    plugin._execute_module.assert_not_called()


@pytest.mark.parametrize("name, args, where", [
    # A folder that cannot be made (a file in its way).
    ("orva.kx.converter", {"name": "boiler-a", "backup_options": {
        "dir_path": "{tmp}/file/sub"}}, "cannot keep the backups in {tmp}/file/sub"),
    # One converter's file name taken by a folder.
    ("orva.kx.converters", {"converters": [{"name": "a"}, {"name": "b"}], "backup_options": {
        "dir_path": "{tmp}/ok", "filename": "{{name}}.json"}},
     "the backup of b would replace the folder {tmp}/ok/b.json"),
])
def test_backups_that_cannot_be_kept_stop_the_task_before_the_module_runs(tmp_path, name, args,
                                                                          where):
    tmp = str(tmp_path)
    (tmp_path / "file").write_text("")
    (tmp_path / "ok" / "b.json").mkdir(parents=True)
    options = dict((k, v.format(tmp=tmp)) for k, v in args["backup_options"].items())
    plugin = action(tmp_path, name, dict(args, backup=True, backup_options=options),
                    {"changed": True, "__backup__": SAVED})
    result = plugin.run(task_vars={})
    assert result["failed"] and not result["changed"]
    assert where.format(tmp=tmp) in result["msg"]
    assert result["msg"].endswith("nothing was sent to the converters")
    plugin._execute_module.assert_not_called()
