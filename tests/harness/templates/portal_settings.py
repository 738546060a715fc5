# SPDX-License-Identifier: MIT
'''A small stand-in for the desktop portal's Settings interface (the 1.16 semantics: Read wraps its
value in a second variant).

parameters: {"settings": [[namespace, key, dbus signature, value], ...]}
SetSetting(s namespace, s key, v value) on org.vellmora.Mock stores a value and emits SettingChanged.
'''
import dbus

BUS_NAME = 'org.freedesktop.portal.Desktop'
MAIN_OBJ = '/org/freedesktop/portal/desktop'
MAIN_IFACE = 'org.freedesktop.portal.Settings'
SYSTEM_BUS = False

TYPES = {'u': dbus.UInt32, 'i': dbus.Int32, 'b': dbus.Boolean, 'd': dbus.Double, 's': dbus.String}


def load(mock, parameters):
    mock.settings = {}
    for namespace, key, signature, value in parameters.get('settings', []):
        mock.settings.setdefault(namespace, {})[key] = TYPES[signature](value)

    mock.AddProperty(MAIN_IFACE, 'version', dbus.UInt32(1))
    mock.AddMethods(MAIN_IFACE, [
        # Plain loops: a comprehension inside the mock's exec cannot see args or self.
        ('ReadAll', 'as', 'a{sa{sv}}',
         'ret = dbus.Dictionary({}, signature="sa{sv}")\n'
         'for ns in self.settings:\n'
         '    if not args[0] or ns in args[0]:\n'
         '        ret[ns] = dbus.Dictionary(self.settings[ns], signature="sv")'),
        ('Read', 'ss', 'v',
         'if args[1] not in self.settings.get(args[0], {}):\n'
         '    raise dbus.exceptions.DBusException("Requested setting not found",'
         ' name="org.freedesktop.portal.Error.NotFound")\n'
         'ret = dbus.types.Variant(self.settings[args[0]][args[1]])'),
    ])
    mock.AddMethod('org.vellmora.Mock', 'SetSetting', 'ssv', '',
                   'self.settings.setdefault(args[0], {})[args[1]] = args[2]\n'
                   'self.EmitSignal("org.freedesktop.portal.Settings", "SettingChanged", "ssv", args)')
