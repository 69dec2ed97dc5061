#!/usr/bin/python3
"""A StatusNotifierItem watcher and host on the session bus, as a panel is to
the items: it takes registrations, reads every property of a new item, and
reads the tip again whenever the item says it changed. For the soak, which
needs the tray's D-Bus traffic without a whole panel, and for the tests that flood
the item. Debian's own python3
(python3-dbus, python3-gi)."""

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

WATCHER = "org.kde.StatusNotifierWatcher"
ITEM = "org.kde.StatusNotifierItem"
PROPS = "org.freedesktop.DBus.Properties"


class Watcher(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, "/StatusNotifierWatcher")
        self.bus = bus
        self.items = []

    @dbus.service.method(WATCHER, in_signature="s", sender_keyword="sender")
    def RegisterStatusNotifierItem(self, service, sender=None):
        path = "/StatusNotifierItem"
        if service.startswith("/"):
            service, path = sender, service
        self.items.append(f"{service}{path}")
        proxy = self.bus.get_object(service, path, introspect=False)

        def read_tip(*_):
            proxy.Get(ITEM, "ToolTip", dbus_interface=PROPS, reply_handler=lambda *a: None,
                      error_handler=lambda *a: None)

        proxy.GetAll(ITEM, dbus_interface=PROPS, reply_handler=lambda *a: None,
                     error_handler=lambda *a: None)
        for signal in ("NewToolTip", "NewIcon"):
            self.bus.add_signal_receiver(read_tip, signal, ITEM, service, path)
        self.StatusNotifierItemRegistered(service)

    @dbus.service.method(WATCHER, in_signature="s")
    def RegisterStatusNotifierHost(self, service):
        pass

    @dbus.service.signal(WATCHER, signature="s")
    def StatusNotifierItemRegistered(self, service):
        pass

    @dbus.service.method(PROPS, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        return self.GetAll(interface)[name]

    @dbus.service.method(PROPS, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return {"RegisteredStatusNotifierItems": dbus.Array(self.items, signature="s"),
                "IsStatusNotifierHostRegistered": True, "ProtocolVersion": dbus.Int32(0)}


def main():
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    watcher = Watcher(bus)
    name = dbus.service.BusName(WATCHER, bus)
    print("ready", flush=True)
    GLib.MainLoop().run()
    del watcher, name


if __name__ == "__main__":
    main()
