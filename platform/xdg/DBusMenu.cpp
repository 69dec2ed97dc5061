/*
 * Serves a fixed two-item tray menu over D-Bus and turns clicks on it into listener calls. The
 * slots first pass the gate through Read or Click and return an empty or default value when it
 * says no. Layout and property queries share Properties, which builds its answer from the id
 * alone. Event and EventGroup both end in Clicked, which queues the listener call on the event
 * loop.
 */
#include "DBusMenu.h"

#include <QDBusConnection>

#include "GatedIntrospection.h"
#include "GatedProperties.h"
#include "PeerGate.h"
#include "Trace.h"
#include "TrayListener.h"

namespace qm::qt {

namespace {
// Constant, because the layout is the same on each call.
constexpr uint kRevision = 1;
}  // namespace

DBusMenu::DBusMenu(TrayIconListener*& listener, PeerGate& gate, QObject* parent)
    : QObject(parent), m_listener(listener), m_gate(gate) {
    sni::RegisterTypes();
    // Not stored: the adaptor is a child of this object, which deletes it.
    new GatedProperties(this, *this, m_gate);
}

void DBusMenu::Exported(QDBusConnection bus, const QString& path) {
    // A second call keeps the first adaptor and its text.
    if (!m_introspection)
        m_introspection = GatedIntrospection::Add(this, *this, m_gate, std::move(bus), path);
}

bool DBusMenu::Read() {
    return m_gate.Let(*this, CallGate::Kind::Read);
}

bool DBusMenu::Click() {
    return m_gate.Let(*this, CallGate::Kind::Click);
}

QVariantMap DBusMenu::Properties(int id, const QStringList& names) {
    QVariantMap all;
    if (id == 0) {
        all.insert(QStringLiteral("children-display"), QStringLiteral("submenu"));
    } else {
        // The menu's access keys, in the underscore form that hosts read.
        all.insert(QStringLiteral("label"),
                   id == kRestoreId ? QStringLiteral("_Restore") : QStringLiteral("_Exit"));
        all.insert(QStringLiteral("enabled"), true);
        all.insert(QStringLiteral("visible"), true);
    }
    // An empty list of names asks for all properties; names that are not there are left out
    // without an error.
    if (names.isEmpty()) return all;
    QVariantMap wanted;
    for (const QString& name : names)
        if (all.contains(name)) wanted.insert(name, all.value(name));
    return wanted;
}

uint DBusMenu::GetLayout(int parentId, int recursionDepth, const QStringList& propertyNames,
                         sni::MenuLayout& layout) {
    if (!Read()) return 0;
    if (!Known(parentId)) {
        sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("no such menu item"));
        return 0;
    }
    layout.id = parentId;
    layout.properties = Properties(parentId, propertyNames);
    layout.children.clear();
    // The items have no children of their own, so any depth but 0, negative ones included, gives
    // the whole tree.
    if (parentId == 0 && recursionDepth != 0) {
        for (int id : {kRestoreId, kExitId}) {
            sni::MenuLayout child;
            child.id = id;
            child.properties = Properties(id, propertyNames);
            layout.children.append(QVariant::fromValue(child));
        }
    }
    return kRevision;
}

sni::MenuItems DBusMenu::GetGroupProperties(const QList<int>& ids,
                                            const QStringList& propertyNames) {
    sni::MenuItems items;
    if (!Read()) return items;
    const QList<int> all = {0, kRestoreId, kExitId};
    // No ids means the root and both items; unknown ids are skipped.
    for (int id : ids.isEmpty() ? all : ids)
        if (Known(id)) items.append({id, Properties(id, propertyNames)});
    return items;
}

QDBusVariant DBusMenu::GetProperty(int id, const QString& name) {
    if (!Read()) return QDBusVariant(QVariant(0));
    const QVariantMap properties = Properties(id, {name});
    // Properties takes any id but 0 and Restore for Exit, so an id such as 7 would get Exit's
    // label without the Known test.
    if (!Known(id) || !properties.contains(name)) {
        sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("no such property"));
        return QDBusVariant(QVariant(0));
    }
    return QDBusVariant(properties.value(name));
}

void DBusMenu::Event(int id, const QString& eventId, const QDBusVariant&, uint) {
    if (!Click()) return;
    if (!Known(id)) {
        sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("no such menu item"));
        return;
    }
    Clicked(id, eventId);
}

QList<int> DBusMenu::EventGroup(const sni::MenuEvents& events) {
    QList<int> unknown;
    // The whole group costs one click token, however many events it holds.
    if (!Click()) return unknown;
    for (const sni::MenuEvent& e : events)
        if (!Known(e.id)) unknown.append(e.id);
    // Only a group with no known id is an error. For ids 1 and 7, item 1 gets its event and 7 is
    // returned; an empty group returns an empty list.
    if (!events.isEmpty() && unknown.size() == events.size()) {
        sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("no such menu item"));
        return unknown;
    }
    for (const sni::MenuEvent& e : events)
        if (Known(e.id)) Clicked(e.id, e.eventId);
    return unknown;
}

bool DBusMenu::AboutToShow(int) {
    // Called only to charge the peer for the call; the answer is false either way.
    Read();
    return false;
}

QList<int> DBusMenu::AboutToShowGroup(const QList<int>& ids, QList<int>& idErrors) {
    idErrors.clear();
    if (!Read()) return {};
    for (int id : ids)
        if (!Known(id)) idErrors.append(id);
    return {};
}

bool DBusMenu::Clicked(int id, const QString& eventId) {
    // Other events and those on the root are accepted but do nothing.
    if (eventId != QLatin1String("clicked") || id == 0) return false;
    if (TraceOn()) TraceLine("tray menu " + std::to_string(id));
    // After the reply: Exit ends the program.
    QMetaObject::invokeMethod(
        this,
        [this, id] {
            // m_listener refers to the owner's pointer, so this sees its value at delivery, not at
            // the click; it may be null by then.
            if (!m_listener) return;
            if (id == kRestoreId)
                m_listener->RestoreChosen();
            else
                m_listener->ExitChosen();
        },
        Qt::QueuedConnection);
    return true;
}

}  // namespace qm::qt
