# Tests of the orva.kx common part: fields as the dialogs show them and orva-cli's messages made one.
from __future__ import absolute_import, division, print_function

__metaclass__ = type

import pytest

from ansible_collections.orva.kx.plugins.module_utils.kx import cli_message, readable


@pytest.mark.parametrize("fields, shown", [
    ({"TX_Mode": 0, "RX_Mode": 1}, {"TX mode": "ORVA", "RX mode": "RS-422"}),
    ({"TX_Mode": 3, "Baud": 8}, {"TX mode": "RTS", "Baud rate (Bd)": "115200"}),
    ({"Baud": 9, "Volitelna": 250000}, {"Baud rate (Bd)": "custom",
                                        "Custom baud rate (Bd)": "250000"}),
    ({"Delka": 0, "Parita": 0, "StopBity": 1}, {"Data bits": "5", "Parity bit": "no",
                                                "Stop bits": "2"}),
    # Codes that a converter set by other means may hold, outside the dialogs' lists.
    ({"Baud": 251, "TX_Mode": 4}, {"Baud rate (Bd)": "code 251", "TX mode": "code 4"}),
    ({"Presah": 200}, {"Hold time (ms)": "0.200"}),
    ({"Presah": 65535}, {"Hold time (ms)": "65.535"}),
    ({"Presah": 1}, {"Hold time (ms)": "0.001"}),
    ({"Poznamka": "Kotelna č. 2".ljust(45)}, {"Note": "Kotelna č. 2"}),
    ({"Poznamka": "   "}, {"Note": ""}),
])
def test_fields_as_the_dialogs_show_them(fields, shown):
    assert readable(fields) == shown


def test_the_dialogs_order():
    fields = dict((k, 0) for k in ("Poznamka", "Presah", "Volitelna", "StopBity", "Parita",
                                   "Delka", "Baud", "RX_Mode", "TX_Mode"))
    fields["Poznamka"] = ""
    assert list(readable(fields)) == ["TX mode", "RX mode", "Baud rate (Bd)", "Data bits",
                                      "Parity bit", "Stop bits", "Custom baud rate (Bd)",
                                      "Hold time (ms)", "Note"]


@pytest.mark.parametrize("err, message", [
    ('orva-cli: standard input: converters[0] "a": name: bad\n'
     'orva-cli: standard input: converters[1] "b": link: worse\n',
     'converters[0] "a": name: bad; converters[1] "b": link: worse'),
    ("COM port failure: Interface access error (113)\ndetail: no such device\n",
     "COM port failure: Interface access error (113); detail: no such device"),
    ("orva-cli: cannot read\n\n", "cannot read"),
    ("", ""),
])
def test_orva_clis_messages_made_one(err, message):
    assert cli_message(err) == message
