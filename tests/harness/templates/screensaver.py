# SPDX-License-Identifier: MIT
"""org.freedesktop.ScreenSaver's inhibitor: Inhibit(application, reason) -> cookie, UnInhibit(cookie)."""
import importlib.util
import os

BUS_NAME = 'org.freedesktop.ScreenSaver'
MAIN_OBJ = '/org/freedesktop/ScreenSaver'
MAIN_IFACE = 'org.freedesktop.ScreenSaver'
SYSTEM_BUS = False


def load(mock, parameters):
    spec = importlib.util.spec_from_file_location(
        'cookie_inhibitors', os.path.join(os.path.dirname(__file__), 'cookie_inhibitors.py'))
    helpers = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(helpers)
    helpers.add_cookie_methods(mock, MAIN_IFACE, 'ss', (0, 1), 'UnInhibit', 'a(uss)')
