#pragma once

#include <QByteArray>
#include <QDBusArgument>
#include <QDBusVariant>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

class QIcon;

// The structures that StatusNotifierItem and com.canonical.dbusmenu send,
// with their D-Bus signatures.
namespace qm::qt::sni {

// (iiay): width, height, ARGB32 pixels in network byte order.
struct Pixmap {
    int width = 0;
    int height = 0;
    QByteArray argb;
};
using Pixmaps = QList<Pixmap>;

// (sa(iiay)ss): icon name, icon pixmaps, title, text.
struct ToolTip {
    QString iconName;
    Pixmaps pixmaps;
    QString title;
    QString text;
};

// (ia{sv}av): a menu item with its properties and its children, each a
// variant holding a MenuLayout.
struct MenuLayout {
    int id = 0;
    QVariantMap properties;
    QVariantList children;
};

// (ia{sv}): one item's properties.
struct MenuItem {
    int id = 0;
    QVariantMap properties;
};
using MenuItems = QList<MenuItem>;

// (ias): the properties removed from one item.
struct MenuItemRemoved {
    int id = 0;
    QStringList names;
};
using MenuItemsRemoved = QList<MenuItemRemoved>;

// (isvu): one event of a group.
struct MenuEvent {
    int id = 0;
    QString eventId;
    QDBusVariant data;
    uint timestamp = 0;
};
using MenuEvents = QList<MenuEvent>;

// The pixmaps of every size the icon has.
Pixmaps PixmapsOf(const QIcon& icon);

// Once per process, before any of the above goes on the bus.
void RegisterTypes();

}  // namespace qm::qt::sni

Q_DECLARE_METATYPE(qm::qt::sni::Pixmap)
Q_DECLARE_METATYPE(qm::qt::sni::ToolTip)
Q_DECLARE_METATYPE(qm::qt::sni::MenuLayout)
Q_DECLARE_METATYPE(qm::qt::sni::MenuItem)
Q_DECLARE_METATYPE(qm::qt::sni::MenuItemRemoved)
Q_DECLARE_METATYPE(qm::qt::sni::MenuEvent)

QDBusArgument& operator<<(QDBusArgument& arg, const qm::qt::sni::Pixmap& v);
const QDBusArgument& operator>>(const QDBusArgument& arg, qm::qt::sni::Pixmap& v);
QDBusArgument& operator<<(QDBusArgument& arg, const qm::qt::sni::ToolTip& v);
const QDBusArgument& operator>>(const QDBusArgument& arg, qm::qt::sni::ToolTip& v);
QDBusArgument& operator<<(QDBusArgument& arg, const qm::qt::sni::MenuLayout& v);
const QDBusArgument& operator>>(const QDBusArgument& arg, qm::qt::sni::MenuLayout& v);
QDBusArgument& operator<<(QDBusArgument& arg, const qm::qt::sni::MenuItem& v);
const QDBusArgument& operator>>(const QDBusArgument& arg, qm::qt::sni::MenuItem& v);
QDBusArgument& operator<<(QDBusArgument& arg, const qm::qt::sni::MenuItemRemoved& v);
const QDBusArgument& operator>>(const QDBusArgument& arg, qm::qt::sni::MenuItemRemoved& v);
QDBusArgument& operator<<(QDBusArgument& arg, const qm::qt::sni::MenuEvent& v);
const QDBusArgument& operator>>(const QDBusArgument& arg, qm::qt::sni::MenuEvent& v);
