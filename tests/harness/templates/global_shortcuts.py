# SPDX-License-Identifier: MIT
"""The GlobalShortcuts portal as xdg-desktop-portal 1.16 offers it with a backend that binds every
shortcut as asked.

CreateSession, ListShortcuts and BindShortcuts answer on a Request object named after the caller's
handle_token; a session is an object with org.freedesktop.portal.Session.Close, which removes it. Bound
shortcuts stay with the session token across sessions, as the desktop keeps a component's keys, and
ListShortcuts lists them. The mock's method calls record what was asked; org.vellmora.Mock.Sessions()
lists the open sessions and their shortcuts as id → trigger.
parameters: {"refuse": true} answers every BindShortcuts with code 1 (the user cancelled) and binds
nothing; {"bind_code": 2} binds and still answers 2, as GNOME 48 does.
"""
import dbus

BUS_NAME = 'org.freedesktop.portal.Desktop'
MAIN_OBJ = '/org/freedesktop/portal/desktop'
MAIN_IFACE = 'org.freedesktop.portal.GlobalShortcuts'
SYSTEM_BUS = False

REQUEST = '/org/freedesktop/portal/desktop/request/mock/'
SESSION = '/org/freedesktop/portal/desktop/session/mock/'


def load(mock, parameters):
    mock.sessions = {}
    mock.refuse = bool(parameters.get('refuse', False))
    mock.bind_code = int(parameters.get('bind_code', 1 if mock.refuse else 0))
    mock.kept = {}
    mock.AddProperty(MAIN_IFACE, 'version', dbus.UInt32(1))
    mock.AddMethods(MAIN_IFACE, [
        ('CreateSession', 'a{sv}', 'o',
         'request = "' + REQUEST + '" + str(args[0]["handle_token"])\n'
         'session = "' + SESSION + '" + str(args[0]["session_handle_token"])\n'
         'self.sessions[session] = dict(self.kept.get(session, {}))\n'
         'self.AddObject(session, "org.freedesktop.portal.Session", {}, '
         '[("Close", "", "", "objects[\\"' + MAIN_OBJ + '\\"].sessions.pop(self.path, None)\\n'
         'objects[\\"' + MAIN_OBJ + '\\"].RemoveObject(self.path)")])\n'
         'self.AddObject(request, "org.freedesktop.portal.Request", {}, [])\n'
         'objects[request].EmitSignal("org.freedesktop.portal.Request", "Response", "ua{sv}", '
         '[dbus.UInt32(0), {"session_handle": dbus.String(session)}])\n'
         'self.RemoveObject(request)\n'
         'ret = dbus.ObjectPath(request)'),
        ('ListShortcuts', 'oa{sv}', 'o',
         'request = "' + REQUEST + '" + str(args[1]["handle_token"])\n'
         'self.AddObject(request, "org.freedesktop.portal.Request", {}, [])\n'
         'listed = dbus.Array([], signature="(sa{sv})")\n'
         'for sid, trigger in self.sessions.get(str(args[0]), {}).items():\n'
         '    listed.append(dbus.Struct((sid, {"trigger_description": trigger}), signature="sa{sv}"))\n'
         'objects[request].EmitSignal("org.freedesktop.portal.Request", "Response", "ua{sv}", '
         '[dbus.UInt32(0), {"shortcuts": listed}])\n'
         'self.RemoveObject(request)\n'
         'ret = dbus.ObjectPath(request)'),
        ('BindShortcuts', 'oa(sa{sv})sa{sv}', 'o',
         'request = "' + REQUEST + '" + str(args[3]["handle_token"])\n'
         'self.AddObject(request, "org.freedesktop.portal.Request", {}, [])\n'
         'bound = dbus.Array([], signature="(sa{sv})")\n'
         'if not self.refuse and str(args[0]) in self.sessions:\n'
         '    for sid, props in args[1]:\n'
         '        self.sessions[str(args[0])][str(sid)] = str(props.get("preferred_trigger", ""))\n'
         '        bound.append(dbus.Struct((sid, {"description": props.get("description", ""), '
         '"trigger_description": props.get("preferred_trigger", "")}), signature="sa{sv}"))\n'
         '    self.kept[str(args[0])] = dict(self.sessions[str(args[0])])\n'
         'objects[request].EmitSignal("org.freedesktop.portal.Request", "Response", "ua{sv}", '
         '[dbus.UInt32(self.bind_code), {"shortcuts": bound}])\n'
         'self.RemoveObject(request)\n'
         'ret = dbus.ObjectPath(request)'),
    ])
    mock.AddMethod('org.vellmora.Mock', 'Sessions', '', 'a{sa{ss}}',
                   'ret = dbus.Dictionary({}, signature="sa{ss}")\n'
                   'for path in self.sessions:\n'
                   '    ret[path] = dbus.Dictionary(self.sessions[path], signature="ss")')
