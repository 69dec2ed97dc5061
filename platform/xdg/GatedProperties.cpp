/*
 * Answers property calls for an exported object by reading its Qt meta-object, so a new Q_PROPERTY
 * on the object's class shows up here without further code. Each slot asks the gate first and then
 * checks the interface name through Ours, which sends the error itself. A slot whose check fails
 * just returns.
 */
#include "GatedProperties.h"

#include <QDBusContext>
#include <QMetaClassInfo>
#include <QMetaProperty>

#include "PeerGate.h"

namespace qm::qt {

namespace {

QString InterfaceOf(const QMetaObject* meta) {
    const int i = meta->indexOfClassInfo("D-Bus Interface");
    return i >= 0 ? QString::fromLatin1(meta->classInfo(i).value()) : QString();
}

}  // namespace

GatedProperties::GatedProperties(QObject* object, const QDBusContext& context, PeerGate& gate)
    : QDBusAbstractAdaptor(object),
      m_object(object),
      m_context(context),
      m_gate(gate),
      m_interface(InterfaceOf(object->metaObject())) {}

bool GatedProperties::Ours(const QString& interfaceName) const {
    // An empty interface name is accepted as the object's own.
    if (interfaceName.isEmpty() || interfaceName == m_interface) return true;
    m_context.sendErrorReply(QDBusError::UnknownInterface,
                             QStringLiteral("no such interface: %1").arg(interfaceName));
    return false;
}

QDBusVariant GatedProperties::Get(const QString& interfaceName, const QString& propertyName) {
    // The gate comes first, so calls with a wrong interface name use up the peer's rate too, and
    // Ours sends no error for a call that was not let through.
    if (!m_gate.Let(m_context, CallGate::Kind::Read) || !Ours(interfaceName)) return {};
    const QMetaObject* meta = m_object->metaObject();
    const int i = meta->indexOfProperty(propertyName.toLatin1().constData());
    // One test for two cases: -1 for an unknown name, and the low indexes of QObject's own
    // properties such as objectName, which stay hidden.
    if (i < QObject::staticMetaObject.propertyCount()) {
        m_context.sendErrorReply(QDBusError::InvalidArgs,
                                 QStringLiteral("no such property: %1").arg(propertyName));
        return {};
    }
    return QDBusVariant(meta->property(i).read(m_object));
}

QVariantMap GatedProperties::GetAll(const QString& interfaceName) {
    if (!m_gate.Let(m_context, CallGate::Kind::Read) || !Ours(interfaceName)) return {};
    QVariantMap all;
    const QMetaObject* meta = m_object->metaObject();
    // Starts after QObject's inherited properties, to list the same ones that Get accepts.
    for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
        const QMetaProperty p = meta->property(i);
        all.insert(QString::fromLatin1(p.name()), p.read(m_object));
    }
    return all;
}

void GatedProperties::Set(const QString& interfaceName, const QString& propertyName,
                          const QDBusVariant&) {
    // Charged as a read. The property name is not looked up, so an unknown one gets the read-only
    // error as well.
    if (!m_gate.Let(m_context, CallGate::Kind::Read) || !Ours(interfaceName)) return;
    m_context.sendErrorReply(QDBusError::PropertyReadOnly,
                             QStringLiteral("read-only: %1").arg(propertyName));
}

}  // namespace qm::qt
