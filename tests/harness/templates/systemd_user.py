# SPDX-License-Identifier: MIT
"""The systemd user manager's unit notices: Subscribe, and UnitNew / UnitRemoved emitted on request."""
import dbus

BUS_NAME = 'org.freedesktop.systemd1'
MAIN_OBJ = '/org/freedesktop/systemd1'
MAIN_IFACE = 'org.freedesktop.systemd1.Manager'
SYSTEM_BUS = False


def unit_path(name):
    escaped = ''.join(c if c.isalnum() else '_%02x' % ord(c) for c in name)
    return dbus.ObjectPath('/org/freedesktop/systemd1/unit/' + escaped)


def load(mock, _parameters):
    mock.AddMethods(MAIN_IFACE, [
        ('Subscribe', '', '', ''),
        ('Unsubscribe', '', '', ''),
    ])


@dbus.service.method('org.freedesktop.DBus.Mock', in_signature='s', out_signature='')
def AddUnit(self, name):
    self.EmitSignal(MAIN_IFACE, 'UnitNew', 'so', [name, unit_path(name)])


@dbus.service.method('org.freedesktop.DBus.Mock', in_signature='s', out_signature='')
def RemoveUnit(self, name):
    self.EmitSignal(MAIN_IFACE, 'UnitRemoved', 'so', [name, unit_path(name)])
