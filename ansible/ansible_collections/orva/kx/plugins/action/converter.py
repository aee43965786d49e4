# The controller side of orva.kx.converter and orva.kx.converters: runs the module and saves its backups on the controller.
from __future__ import absolute_import, division, print_function

__metaclass__ = type

import os
import tempfile
import time

from ansible.errors import AnsibleActionFail
from ansible.module_utils.common.text.converters import to_bytes
from ansible.module_utils.parsing.convert_bool import boolean
from ansible.plugins.action import ActionBase


class ActionModule(ActionBase):

    def _backup_folder(self, options):
        if options.get("dir_path"):
            return os.path.expanduser(options["dir_path"])
        if self._task._role is not None:
            return os.path.join(self._task._role._role_path, "backup")
        return os.path.join(self._loader.get_basedir(), "backup")

    @staticmethod
    def _save(folder, filename, text):
        """Writes the file whole or not at all: a temporary file beside it, renamed over it."""
        os.makedirs(folder, exist_ok=True)
        path = os.path.join(folder, filename)
        fd, partial = tempfile.mkstemp(prefix="." + filename + ".", dir=folder)
        try:
            with os.fdopen(fd, "wb") as f:
                f.write(to_bytes(text))
            os.chmod(partial, 0o644)
            os.replace(partial, path)
        except BaseException:
            os.unlink(partial)
            raise
        return path

    @staticmethod
    def _check_folder(folder):
        """Makes the folder when missing and tries a file in it: the reason why the backups
        cannot be kept there, None when they can."""
        try:
            os.makedirs(folder, exist_ok=True)
            fd, probe = tempfile.mkstemp(prefix=".orva-kx-probe.", dir=folder)
            os.close(fd)
            os.unlink(probe)
        except OSError as e:
            return e.strerror or str(e)
        return None

    @classmethod
    def _check_names(cls, folder, pattern, args, several):
        """The reason why a converter's backup file cannot be made under its name, None when
        each can."""
        entries = args.get("converters") if several else [args]
        for entry in entries if isinstance(entries, list) else []:
            name = entry.get("name") if isinstance(entry, dict) else None
            if not isinstance(name, str):
                continue
            path = os.path.join(folder, pattern.replace("{name}", name))
            if os.path.isdir(path):
                return "the backup of %s would replace the folder %s" % (name, path)
            if os.path.dirname(os.path.normpath(path)) != os.path.normpath(folder):
                why = cls._check_folder(os.path.dirname(path))
                if why:
                    return "the backup of %s goes to %s: %s" % (name, path, why)
        return None

    def run(self, tmp=None, task_vars=None):
        result = super(ActionModule, self).run(tmp, task_vars)
        del tmp
        task_vars = task_vars or {}
        args = self._task.args
        several = "converters" in (self._task.resolved_action or self._task.action)
        backup = boolean(args.get("backup", False), strict=False)
        options = args.get("backup_options") or {}
        if not isinstance(options, dict):
            raise AnsibleActionFail("backup_options must be a dictionary")
        pattern = options.get("filename")
        if backup and several and pattern and "{name}" not in pattern:
            raise AnsibleActionFail("backup_options.filename must hold {name}: "
                                    "orva.kx.converters saves one file per converter")

        folder = self._backup_folder(options) if backup else None
        if folder:
            # Before anything is sent: a converter whose backup cannot be kept is not written.
            why = self._check_folder(folder)
            if not why and pattern:
                why = self._check_names(folder, pattern, args, several)
            if why:
                result.update(failed=True, changed=False,
                              msg="cannot keep the backups in %s on the controller: %s; nothing "
                                  "was sent to the converters" % (folder, why))
                return result

        result.update(self._execute_module(module_name=self._task.resolved_action or
                                           self._task.action, module_args=args,
                                           task_vars=task_vars))
        saved = result.pop("__backup__", None)
        if not backup or not saved:
            return result
        # The local time, ISO 8601 with dashes for colons: names sort by time and are valid on
        # every file system (Windows and SMB shares take no colons).
        stamp = time.strftime("%Y-%m-%dT%H-%M-%S", time.localtime())
        host = task_vars.get("inventory_hostname", "localhost")
        paths = {}
        for name, text in saved.items():
            if pattern:
                filename = pattern.replace("{name}", name)
            else:
                filename = "%s_%s.%s.json" % (host, name, stamp)
            try:
                paths[name] = self._save(folder, filename, text)
            except OSError as e:
                result["failed"] = True
                result["msg"] = "cannot save the backup of %s in %s: %s" % (name, folder, e)
                return result
        if several:
            for entry in result.get("converters", []):
                if entry.get("name") in paths:
                    entry["backup_path"] = paths[entry["name"]]
        else:
            result["backup_path"] = next(iter(paths.values()))
        return result
