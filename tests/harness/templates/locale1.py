# SPDX-License-Identifier: MIT
"""localed's keyboard settings: the X11Layout and X11Variant properties (parameters of the same names)."""
import dbus

BUS_NAME = 'org.freedesktop.locale1'
MAIN_OBJ = '/org/freedesktop/locale1'
MAIN_IFACE = 'org.freedesktop.locale1'
SYSTEM_BUS = True


def load(mock, parameters):
    mock.AddProperties(MAIN_IFACE, {
        'X11Layout': dbus.String(parameters.get('X11Layout', 'us')),
        'X11Variant': dbus.String(parameters.get('X11Variant', '')),
        'X11Model': dbus.String('pc105'),
        'X11Options': dbus.String(''),
    })
