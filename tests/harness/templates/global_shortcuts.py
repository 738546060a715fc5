# SPDX-License-Identifier: MIT
"""The GlobalShortcuts portal as xdg-desktop-portal 1.16 offers it with a backend that binds every
shortcut as asked.

CreateSession and BindShortcuts answer on a Request object named after the caller's handle_token; a
session is an object with org.freedesktop.portal.Session.Close. The mock's method calls record what was
asked; org.vellmora.Mock.Sessions() lists the open sessions and their shortcuts as id → trigger.
parameters: {"refuse": true} answers every BindShortcuts with code 1 (the user cancelled).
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
    mock.AddProperty(MAIN_IFACE, 'version', dbus.UInt32(1))
    mock.AddMethods(MAIN_IFACE, [
        ('CreateSession', 'a{sv}', 'o',
         'request = "' + REQUEST + '" + str(args[0]["handle_token"])\n'
         'session = "' + SESSION + '" + str(args[0]["session_handle_token"])\n'
         'self.sessions[session] = {}\n'
         'self.AddObject(session, "org.freedesktop.portal.Session", {}, '
         '[("Close", "", "", "objects[\\"' + MAIN_OBJ + '\\"].sessions.pop(self.path, None)")])\n'
         'self.AddObject(request, "org.freedesktop.portal.Request", {}, [])\n'
         'objects[request].EmitSignal("org.freedesktop.portal.Request", "Response", "ua{sv}", '
         '[dbus.UInt32(0), {"session_handle": dbus.String(session)}])\n'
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
         'objects[request].EmitSignal("org.freedesktop.portal.Request", "Response", "ua{sv}", '
         '[dbus.UInt32(1 if self.refuse else 0), {"shortcuts": bound}])\n'
         'ret = dbus.ObjectPath(request)'),
    ])
    mock.AddMethod('org.vellmora.Mock', 'Sessions', '', 'a{sa{ss}}',
                   'ret = dbus.Dictionary({}, signature="sa{ss}")\n'
                   'for path in self.sessions:\n'
                   '    ret[path] = dbus.Dictionary(self.sessions[path], signature="ss")')
