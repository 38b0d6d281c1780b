#pragma once

#include "core/app/jobthread.h"
#include "ftpclient.h"

#include <QObject>

#include <functional>
#include <memory>

// The one thread that talks to the FTP server. The client waits for the
// server's replies (a slow server holds it for seconds), so calls never run
// on the window's thread: jobs queue here, run one after the other, and each
// job's answer, and any progress it reports, comes back through the event
// loop of the thread that owns the worker.
class FtpWorker final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FtpWorker)

public:
    // Runs on the owner's thread while a job goes on.
    using Report = JobThread::Notify;

    explicit FtpWorker(std::unique_ptr<FtpClient> client, QObject *parent = nullptr)
        : QObject(parent), m_thread(new JobThread(QStringLiteral("ftp worker"), this)),
          m_client(std::move(client))
    {
    }

    // Runs job(client, report) on the worker thread, then done(result) on the
    // owner's thread, unless context has been destroyed by then. What the job
    // passes to report runs on the owner's thread in the meantime, under the
    // same condition.
    template <typename Result>
    void run(std::function<Result(FtpClient &, const Report &)> job, QObject *context,
             std::function<void(Result)> done)
    {
        // The job holds the client too: one left running at exit still has it.
        m_thread->postFor<Result>(
            context,
            [client = m_client, job = std::move(job)](const JobThread::Notify &report) {
                return job(*client, report);
            },
            std::move(done));
    }

    int pendingJobs() const { return m_thread->pendingJobs(); }

private:
    JobThread *m_thread;
    std::shared_ptr<FtpClient> m_client;
};
