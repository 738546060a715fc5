# SPDX-License-Identifier: MIT
"""The freedesktop PowerManagement inhibitor: Inhibit(application, reason) -> cookie, UnInhibit(cookie)."""
import importlib.util
import os

BUS_NAME = 'org.freedesktop.PowerManagement'
MAIN_OBJ = '/org/freedesktop/PowerManagement/Inhibit'
MAIN_IFACE = 'org.freedesktop.PowerManagement.Inhibit'
SYSTEM_BUS = False


def load(mock, parameters):
    spec = importlib.util.spec_from_file_location(
        'cookie_inhibitors', os.path.join(os.path.dirname(__file__), 'cookie_inhibitors.py'))
    helpers = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(helpers)
    helpers.add_cookie_methods(mock, MAIN_IFACE, 'ss', (0, 1), 'UnInhibit', 'a(uss)')
