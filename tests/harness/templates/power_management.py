# SPDX-License-Identifier: MIT
"""The freedesktop PowerManagement inhibitor: Inhibit(application, reason) -> cookie, UnInhibit(cookie)."""
import dbus

BUS_NAME = 'org.freedesktop.PowerManagement'
MAIN_OBJ = '/org/freedesktop/PowerManagement/Inhibit'
MAIN_IFACE = 'org.freedesktop.PowerManagement.Inhibit'
SYSTEM_BUS = False


def load(mock, parameters):
    mock.inhibitors = {}
    mock.next_cookie = 1
    mock.AddMethods(MAIN_IFACE, [
        ('Inhibit', 'ss', 'u',
         'cookie = self.next_cookie; self.next_cookie += 1; '
         'self.inhibitors[cookie] = (args[0], args[1]); ret = dbus.UInt32(cookie)'),
        ('UnInhibit', 'u', '', 'self.inhibitors.pop(int(args[0]), None)'),
        ('ListInhibitors', '', 'a(uss)',
         'ret = [(dbus.UInt32(c), a, r) for c, (a, r) in sorted(self.inhibitors.items())]'),
    ])
