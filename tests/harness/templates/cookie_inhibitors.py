# SPDX-License-Identifier: MIT
"""Shared by the cookie-based inhibitor templates: Inhibit hands out a cookie, the release method gives
it back, and ListInhibitors() (ours, for tests) returns each held cookie with the Inhibit arguments kept."""
import dbus  # noqa: F401  (the method code below runs with it)


def add_cookie_methods(mock, iface, inhibit_signature, kept_arguments, release_method, list_signature):
    mock.inhibitors = {}
    mock.next_cookie = 1
    keep = ', '.join(f'args[{i}]' for i in kept_arguments)
    mock.AddMethods(iface, [
        ('Inhibit', inhibit_signature, 'u',
         'cookie = self.next_cookie; self.next_cookie += 1; '
         f'self.inhibitors[cookie] = ({keep},); ret = dbus.UInt32(cookie)'),
        (release_method, 'u', '', 'self.inhibitors.pop(int(args[0]), None)'),
        ('ListInhibitors', '', list_signature,
         'ret = [(dbus.UInt32(c),) + tuple(kept) for c, kept in sorted(self.inhibitors.items())]'),
    ])
