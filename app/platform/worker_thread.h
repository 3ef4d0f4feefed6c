#pragma once
// Work that must not hold the UI thread (a file of hundreds of megabytes, a
// JACK client that takes its time to open) runs on a thread of its own; the UI
// thread awaits the returned future with co_await and goes on answering
// meanwhile. `work` owns everything it touches: nothing of the caller's may
// change under it.
#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QThread>

#include <functional>
#include <memory>

template <typename T>
QFuture<T> runOnWorkerThread(std::function<T()> work)
{
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    promise->start();
    QThread *thread = QThread::create([promise, work = std::move(work)] {
        promise->addResult(work());
        promise->finish();
    });
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
    return future;
}
