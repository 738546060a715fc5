# SPDX-License-Identifier: MIT
"""gnome-session's inhibitor calls: Inhibit(app_id, toplevel_xid, reason, flags) -> cookie, Uninhibit(cookie).

ListInhibitors() (ours, for tests) returns the held (cookie, app_id, reason, flags)."""
import importlib.util
import os

BUS_NAME = 'org.gnome.SessionManager'
MAIN_OBJ = '/org/gnome/SessionManager'
MAIN_IFACE = 'org.gnome.SessionManager'
SYSTEM_BUS = False


def load(mock, parameters):
    spec = importlib.util.spec_from_file_location(
        'cookie_inhibitors', os.path.join(os.path.dirname(__file__), 'cookie_inhibitors.py'))
    helpers = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(helpers)
    helpers.add_cookie_methods(mock, MAIN_IFACE, 'susu', (0, 2, 3), 'Uninhibit', 'a(ussu)')
