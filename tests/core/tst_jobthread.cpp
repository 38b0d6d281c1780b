#include "core/app/jobthread.h"

#include <QElapsedTimer>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <atomic>

class TestJobThread : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void jobsRunInOrderOffTheOwnersThread();
    void notesArriveBeforeTheAnswer();
    void destroyedWhileAJobWaitsDoesNotHang_data();
    void destroyedWhileAJobWaitsDoesNotHang();
};

void TestJobThread::jobsRunInOrderOffTheOwnersThread()
{
    JobThread jobs(QStringLiteral("test jobs"));
    QStringList ran;
    QList<Qt::HANDLE> threads;
    for (int i = 0; i < 5; ++i) {
        jobs.post([&ran, &threads, i](const JobThread::Notify &) {
            threads << QThread::currentThreadId();
            return JobThread::Answer([&ran, i] { ran << QString::number(i); });
        });
    }
    QCOMPARE(jobs.pendingJobs(), 5);
    QSignalSpy idle(&jobs, &JobThread::idle);
    QVERIFY(idle.wait(3000));
    QCOMPARE(ran, (QStringList{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"),
                               QStringLiteral("3"), QStringLiteral("4")}));
    QCOMPARE(jobs.pendingJobs(), 0);
    for (Qt::HANDLE thread : threads)
        QVERIFY(thread != QThread::currentThreadId());
}

void TestJobThread::notesArriveBeforeTheAnswer()
{
    JobThread jobs(QStringLiteral("test jobs"));
    QStringList seen;
    jobs.post([&seen](const JobThread::Notify &notify) {
        for (int block = 1; block <= 3; ++block)
            notify([&seen, block] { seen << QStringLiteral("block %1").arg(block); });
        return JobThread::Answer([&seen] { seen << QStringLiteral("done"); });
    });
    QSignalSpy idle(&jobs, &JobThread::idle);
    QVERIFY(idle.wait(3000));
    QCOMPARE(seen, (QStringList{QStringLiteral("block 1"), QStringLiteral("block 2"),
                                QStringLiteral("block 3"), QStringLiteral("done")}));
}

void TestJobThread::destroyedWhileAJobWaitsDoesNotHang_data()
{
    // The thread's event loop hands on, in one pass, the jobs that were
    // queued when the pass began; one queued later waits for the next pass,
    // which never comes once the loop was told to quit.
    QTest::addColumn<bool>("queuedBeforeItStarted");
    QTest::newRow("queued while it waits") << false;
    QTest::newRow("queued before it started") << true;
}

void TestJobThread::destroyedWhileAJobWaitsDoesNotHang()
{
    QFETCH(bool, queuedBeforeItStarted);
    auto started = std::make_shared<QSemaphore>();
    auto release = std::make_shared<QSemaphore>();
    auto answered = std::make_shared<std::atomic<bool>>(false);
    auto queuedRan = std::make_shared<std::atomic<bool>>(false);
    const auto postQueued = [queuedRan](JobThread &jobs) {
        jobs.post([queuedRan](const JobThread::Notify &) {
            *queuedRan = true;
            return JobThread::Answer([] {});
        });
    };
    QElapsedTimer took;
    {
        JobThread jobs(QStringLiteral("test jobs"));
        // Holds the thread until the stuck job and the one behind it are
        // both queued, so that one pass hands on both.
        auto gate = std::make_shared<QSemaphore>();
        if (queuedBeforeItStarted) {
            jobs.post([started, gate](const JobThread::Notify &) {
                started->release();
                gate->acquire();
                return JobThread::Answer([] {});
            });
            QVERIFY(started->tryAcquire(1, 3000));
        }
        jobs.post([started, release, answered](const JobThread::Notify &) {
            started->release();
            release->acquire(); // a network call that does not come back
            return JobThread::Answer([answered] { *answered = true; });
        });
        if (queuedBeforeItStarted) {
            postQueued(jobs);
            gate->release();
        }
        QVERIFY(started->tryAcquire(1, 3000));
        // Queued behind it: dropped when the owner goes.
        if (!queuedBeforeItStarted)
            postQueued(jobs);
        took.start();
    }
    QVERIFY2(took.elapsed() < 2000, "closing waited for the stuck job");
    // The program's end asks whether such a thread is still out there.
    QCOMPARE(JobThread::threadsLeftRunning(), 1);
    release->release();
    QTRY_COMPARE(JobThread::threadsLeftRunning(), 0);
    QTest::qWait(100);
    QVERIFY(!*answered);
    QVERIFY(!*queuedRan);
}

QTEST_GUILESS_MAIN(TestJobThread)
#include "tst_jobthread.moc"
