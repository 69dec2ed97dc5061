#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusVariant>
#include <QVariantMap>

class QDBusContext;

namespace qm::qt {

class PeerGate;

// org.freedesktop.DBus.Properties of an exported object, answered through the
// peer gate: Qt answers Get and GetAll itself, to any peer at any rate, unless
// an adaptor of that interface takes them first. The object's own Q_PROPERTYs
// under its D-Bus interface, all read-only.
class GatedProperties final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.DBus.Properties")
    // Listed once, by Qt, as the standard interface: this adaptor adds no text.
    Q_CLASSINFO("D-Bus Introspection", " ")

  public:
    // context: the object's own, which Qt fills for its adaptors' calls too.
    GatedProperties(QObject* object, const QDBusContext& context, PeerGate& gate);

  public slots:
    QDBusVariant Get(const QString& interfaceName, const QString& propertyName);
    QVariantMap GetAll(const QString& interfaceName);
    void Set(const QString& interfaceName, const QString& propertyName, const QDBusVariant& value);

  private:
    bool Ours(const QString& interfaceName) const;

    QObject* m_object;
    const QDBusContext& m_context;
    PeerGate& m_gate;
    QString m_interface;
};

}  // namespace qm::qt
