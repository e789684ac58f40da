#pragma once

#include <QFutureWatcher>
#include <QObject>
#include <QPromise>
#include <QThreadPool>
#include <memory>
#include <utility>

namespace ui {

// Runs work on the pool and hands its result to deliver on context's thread, once it is done;
// nothing is delivered when context is gone by then. Reading a file back and decoding it thus
// never holds the window: the window's thread only starts the work and takes the result.
template <typename Result, typename Work, typename Deliver>
void runOffThread(QThreadPool &pool, QObject *context, Work work, Deliver deliver)
{
    auto promise = std::make_shared<QPromise<Result>>();
    auto *watcher = new QFutureWatcher<Result>(context);
    QObject::connect(
        watcher, &QFutureWatcherBase::finished, context, [watcher, deliver = std::move(deliver)] {
            watcher->deleteLater();
            if (watcher->future().resultCount() > 0)
                deliver(watcher->future().result());
        });
    watcher->setFuture(promise->future());
    pool.start([promise, work = std::move(work)] {
        promise->start();
        promise->addResult(work());
        promise->finish();
    });
}

} // namespace ui
