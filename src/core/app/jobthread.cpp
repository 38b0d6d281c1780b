#include "jobthread.h"

#include <QThread>

#include <atomic>

namespace {
std::atomic<int> g_threadsLeftRunning{0};
} // namespace

class JobThread::Runner final : public QObject
{
    Q_OBJECT

public:
    void runJob(const JobThread::Job &job)
    {
        // Jobs queued behind one that was still running when the owner went
        // are dropped, not run against a network that may not answer.
        if (QThread::currentThread()->isInterruptionRequested())
            return;
        Q_EMIT answered(job([this](JobThread::Answer note) { Q_EMIT noted(std::move(note)); }));
    }

Q_SIGNALS:
    void answered(JobThread::Answer answer);
    void noted(JobThread::Answer note);
};

JobThread::JobThread(const QString &name, QObject *parent)
    : QObject(parent), m_thread(new QThread), m_runner(new Runner)
{
    m_thread->setObjectName(name);
    m_runner->moveToThread(m_thread);
    connect(m_thread, &QThread::finished, m_runner, &QObject::deleteLater);
    connect(this, &JobThread::jobQueued, m_runner, &Runner::runJob, Qt::QueuedConnection);
    connect(m_runner, &Runner::answered, this, &JobThread::answered, Qt::QueuedConnection);
    connect(m_runner, &Runner::noted, this, &JobThread::noted, Qt::QueuedConnection);
    m_thread->start();
}

JobThread::~JobThread()
{
    disconnect(m_runner, nullptr, this, nullptr); // thread-safe: no answer reaches this object from now on
    m_thread->requestInterruption();
    m_thread->quit();
    if (m_thread->wait(500)) {
        delete m_thread;
        return;
    }
    // Stuck in a network call: the thread ends when the call gives up, and
    // the runner with it; the thread object is left to the process's end.
    ++g_threadsLeftRunning;
    connect(
        m_thread, &QThread::finished, m_thread, [] { --g_threadsLeftRunning; }, Qt::DirectConnection);
    connect(m_thread, &QThread::finished, m_thread, &QObject::deleteLater);
}

int JobThread::threadsLeftRunning()
{
    return g_threadsLeftRunning;
}

void JobThread::post(Job job)
{
    ++m_pending;
    Q_EMIT jobQueued(std::move(job));
}

void JobThread::noted(const Answer &note)
{
    note();
}

void JobThread::answered(const Answer &answer)
{
    --m_pending;
    answer();
    if (m_pending == 0)
        Q_EMIT idle();
}

#include "jobthread.moc"
