#pragma once

#include "shareaccess.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QThread;

// The one thread that talks to the shares. A strip PC that has gone away
// makes a share call wait for seconds, so calls never run on the window's
// thread: jobs queue here, run one after the other, and each job's answer
// comes back through the event loop of the thread that owns the worker.
class ShareWorker final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ShareWorker)

public:
    explicit ShareWorker(std::unique_ptr<ShareAccess> access, QObject *parent = nullptr);
    // A call still waiting on the network is not waited for: the thread is
    // left to end by itself, so closing the program never hangs on a share.
    ~ShareWorker() override;

    // Runs job(access) on the worker thread, then done(result) on the owner's
    // thread, unless context has been destroyed by then.
    template <typename Result>
    void run(std::function<Result(ShareAccess &)> job, QObject *context, std::function<void(Result)> done)
    {
        QPointer<QObject> guard(context);
        post([job = std::move(job), guard, done = std::move(done)](ShareAccess &access) {
            auto result = std::make_shared<Result>(job(access));
            return std::function<void()>([guard, done, result] {
                if (guard)
                    done(std::move(*result));
            });
        });
    }

    // Jobs queued or running.
    int pendingJobs() const { return m_pending; }

Q_SIGNALS:
    // Internal: a job to run on the worker thread.
    void jobQueued(std::function<std::function<void()>(ShareAccess &)> job);
    // Every job queued so far has answered.
    void idle();

private:
    class Runner;

    void post(std::function<std::function<void()>(ShareAccess &)> job);
    void answered(const std::function<void()> &deliver);

    QThread *m_thread = nullptr;
    Runner *m_runner = nullptr;
    int m_pending = 0;
};
