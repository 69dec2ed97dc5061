#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>

#include "SniTypes.h"

namespace qm::qt {

class PeerGate;
class TrayIconListener;

// The tray icon's menu as com.canonical.dbusmenu, for the host to draw: the
// root (id 0) holds "&Restore" (id 1) and "&Exit" (id 2). A click on an item
// reaches the listener from the event loop, after the call has returned.
// Every call, the properties' too, goes through the item's PeerGate.
class DBusMenu final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.canonical.dbusmenu")
    Q_PROPERTY(uint Version READ version)
    Q_PROPERTY(QString TextDirection READ textDirection)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(QStringList IconThemePath READ iconThemePath)

  public:
    static constexpr int kRestoreId = 1;
    static constexpr int kExitId = 2;

    DBusMenu(TrayIconListener*& listener, PeerGate& gate, QObject* parent = nullptr);

    uint version() const { return 3; }
    QString textDirection() const { return QStringLiteral("ltr"); }
    QString status() const { return QStringLiteral("normal"); }
    QStringList iconThemePath() const { return {}; }

    // Registered at path: from now on introspection goes through the gate too.
    void Exported(QDBusConnection bus, const QString& path);

  public slots:
    Q_SCRIPTABLE uint GetLayout(int parentId, int recursionDepth, const QStringList& propertyNames,
                                qm::qt::sni::MenuLayout& layout);
    Q_SCRIPTABLE qm::qt::sni::MenuItems GetGroupProperties(const QList<int>& ids,
                                                           const QStringList& propertyNames);
    Q_SCRIPTABLE QDBusVariant GetProperty(int id, const QString& name);
    Q_SCRIPTABLE void Event(int id, const QString& eventId, const QDBusVariant& data,
                            uint timestamp);
    Q_SCRIPTABLE QList<int> EventGroup(const qm::qt::sni::MenuEvents& events);
    Q_SCRIPTABLE bool AboutToShow(int id);
    Q_SCRIPTABLE QList<int> AboutToShowGroup(const QList<int>& ids, QList<int>& idErrors);

  signals:
    Q_SCRIPTABLE void ItemsPropertiesUpdated(const qm::qt::sni::MenuItems& updatedProps,
                                             const qm::qt::sni::MenuItemsRemoved& removedProps);
    Q_SCRIPTABLE void LayoutUpdated(uint revision, int parent);
    Q_SCRIPTABLE void ItemActivationRequested(int id, uint timestamp);

  private:
    static bool Known(int id) { return id >= 0 && id <= kExitId; }
    static QVariantMap Properties(int id, const QStringList& names);
    bool Clicked(int id, const QString& eventId);
    bool Read();
    bool Click();

    TrayIconListener*& m_listener;
    PeerGate& m_gate;
    QObject* m_introspection = nullptr;
};

}  // namespace qm::qt
