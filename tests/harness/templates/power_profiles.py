# SPDX-License-Identifier: MIT
"""power-profiles-daemon under its current bus name (the Debian package still uses the older one)."""
import dbus

BUS_NAME = 'org.freedesktop.UPower.PowerProfiles'
MAIN_OBJ = '/org/freedesktop/UPower/PowerProfiles'
MAIN_IFACE = 'org.freedesktop.UPower.PowerProfiles'
SYSTEM_BUS = True


def load(mock, parameters):
    mock.AddProperties(MAIN_IFACE, dbus.Dictionary({
        'ActiveProfile': parameters.get('ActiveProfile', 'balanced'),
        'PerformanceDegraded': '',
        'Profiles': dbus.Array([], signature='a{sv}'),
        'Actions': dbus.Array([], signature='s'),
    }, signature='sv'))
