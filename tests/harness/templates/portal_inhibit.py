# SPDX-License-Identifier: MIT
"""The Inhibit portal: Inhibit(window, flags, options) -> request handle; Request.Close() on the handle ends it."""
import dbus

BUS_NAME = 'org.freedesktop.portal.Desktop'
MAIN_OBJ = '/org/freedesktop/portal/desktop'
MAIN_IFACE = 'org.freedesktop.portal.Inhibit'
SYSTEM_BUS = False


def load(mock, parameters):
    mock.inhibitors = {}
    mock.next_handle = 1
    mock.AddMethods(MAIN_IFACE, [
        ('Inhibit', 'sua{sv}', 'o',
         'n = self.next_handle; self.next_handle += 1; '
         'path = "/org/freedesktop/portal/desktop/request/test/t%d" % n; '
         'self.inhibitors[path] = (int(args[1]), str(args[2].get("reason", ""))); '
         'self.AddObject(path, "org.freedesktop.portal.Request", {}, '
         '[("Close", "", "", "objects[\\"/org/freedesktop/portal/desktop\\"].inhibitors.pop(self.path, None)")]); '
         'ret = dbus.ObjectPath(path)'),
        ('ListInhibitors', '', 'a(ous)',
         'ret = [(dbus.ObjectPath(p), dbus.UInt32(f), r) for p, (f, r) in sorted(self.inhibitors.items())]'),
    ])
