#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QThread;

// A thread of its own for work that may wait on the network for seconds. Jobs
// queue here and run one after the other; what a job returns then runs on the
// thread that owns this object, through its event loop.
class JobThread final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(JobThread)

public:
    using Answer = std::function<void()>;
    // Runs an answer on the owner's thread while the job goes on (progress).
    using Notify = std::function<void(Answer)>;
    using Job = std::function<Answer(const Notify &notify)>;

    explicit JobThread(const QString &name, QObject *parent = nullptr);
    // A job still waiting on the network is not waited for: the thread is
    // left to end by itself, so closing the program never hangs on it. Jobs
    // still queued are dropped.
    ~JobThread() override;

    // Threads of destroyed JobThreads still inside a job. The process must
    // not run its exit-time clean-up under them: the libraries they are in
    // would be torn down beneath them.
    static int threadsLeftRunning();

    void post(Job job);

    // Runs work on the thread; done(result), and every note the work passes
    // to its Notify, then run on the owner's thread, but only while context
    // still exists.
    template <typename Result>
    void postFor(QObject *context, std::function<Result(const Notify &)> work,
                 std::function<void(Result)> done)
    {
        post([guard = QPointer<QObject>(context), work = std::move(work),
              done = std::move(done)](const Notify &notify) {
            const Notify guarded = [&notify, guard](Answer note) {
                notify([guard, note = std::move(note)] {
                    if (guard)
                        note();
                });
            };
            auto result = std::make_shared<Result>(work(guarded));
            return Answer([guard, done, result] {
                if (guard)
                    done(std::move(*result));
            });
        });
    }
    // Jobs queued or running.
    int pendingJobs() const { return m_pending; }

Q_SIGNALS:
    // Internal: a job for the thread.
    void jobQueued(JobThread::Job job);
    // Every job queued so far has answered.
    void idle();

private:
    class Runner;

    void answered(const Answer &answer);
    void noted(const Answer &note);

    QThread *m_thread = nullptr;
    Runner *m_runner = nullptr;
    int m_pending = 0;
};
