# The controller side of orva.kx.converters: the one of orva.kx.converter, which saves a backup per converter.
from __future__ import absolute_import, division, print_function

__metaclass__ = type

from ansible_collections.orva.kx.plugins.action.converter import ActionModule  # noqa: F401 pylint: disable=unused-import
