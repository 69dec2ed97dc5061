#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QString>

class QDBusContext;

namespace qm::qt {

class PeerGate;

// org.freedesktop.DBus.Introspectable of an exported object, answered through
// the peer gate. The text is Qt's own, taken once before the adaptor is made
// (Qt would ask the adaptor itself after): add it once the object is
// registered.
class GatedIntrospection final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.DBus.Introspectable")
    // Listed once, by Qt, as the standard interface: this adaptor adds no text.
    Q_CLASSINFO("D-Bus Introspection", " ")

  public:
    // The adaptor on object, which bus has at path; owned by object.
    static GatedIntrospection* Add(QObject* object, const QDBusContext& context, PeerGate& gate,
                                   QDBusConnection bus, const QString& path);

  public slots:
    QString Introspect();

  private:
    GatedIntrospection(QObject* object, const QDBusContext& context, PeerGate& gate, QString xml);

    const QDBusContext& m_context;
    PeerGate& m_gate;
    QString m_xml;
};

}  // namespace qm::qt
