# SPDX-License-Identifier: MIT
"""The Inhibit portal: Inhibit(window, flags, options) -> request handle, at the path the caller's
handle_token names; the request's Response signal then says whether it holds (0) or was refused (2), as
xdg-desktop-portal does; Request.Close() on the handle ends it.

Parameters (and SetAnswers(refuse, respond) later): refuse, a flag mask: a request with any of those flags is
refused (default 0); respond, when the Response goes out: "after" the method reply (default), "before" it, or
"never". ListInhibitors() (ours, for tests) returns the held (request, flags, reason)."""
import dbus
import dbus.service
from dbusmock import mockobject
from gi.repository import GLib

BUS_NAME = 'org.freedesktop.portal.Desktop'
MAIN_OBJ = '/org/freedesktop/portal/desktop'
MAIN_IFACE = 'org.freedesktop.portal.Inhibit'
REQUEST_IFACE = 'org.freedesktop.portal.Request'
SYSTEM_BUS = False


def request_path(sender, token):
    return '/org/freedesktop/portal/desktop/request/%s/%s' % (sender[1:].replace('.', '_'), token)


@dbus.service.method(MAIN_IFACE, in_signature='sua{sv}', out_signature='o', sender_keyword='sender')
def inhibit(self, window, flags, options, sender=None):
    self.log('Inhibit %s %d' % (window, flags))
    self.next_handle += 1
    path = request_path(sender, str(options.get('handle_token', 't%d' % self.next_handle)))
    refused = (int(flags) & self.refuse) != 0
    if path in self.objects_here:
        self.RemoveObject(path)
    self.AddObject(path, REQUEST_IFACE, {}, [
        ('Close', '', '', 'objects["%s"].inhibitors.pop(self.path, None)' % MAIN_OBJ)])
    self.objects_here.add(path)
    if not refused:
        self.inhibitors[path] = (int(flags), str(options.get('reason', '')))

    def respond():
        code = 2 if refused else 0
        if path in mockobject.objects:
            mockobject.objects[path].EmitSignal(REQUEST_IFACE, 'Response', 'ua{sv}',
                                                [dbus.UInt32(code), dbus.Dictionary({}, signature='sv')])
        return False

    if self.respond == 'before':
        respond()
    elif self.respond == 'after':
        GLib.timeout_add(20, respond)
    return dbus.ObjectPath(path)


def load(mock, parameters):
    mock.inhibitors = {}
    mock.objects_here = set()
    mock.next_handle = 0
    mock.refuse = int(parameters.get('refuse', 0))
    mock.respond = str(parameters.get('respond', 'after'))
    setattr(mock.__class__, 'Inhibit', inhibit)
    mock.AddMethods(MAIN_IFACE, [
        ('ListInhibitors', '', 'a(ous)',
         'ret = [(dbus.ObjectPath(p), dbus.UInt32(f), r) for p, (f, r) in sorted(self.inhibitors.items())]'),
        ('SetAnswers', 'us', '', 'self.refuse = int(args[0]); self.respond = str(args[1])'),
    ])
