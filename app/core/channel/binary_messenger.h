#pragma once
// One end of the byte link between the host and one UI engine. The host keeps
// one messenger per UI engine and links it to the engine's own; both live on
// the main thread. A message is handed over on a later turn of the event loop,
// never inside the sender's call, as between two separate engines.
#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class BinaryMessenger : public QObject
{
    Q_OBJECT
public:
    // Receives one message for a channel and gives the reply bytes.
    using Handler = std::function<QCoro::Task<QByteArray>(QByteArray)>;

    using QObject::QObject;
    ~BinaryMessenger() override;

    // Connects two ends; each end has at most one peer.
    static void link(BinaryMessenger &first, BinaryMessenger &second);
    void unlink();

    // An empty handler removes the channel's handler.
    void setMessageHandler(const QString &channel, Handler handler);

    // The peer's reply; empty bytes when nobody handles the channel (or the
    // peer went away), which callers read as "not implemented".
    QCoro::Task<QByteArray> send(QString channel, QByteArray message);

private:
    QPointer<BinaryMessenger> _peer;
    QHash<QString, Handler> _handlers;
};
