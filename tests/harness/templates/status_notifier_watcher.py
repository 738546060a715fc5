# SPDX-License-Identifier: MIT
'''A panel's org.kde.StatusNotifierWatcher on the session bus.

RegisterStatusNotifierItem records the caller and the item (service plus object path, as a real
watcher does); RegisteredStatusNotifierItems lists them; a host always counts as registered.
The recorded callers can be read with the mock method RegisteredCallers().
'''

import dbus

from dbusmock import MOCK_IFACE

SYSTEM_BUS = False
BUS_NAME = 'org.kde.StatusNotifierWatcher'
MAIN_OBJ = '/StatusNotifierWatcher'
MAIN_IFACE = 'org.kde.StatusNotifierWatcher'


def load(mock, parameters):
    mock.callers = []
    mock.AddProperties(MAIN_IFACE, dbus.Dictionary({
        'RegisteredStatusNotifierItems': dbus.Array([], signature='s'),
        'IsStatusNotifierHostRegistered': dbus.Boolean(parameters.get('IsStatusNotifierHostRegistered', True)),
        'ProtocolVersion': dbus.Int32(0),
    }, signature='sv'))
    mock.AddMethod(MOCK_IFACE, 'RegisteredCallers', '', 'as', 'ret = dbus.Array(self.callers, signature="s")')


@dbus.service.method(MAIN_IFACE, in_signature='s', out_signature='', sender_keyword='sender')
def RegisterStatusNotifierItem(self, service, sender):
    # A path alone names an object of the caller; anything else is a bus name with the default path.
    if service.startswith('/'):
        item = sender + service
    else:
        item = service + '/StatusNotifierItem'
    self.callers.append(str(sender))
    items = list(self.Get(MAIN_IFACE, 'RegisteredStatusNotifierItems'))
    if item not in items:
        items.append(item)
        self.Set(MAIN_IFACE, 'RegisteredStatusNotifierItems', dbus.Array(items, signature='s'))
    self.EmitSignal(MAIN_IFACE, 'StatusNotifierItemRegistered', 's', [item])


@dbus.service.method(MAIN_IFACE, in_signature='s', out_signature='')
def RegisterStatusNotifierHost(self, service):
    self.EmitSignal(MAIN_IFACE, 'StatusNotifierHostRegistered', '', [])
