/*
 * Keeps the introspection text that Qt produces for an object and hands it out again for calls
 * that the gate lets through.
 */
#include "GatedIntrospection.h"

#include <QDBusContext>
#include <QDBusMessage>

#include "PeerGate.h"

namespace qm::qt {

namespace {

// Qt answers the program's own call at once, in this thread.
QString QtsOwnText(QDBusConnection& bus, const QString& path) {
    const QDBusMessage reply = bus.call(QDBusMessage::createMethodCall(
        bus.baseService(), path, QStringLiteral("org.freedesktop.DBus.Introspectable"),
        QStringLiteral("Introspect")));
    // An error or an empty reply gives an empty text, which is then served for the adaptor's whole
    // life.
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
               ? reply.arguments().at(0).toString()
               : QString();
}

}  // namespace

GatedIntrospection* GatedIntrospection::Add(QObject* object, const QDBusContext& context,
                                            PeerGate& gate, QDBusConnection bus,
                                            const QString& path) {
    // The argument is evaluated before the constructor runs, so the call finds no adaptor of this
    // interface on the object yet.
    return new GatedIntrospection(object, context, gate, QtsOwnText(bus, path));
}

GatedIntrospection::GatedIntrospection(QObject* object, const QDBusContext& context, PeerGate& gate,
                                       QString xml)
    : QDBusAbstractAdaptor(object), m_context(context), m_gate(gate), m_xml(std::move(xml)) {}

QString GatedIntrospection::Introspect() {
    if (!m_gate.Let(m_context, CallGate::Kind::Read)) return {};
    return m_xml;
}

}  // namespace qm::qt
