#pragma once

#include "core/app/jobthread.h"
#include "shareaccess.h"

#include <QObject>

#include <functional>
#include <memory>

// The one thread that talks to the shares. A strip PC that has gone away
// makes a share call wait for seconds, so calls never run on the window's
// thread: jobs queue here, run one after the other, and each job's answer
// comes back through the event loop of the thread that owns the worker.
class ShareWorker final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ShareWorker)

public:
    explicit ShareWorker(std::unique_ptr<ShareAccess> access, QObject *parent = nullptr)
        : QObject(parent), m_thread(new JobThread(QStringLiteral("share worker"), this)),
          m_access(std::move(access))
    {
    }

    // Runs job(access) on the worker thread, then done(result) on the owner's
    // thread, unless context has been destroyed by then.
    template <typename Result>
    void run(std::function<Result(ShareAccess &)> job, QObject *context, std::function<void(Result)> done)
    {
        // The job holds the access too: one left running at exit still has it.
        m_thread->postFor<Result>(
            context,
            [access = m_access, job = std::move(job)](const JobThread::Notify &) { return job(*access); },
            std::move(done));
    }

    int pendingJobs() const { return m_thread->pendingJobs(); }

private:
    JobThread *m_thread;
    std::shared_ptr<ShareAccess> m_access;
};
