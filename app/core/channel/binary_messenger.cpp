/*
 * Pairs two messengers and delivers each message by awaiting the peer's handler for the channel
 * after one yield to the event loop. Peers are held by QPointer, so a peer that has been destroyed
 * reads as null and the sender gets an empty reply.
 */
#include "core/channel/binary_messenger.h"

#include <QCoro/QCoroTimer>

#include <chrono>

BinaryMessenger::~BinaryMessenger()
{
    unlink();
}

void BinaryMessenger::link(BinaryMessenger &first, BinaryMessenger &second)
{
    first.unlink();
    second.unlink();
    first._peer = &second;
    second._peer = &first;
}

void BinaryMessenger::unlink()
{
    // Clears the peer's back link only while it still points here, so this end never cuts a
    // pairing that the peer has formed since.
    if (_peer && _peer->_peer == this)
        _peer->_peer.clear();
    _peer.clear();
}

void BinaryMessenger::setMessageHandler(const QString &channel, Handler handler)
{
    if (handler)
        _handlers.insert(channel, std::move(handler));
    else
        _handlers.remove(channel);
}

QCoro::Task<QByteArray> BinaryMessenger::send(QString channel, QByteArray message)
{
    // The peer is captured before the zero-length sleep that defers delivery; afterwards the
    // QPointer shows whether it survived the wait.
    const QPointer<BinaryMessenger> peer = _peer;
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (!peer)
        co_return QByteArray();
    const auto handler = peer->_handlers.constFind(channel);
    if (handler == peer->_handlers.cend())
        co_return QByteArray();
    // A copy: the handler may replace itself while it runs.
    const Handler run = *handler;
    co_return co_await run(std::move(message));
}
