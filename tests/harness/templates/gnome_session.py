# SPDX-License-Identifier: MIT
"""gnome-session's inhibitor calls: Inhibit(app_id, toplevel_xid, reason, flags) -> cookie, Uninhibit(cookie).

ListInhibitors() (ours, for tests) returns the held (cookie, app_id, reason, flags)."""
import dbus

BUS_NAME = 'org.gnome.SessionManager'
MAIN_OBJ = '/org/gnome/SessionManager'
MAIN_IFACE = 'org.gnome.SessionManager'
SYSTEM_BUS = False


def load(mock, parameters):
    mock.inhibitors = {}
    mock.next_cookie = 1
    mock.AddMethods(MAIN_IFACE, [
        ('Inhibit', 'susu', 'u',
         'cookie = self.next_cookie; self.next_cookie += 1; '
         'self.inhibitors[cookie] = (args[0], args[2], args[3]); ret = dbus.UInt32(cookie)'),
        ('Uninhibit', 'u', '', 'self.inhibitors.pop(int(args[0]), None)'),
        ('ListInhibitors', '', 'a(ussu)',
         'ret = [(dbus.UInt32(c), a, r, dbus.UInt32(f)) for c, (a, r, f) in sorted(self.inhibitors.items())]'),
    ])
