// The keyring store against real sessions started by
// tests/scripts/private-keyring.sh: one with an unlocked gnome-keyring, one
// whose keyring stays locked, and three where no keyring can be had (no
// session bus, a bus without a Secret Service, a gnome-keyring with no
// keyring to store into).

#include "platform/keychainsecretstore.h"
#include "support/fakesecretstore.h"
#include "support/missingcomponent.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPointer>
#include <QRegularExpression>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <qt6keychain/keychain.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;
using Status = SecretStore::Status;

namespace {

// Every secret stored here carries this mark, so one that leaks into a log
// line or a file is easy to find.
const QString mark = u"Tr0ub4dor"_s;

struct Answer
{
    enum class Arrival
    {
        Later,
        InsideTheCall,
        Never
    };
    Answer(Status status, const QString &secret = {}, Arrival arrival = Arrival::Later)
        : status(status), secret(secret), arrival(arrival)
    {
    }
    Status status;
    QString secret;
    Arrival arrival;
    friend bool operator==(const Answer &, const Answer &) = default;
};

char *toString(const Answer &answer)
{
    static const char *const statuses[] = {"Done", "NotFound", "ThisRunOnly", "Failed"};
    static const char *const arrivals[] = {"later", "inside the call", "never"};
    const QByteArray text = QByteArray(statuses[int(answer.status)]) + " \"" + answer.secret.toUtf8() +
                            "\", " + arrivals[int(answer.arrival)];
    return qstrdup(text.constData());
}

// Makes a request and waits for its answer in an event loop the answer ends,
// so the time taken is the store's own. The state outlives a timed-out wait:
// a late answer finds no loop and writes into no finished stack frame.
template <typename Request> Answer ask(Request request)
{
    struct State
    {
        std::optional<Answer> answer;
        bool returned = false;
        QPointer<QEventLoop> loop;
    };
    auto state = std::make_shared<State>();
    request([state](Status status, const QString &secret) {
        state->answer =
            Answer{status, secret, state->returned ? Answer::Arrival::Later : Answer::Arrival::InsideTheCall};
        if (state->loop)
            state->loop->quit();
    });
    state->returned = true;
    if (!state->answer) {
        QEventLoop loop;
        state->loop = &loop;
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (!state->answer)
        return Answer{Status::Failed, {}, Answer::Arrival::Never};
    return *state->answer;
}

Answer readFrom(SecretStore &store, const QString &key)
{
    return ask([&](auto done) { store.read(key, done); });
}

Answer writeTo(SecretStore &store, const QString &key, const QString &secret)
{
    return ask([&](auto done) { store.write(key, secret, [done](Status status) { done(status, {}); }); });
}

Answer removeFrom(SecretStore &store, const QString &key)
{
    return ask([&](auto done) { store.remove(key, [done](Status status) { done(status, {}); }); });
}

// Files under the test's home (a fresh folder of its own) holding the secret.
QStringList filesHolding(const QString &secret)
{
    QStringList found;
    QDirIterator it(QDir::homePath(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = file.readAll();
        const QByteArray utf16(reinterpret_cast<const char *>(secret.utf16()), secret.size() * 2);
        if (bytes.contains(secret.toUtf8()) || bytes.contains(utf16))
            found.append(file.fileName());
    }
    return found;
}

// Every message the program and QtKeychain print while a test runs.
QStringList messages;
QtMessageHandler testLogHandler = nullptr;

void keepMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    messages.append(message);
    if (testLogHandler)
        testLogHandler(type, context, message);
}

void startWatchingMessages()
{
    testLogHandler = qInstallMessageHandler(keepMessage);
}

void stopWatchingMessages()
{
    qInstallMessageHandler(testLogHandler);
}

void checkNoSecretLogged()
{
    for (const QString &message : std::as_const(messages))
        QVERIFY2(!message.contains(mark), qPrintable(u"A secret reached the log: "_s + message));
    messages.clear();
}

// Requests made back to back, without waiting, answer later and in order:
// a read sees every write made before it.
void checkCallOrder(SecretStore &store, Status written)
{
    const QString key = u"smb://order/share"_s;
    const QString first = mark + u"-first"_s;
    const QString second = mark + u"-second"_s;
    auto answers = std::make_shared<QList<Answer>>();
    auto onWrite = [answers](Status status) {
        answers->append(Answer(status));
    };
    auto onRead = [answers](Status status, const QString &secret) {
        answers->append(Answer(status, secret));
    };
    store.write(key, first, onWrite);
    store.read(key, onRead);
    store.write(key, second, onWrite);
    store.read(key, onRead);
    store.remove(key, onWrite);
    store.read(key, onRead);
    QVERIFY2(answers->isEmpty(), "answered inside the call");
    QTRY_COMPARE_WITH_TIMEOUT(answers->size(), 6, 10000);
    const QList<Answer> expected{{written}, {Status::Done, first}, {written}, {Status::Done, second},
                                 {written}, {Status::NotFound}};
    QCOMPARE(*answers, expected);
}

// A store destroyed with requests under way never answers them, whether it
// goes from outside or inside one of its own answers; its keyring jobs end on
// their own.
void checkDestroyedStoreDropsAnswers(const std::function<std::unique_ptr<SecretStore>()> &makeStore)
{
    const QString key = u"smb://doomed/share"_s;
    auto destroyed = std::make_shared<bool>(false);
    auto answeredAfterwards = std::make_shared<bool>(false);
    auto lateAnswer = [=](auto...) {
        *answeredAfterwards = *destroyed;
    };

    std::unique_ptr<SecretStore> doomed = makeStore();
    doomed->write(key, mark + u"-doomed"_s, lateAnswer);
    doomed->read(key, lateAnswer);
    // Let the first request reach the keyring before the store goes.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    doomed.reset();
    *destroyed = true;

    auto owner = std::make_shared<std::unique_ptr<SecretStore>>(makeStore());
    (*owner)->read(key, [owner](Status, const QString &) { owner->reset(); });
    (*owner)->read(key, lateAnswer);
    QTRY_VERIFY_WITH_TIMEOUT(!*owner, 10000);

    // Jobs run one after another, so this answer comes after the doomed ones.
    const std::unique_ptr<SecretStore> survivor = makeStore();
    QCOMPARE(readFrom(*survivor, u"smb://nobody/share"_s), Answer{Status::NotFound});
    QVERIFY(!*answeredAfterwards);
}

// With an unlocked gnome-keyring on a private session bus.
class KeyringTests final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (qEnvironmentVariableIsSet("KEYRING_TEST_SKIP"))
            SKIP_MISSING_COMPONENT(u"No private keyring: "_s + qEnvironmentVariable("KEYRING_TEST_SKIP"));
        startWatchingMessages();
    }
    void cleanupTestCase() { stopWatchingMessages(); }
    void cleanup() { checkNoSecretLogged(); }

    void storedSecretReadsBack_data()
    {
        QTest::addColumn<QString>("secret");
        QTest::newRow("plain") << mark + u"-plain"_s;
        QTest::newRow("spaces and accents") << mark + u" mot de passe \u00e9\u00fc \u2713"_s;
        QTest::newRow("long") << mark + QString(4000, u'x');
        QTest::newRow("empty") << QString();
    }
    void storedSecretReadsBack()
    {
        QFETCH(QString, secret);
        const QString key = u"smb://strip-pc/"_s + QString::fromLatin1(QTest::currentDataTag());
        KeychainSecretStore store;
        QCOMPARE(writeTo(store, key, secret), Answer{Status::Done});
        QCOMPARE(readFrom(store, key), (Answer{Status::Done, secret}));
        QVERIFY(store.isPersistent());

        // The keyring itself holds it, under the program's name.
        auto *job = new QKeychain::ReadPasswordJob(u"stripmonitor"_s);
        job->setKey(key);
        auto kept = std::make_shared<std::optional<QString>>();
        connect(job, &QKeychain::Job::finished, this, [kept](QKeychain::Job *finished) {
            if (finished->error() == QKeychain::NoError)
                *kept = static_cast<QKeychain::ReadPasswordJob *>(finished)->textData();
            else
                *kept = u"error: "_s + finished->errorString();
        });
        job->start();
        QTRY_VERIFY_WITH_TIMEOUT(kept->has_value(), 10000);
        QCOMPARE(kept->value(), secret);

        if (!secret.isEmpty())
            QCOMPARE(filesHolding(secret), QStringList());
    }

    void missingEntryIsNotFound()
    {
        KeychainSecretStore store;
        QCOMPARE(readFrom(store, u"smb://never-stored/share"_s), Answer{Status::NotFound});
        QVERIFY(store.isPersistent());
    }

    void overwriteKeepsTheLatest()
    {
        KeychainSecretStore store;
        const QString key = u"smb://overwrite/share"_s;
        const QString other = u"ftp://overwrite"_s;
        QCOMPARE(writeTo(store, key, mark + u"-old"_s), Answer{Status::Done});
        QCOMPARE(writeTo(store, other, mark + u"-other"_s), Answer{Status::Done});
        QCOMPARE(writeTo(store, key, mark + u"-new"_s), Answer{Status::Done});
        QCOMPARE(readFrom(store, key), (Answer{Status::Done, mark + u"-new"_s}));
        QCOMPARE(readFrom(store, other), (Answer{Status::Done, mark + u"-other"_s}));
    }

    void removeForgetsTheEntry()
    {
        KeychainSecretStore store;
        const QString key = u"smb://remove/share"_s;
        QCOMPARE(writeTo(store, key, mark + u"-gone"_s), Answer{Status::Done});
        QCOMPARE(removeFrom(store, key), Answer{Status::Done});
        QCOMPARE(readFrom(store, key), Answer{Status::NotFound});
        // Removing what is not there is no error.
        QCOMPARE(removeFrom(store, key), Answer{Status::Done});
    }

    void answersComeLaterInCallOrder()
    {
        KeychainSecretStore store;
        checkCallOrder(store, Status::Done);
        QVERIFY(store.isPersistent());
    }

    void destroyedStoreDropsItsAnswers()
    {
        checkDestroyedStoreDropsAnswers([] { return std::make_unique<KeychainSecretStore>(); });
    }

    // Also measures how long the keyring takes to answer.
    void manyEntriesKeepTheirOwnValues()
    {
        constexpr int count = 40;
        KeychainSecretStore store;
        auto key = [](int i) {
            return u"smb://pc-%1/share"_s.arg(i);
        };
        // QString, not auto: a string builder would outlive the number's text.
        auto secret = [](int i) -> QString {
            return mark + u"-%1"_s.arg(i);
        };
        QList<double> writeMs;
        QList<double> readMs;
        QElapsedTimer timer;
        for (int i = 0; i < count; ++i) {
            timer.start();
            QCOMPARE(writeTo(store, key(i), secret(i)), Answer{Status::Done});
            writeMs.append(timer.nsecsElapsed() / 1e6);
        }
        for (int i = 0; i < count; ++i) {
            timer.start();
            QCOMPARE(readFrom(store, key(i)), (Answer{Status::Done, secret(i)}));
            readMs.append(timer.nsecsElapsed() / 1e6);
        }
        std::sort(writeMs.begin(), writeMs.end());
        std::sort(readMs.begin(), readMs.end());
        qInfo(
            "gnome-keyring over %d entries: write median %.2f ms (max %.2f), read median %.2f ms (max %.2f)",
            count, writeMs[count / 2], writeMs.back(), readMs[count / 2], readMs.back());
    }
};

// A keyring that is there but refuses, as a locked one does when nobody can
// be asked to unlock it: the store says so and keeps to the keyring, so the
// next request may find it unlocked.
class LockedKeyringTests final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (qEnvironmentVariableIsSet("KEYRING_TEST_SKIP"))
            SKIP_MISSING_COMPONENT(u"No private keyring: "_s + qEnvironmentVariable("KEYRING_TEST_SKIP"));
        startWatchingMessages();
    }
    void cleanupTestCase() { stopWatchingMessages(); }
    void cleanup() { checkNoSecretLogged(); }

    void refusedWriteFails()
    {
        KeychainSecretStore store;
        const QString key = u"smb://locked/share"_s;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^The keyring refused a request"_s));
        QCOMPARE(writeTo(store, key, mark + u"-locked"_s), Answer{Status::Failed});
        QVERIFY(store.isPersistent());
        // Nothing went to memory in its place.
        QCOMPARE(readFrom(store, key), Answer{Status::NotFound});
        QCOMPARE(filesHolding(mark), QStringList());
    }
};

// Where no keyring can be had: secrets live in memory for the run. The fake
// store, switched to "no keyring", must answer the same way.
class MissingKeyringTests final : public QObject
{
    Q_OBJECT

public:
    explicit MissingKeyringTests(const QString &world) : m_world(world) {}

private Q_SLOTS:
    void initTestCase()
    {
        if (qEnvironmentVariableIsSet("KEYRING_TEST_SKIP"))
            SKIP_MISSING_COMPONENT(u"Cannot set up this session: "_s +
                                   qEnvironmentVariable("KEYRING_TEST_SKIP"));
        startWatchingMessages();
    }
    void cleanupTestCase() { stopWatchingMessages(); }
    void cleanup() { checkNoSecretLogged(); }

    void secretsLastThisRun_data() { addStores(); }
    void secretsLastThisRun()
    {
        const auto store = makeStore();
        const QString key = u"smb://strip-pc/share"_s;
        QCOMPARE(readFrom(*store, key), Answer{Status::NotFound});
        QCOMPARE(writeTo(*store, key, mark + u"-old"_s), Answer{Status::ThisRunOnly});
        QVERIFY(!store->isPersistent());
        QCOMPARE(readFrom(*store, key), (Answer{Status::Done, mark + u"-old"_s}));
        QCOMPARE(writeTo(*store, key, mark + u"-new"_s), Answer{Status::ThisRunOnly});
        QCOMPARE(readFrom(*store, key), (Answer{Status::Done, mark + u"-new"_s}));
        QCOMPARE(readFrom(*store, u"ftp://other"_s), Answer{Status::NotFound});
        QCOMPARE(removeFrom(*store, key), Answer{Status::ThisRunOnly});
        QCOMPARE(readFrom(*store, key), Answer{Status::NotFound});
        QVERIFY(!store->isPersistent());
        QCOMPARE(filesHolding(mark), QStringList());
    }

    // The store finds out there is no keyring halfway through these requests.
    void answersComeLaterInCallOrder_data() { addStores(); }
    void answersComeLaterInCallOrder()
    {
        const auto store = makeStore();
        checkCallOrder(*store, Status::ThisRunOnly);
    }

    void destroyedStoreDropsItsAnswers_data() { addStores(); }
    void destroyedStoreDropsItsAnswers()
    {
        QFETCH(bool, fake);
        checkDestroyedStoreDropsAnswers([this, fake] { return makeStore(fake); });
    }

private:
    void addStores()
    {
        QTest::addColumn<bool>("fake");
        QTest::newRow("keychain") << false;
        // The fake does not depend on the session; once is enough.
        if (m_world == u"nobus"_s)
            QTest::newRow("fake") << true;
    }

    std::unique_ptr<SecretStore> makeStore() const
    {
        QFETCH(bool, fake);
        return makeStore(fake);
    }
    static std::unique_ptr<SecretStore> makeStore(bool fake)
    {
        if (!fake)
            return std::make_unique<KeychainSecretStore>();
        auto store = std::make_unique<FakeSecretStore>();
        store->keyringAvailable = false;
        return store;
    }

    QString m_world;
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QString world = qEnvironmentVariable("KEYRING_TEST_WORLD");
    if (world == u"keyring"_s) {
        KeyringTests tests;
        return QTest::qExec(&tests, argc, argv);
    }
    if (world == u"locked"_s) {
        LockedKeyringTests tests;
        return QTest::qExec(&tests, argc, argv);
    }
    if (world == u"nobus"_s || world == u"noservice"_s || world == u"nocollection"_s) {
        MissingKeyringTests tests(world);
        return QTest::qExec(&tests, argc, argv);
    }
    std::fprintf(stderr,
                 "Run this test through ctest: tests/scripts/private-keyring.sh gives it a session of its "
                 "own and keeps it away from your keyring.\n");
    return 1;
}

#include "tst_keychainsecretstore.moc"
