/*
 * Turns icons into pixel lists and teaches QtDBus to write and read the tray and menu structures.
 * Each pair of operators must handle the same fields in the same order, since that order is the
 * D-Bus signature; RegisterTypes() makes the operators known to QtDBus, which then calls them for
 * values inside lists, properties and slot arguments.
 */
#include "SniTypes.h"

#include <QDBusMetaType>
#include <QIcon>
#include <QImage>
#include <QtEndian>

namespace qm::qt::sni {

Pixmaps PixmapsOf(const QIcon& icon) {
    Pixmaps out;
    for (const QSize& size : icon.availableSizes()) {
        // ARGB32 is not premultiplied, so colours keep their full value beside the alpha. The
        // sizes below come from the image, as a pixmap may differ from the size asked for.
        const QImage image = icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
        Pixmap p;
        p.width = image.width();
        p.height = image.height();
        // Four bytes per pixel with no padding: 22 by 22 takes 1936 bytes. The cast comes first so
        // that the product is computed in qsizetype.
        p.argb.resize(static_cast<qsizetype>(p.width) * p.height * 4);
        auto* to = reinterpret_cast<quint32*>(p.argb.data());
        for (int y = 0; y < image.height(); ++y) {
            const auto* from = reinterpret_cast<const quint32*>(image.constScanLine(y));
            // The bytes come out as A, R, G, B on any machine: 0x80FF0000 is stored as 80 FF 00
            // 00.
            for (int x = 0; x < image.width(); ++x) *to++ = qToBigEndian(from[x]);
        }
        out.append(p);
    }
    return out;
}

void RegisterTypes() {
    // The initializer of a local static runs once, even with several threads, so further calls
    // cost nothing.
    static const bool once = [] {
        qDBusRegisterMetaType<Pixmap>();
        qDBusRegisterMetaType<Pixmaps>();
        qDBusRegisterMetaType<ToolTip>();
        qDBusRegisterMetaType<MenuLayout>();
        qDBusRegisterMetaType<MenuItem>();
        qDBusRegisterMetaType<MenuItems>();
        qDBusRegisterMetaType<MenuItemRemoved>();
        qDBusRegisterMetaType<MenuItemsRemoved>();
        qDBusRegisterMetaType<MenuEvent>();
        qDBusRegisterMetaType<MenuEvents>();
        // The list names as the exported slots and properties spell them.
        qRegisterMetaType<Pixmaps>("qm::qt::sni::Pixmaps");
        qRegisterMetaType<MenuItems>("qm::qt::sni::MenuItems");
        qRegisterMetaType<MenuItemsRemoved>("qm::qt::sni::MenuItemsRemoved");
        qRegisterMetaType<MenuEvents>("qm::qt::sni::MenuEvents");
        return true;
    }();
    (void)once;
}

}  // namespace qm::qt::sni

using namespace qm::qt::sni;

// At global scope, like QDBusArgument itself, so that argument-dependent lookup finds it from Qt's
// list templates too.
QDBusArgument& operator<<(QDBusArgument& arg, const Pixmap& v) {
    arg.beginStructure();
    arg << v.width << v.height << v.argb;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, Pixmap& v) {
    arg.beginStructure();
    arg >> v.width >> v.height >> v.argb;
    arg.endStructure();
    return arg;
}

QDBusArgument& operator<<(QDBusArgument& arg, const ToolTip& v) {
    arg.beginStructure();
    // The pixmap list goes through the Pixmap operator for each entry; an empty list still needs
    // Pixmap registered, for the array's element signature.
    arg << v.iconName << v.pixmaps << v.title << v.text;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, ToolTip& v) {
    arg.beginStructure();
    arg >> v.iconName >> v.pixmaps >> v.title >> v.text;
    arg.endStructure();
    return arg;
}

QDBusArgument& operator<<(QDBusArgument& arg, const MenuLayout& v) {
    arg.beginStructure();
    arg << v.id << v.properties;
    // The element type is given up front, so that an item without children still sends a
    // well-formed empty av.
    arg.beginArray(qMetaTypeId<QDBusVariant>());
    // A child holding a MenuLayout brings QtDBus back to this operator, so a submenu is written
    // depth first.
    for (const QVariant& child : v.children) arg << QDBusVariant(child);
    arg.endArray();
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, MenuLayout& v) {
    arg.beginStructure();
    arg >> v.id >> v.properties;
    // The target may hold children from before, and the loop only appends.
    v.children.clear();
    arg.beginArray();
    while (!arg.atEnd()) {
        QDBusVariant child;
        arg >> child;
        // A structure inside a received variant is still a QDBusArgument here; whoever reads the
        // children must qdbus_cast each to MenuLayout.
        v.children.append(child.variant());
    }
    arg.endArray();
    arg.endStructure();
    return arg;
}

QDBusArgument& operator<<(QDBusArgument& arg, const MenuItem& v) {
    arg.beginStructure();
    arg << v.id << v.properties;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, MenuItem& v) {
    arg.beginStructure();
    arg >> v.id >> v.properties;
    arg.endStructure();
    return arg;
}

QDBusArgument& operator<<(QDBusArgument& arg, const MenuItemRemoved& v) {
    arg.beginStructure();
    arg << v.id << v.names;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, MenuItemRemoved& v) {
    arg.beginStructure();
    arg >> v.id >> v.names;
    arg.endStructure();
    return arg;
}

QDBusArgument& operator<<(QDBusArgument& arg, const MenuEvent& v) {
    arg.beginStructure();
    // The data field is a QDBusVariant and so goes out as v, whatever type it holds.
    arg << v.id << v.eventId << v.data << v.timestamp;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, MenuEvent& v) {
    arg.beginStructure();
    arg >> v.id >> v.eventId >> v.data >> v.timestamp;
    arg.endStructure();
    return arg;
}
