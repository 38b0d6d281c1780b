/*
 * Runs share jobs on a thread of their own and brings each answer back to the worker's thread.
 * post counts the job and emits jobQueued, and a queued connection carries it to Runner::runJob on
 * that thread. runJob calls the job with the ShareAccess and emits the function the job returns.
 * answered receives it on the owner's thread, runs it, and emits idle once no job is pending. A
 * single runner takes the jobs one after another, in the order they were posted.
 */
#include "shareworker.h"

#include <QThread>

class ShareWorker::Runner final : public QObject
{
    Q_OBJECT

public:
    explicit Runner(std::unique_ptr<ShareAccess> access) : m_access(std::move(access)) {}

    void runJob(const std::function<std::function<void()>(ShareAccess &)> &job)
    {
        Q_EMIT answered(job(*m_access));
    }

Q_SIGNALS:
    void answered(std::function<void()> deliver);

private:
    std::unique_ptr<ShareAccess> m_access;
};

ShareWorker::ShareWorker(std::unique_ptr<ShareAccess> access, QObject *parent)
    : QObject(parent), m_thread(new QThread), m_runner(new Runner(std::move(access)))
{
    m_thread->setObjectName(QStringLiteral("share worker"));
    m_runner->moveToThread(m_thread);
    // The runner lives on the worker thread, so it is deleted there, after that thread's loop has
    // finished.
    connect(m_thread, &QThread::finished, m_runner, &QObject::deleteLater);
    connect(this, &ShareWorker::jobQueued, m_runner, &Runner::runJob, Qt::QueuedConnection);
    connect(m_runner, &Runner::answered, this, &ShareWorker::answered, Qt::QueuedConnection);
    m_thread->start();
}

ShareWorker::~ShareWorker()
{
    // Disconnected first, so that an answer from a job still running cannot reach the worker being
    // destroyed.
    disconnect(m_runner, nullptr, this, nullptr);
    m_thread->quit();
    if (m_thread->wait(500)) {
        delete m_thread;
        return;
    }
    // Stuck in a network call: the thread ends when the call gives up, and
    // the runner with it; the thread object is left to the process's end.
    connect(m_thread, &QThread::finished, m_thread, &QObject::deleteLater);
}

void ShareWorker::post(std::function<std::function<void()>(ShareAccess &)> job)
{
    // The count rises here and falls only in answered, both on the owner's thread.
    ++m_pending;
    Q_EMIT jobQueued(std::move(job));
}

void ShareWorker::answered(const std::function<void()> &deliver)
{
    --m_pending;
    deliver();
    if (m_pending == 0)
        Q_EMIT idle();
}

#include "shareworker.moc"
