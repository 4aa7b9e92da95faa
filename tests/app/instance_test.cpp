// SPDX-License-Identifier: GPL-3.0-or-later
// One program per user session: later starts hand their names to the first
// over a local socket, and the program ends on a signal with its list
// written.
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <climits>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QDataStream>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>

#include "../common/test_paths.h"
#include "single_instance.h"
#include "text.h"
#include "window_fixture.h"

class InstanceTest : public QObject, private WindowFixture<> {
    Q_OBJECT

private:
    QString runtime_;
    QString state_;

    QString ListFile() const { return state_ + QStringLiteral("/sortiva/list"); }

    // The real program, started in the test's folder with the test's
    // runtime and state folders.
    std::unique_ptr<QProcess> Start(const QStringList& names)
    {
        return Start(QFile::decodeName(AppProgram().c_str()), names);
    }
    // Any program so: a shell that starts the real one, say.
    std::unique_ptr<QProcess> Start(const QString& program, const QStringList& arguments)
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_);
        env.insert(QStringLiteral("XDG_STATE_HOME"), state_);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process->setProcessEnvironment(env);
        process->setWorkingDirectory(dir_->path());
        process->start(program, arguments);
        return process;
    }
    // Waits for the process to end while this program's event loop runs
    // (a first program here answers); false when it did not end in time.
    static bool Ended(QProcess& process, int ms = 60000)
    {
        QElapsedTimer clock;
        clock.start();
        while (process.state() != QProcess::NotRunning && clock.elapsed() < ms) {
            QTest::qWait(20);
        }
        return process.state() == QProcess::NotRunning;
    }
    QString Picture(const QString& name)
    {
        const QString path = dir_->filePath(name);
        return QFile::exists(path) ? path : CopyOf(QStringLiteral("Canon_40D.jpg"), name);
    }
    QString ReadList() const
    {
        QFile file(ListFile());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    // A connection to path that is not a program's: a raw socket, not
    // blocking; -1 when none could be made.
    static int Connect(const QString& path)
    {
        const QByteArray bytes = QFile::encodeName(path);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            return -1;
        }
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, bytes.constData(), static_cast<std::size_t>(bytes.size()));
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd);
            return -1;
        }
        return fd;
    }
    static QByteArray Message(const QByteArray& joined)
    {
        QByteArray message;
        QDataStream out(&message, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_0);
        out << quint32{0x53525456} << quint32{1} << joined;
        return message;
    }
    // A real later start with one name, which must reach first's window.
    void ExpectAHandOverReaches(SingleInstance& first)
    {
        QVERIFY(first.Listening());
        std::vector<std::string> arrived;
        const QMetaObject::Connection connection = connect(
            &first, &SingleInstance::NamesArrived, this, [&](const std::vector<std::string>& names) { arrived = names; });
        const QString a = Picture(QStringLiteral("a.jpg"));
        std::unique_ptr<QProcess> second = Start({a});
        QVERIFY(Ended(*second));
        QCOMPARE(second->exitCode(), 0);
        disconnect(connection);
        QCOMPARE(arrived, std::vector<std::string>{PathBytes(a)});
    }

private slots:
    void init()
    {
        QVERIFY(StartWindows());
        runtime_ = dir_->filePath(QStringLiteral("run"));
        state_ = dir_->filePath(QStringLiteral("state"));
        QVERIFY(QDir().mkpath(runtime_));
        ::chmod(QFile::encodeName(runtime_).constData(), 0700);
    }
    void cleanup() { StopWindows(); }

    void aSecondStartHandsItsNamesToTheFirstAndEnds_data()
    {
        QTest::addColumn<bool>("staleSocket");
        QTest::newRow("first start") << false;
        QTest::newRow("over a stale socket") << true;
    }
    void aSecondStartHandsItsNamesToTheFirstAndEnds()
    {
        QFETCH(bool, staleSocket);
        SingleInstance first(runtime_);
        if (staleSocket) {
            // What a crashed program leaves: a socket file nobody listens on.
            const QByteArray path = QFile::encodeName(first.ServerName());
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
            QCOMPARE(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
            ::close(fd);
            QVERIFY(QFile::exists(first.ServerName()));
        }
        QCOMPARE(first.Start({}), SingleInstance::Role::First);
        QVERIFY2(first.Listening(), qPrintable(first.Problem()));
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(first.ServerName()).constData(), &info), 0);
        QVERIFY(S_ISSOCK(info.st_mode));
        QCOMPARE(info.st_mode & 077, 0u);
        connect(&first, &SingleInstance::NamesArrived, form1_,
                [this](const std::vector<std::string>& names) { form1_->AddHandedOverNames(names); });

        const QString a = Picture(QStringLiteral("a.jpg"));
        const QString b = Picture(QStringLiteral("b.jpg"));
        // Relative names are the second program's: taken from its folder.
        std::unique_ptr<QProcess> second = Start({QStringLiteral("a.jpg"), b});
        QVERIFY(Ended(*second));
        QCOMPARE(second->exitStatus(), QProcess::NormalExit);
        QCOMPARE(second->exitCode(), 0);
        QCOMPARE(Captions(), QStringList({a, b}));

        // Named again (one by itself, both in their folder): added once.
        std::unique_ptr<QProcess> third = Start({a, dir_->path()});
        QVERIFY(Ended(*third));
        QCOMPARE(third->exitCode(), 0);
        QCOMPARE(Captions(), QStringList({a, b}));
        QCOMPARE(form1_->windowTitle(),
                 QStringLiteral("Sortiva 1.0 - 3 pictures were already in the list and are not added again"));
        QVERIFY(ui_->Boxes.isEmpty());
        // Neither later start kept a list of its own.
        QVERIFY(!QFile::exists(ListFile()));
    }

    // A name that is not UTF-8, given to a later start in its own folder,
    // reaches the first program's list as the file system's bytes.
    void aHandedOverNameStaysTheFileSystemsBytes()
    {
        SingleInstance first(runtime_);
        QCOMPARE(first.Start({}), SingleInstance::Role::First);
        connect(&first, &SingleInstance::NamesArrived, form1_,
                [this](const std::vector<std::string>& names) { form1_->AddHandedOverNames(names); });
        const std::string cafe = PathBytes(dir_->path()) + "/caf\xE9.jpg";
        QFile corpus(CorpusPath(QStringLiteral("Canon_40D.jpg")));
        QVERIFY(corpus.open(QIODevice::ReadOnly));
        const QByteArray bytes = corpus.readAll();
        std::ofstream(cafe, std::ios::binary).write(bytes.constData(), bytes.size());

        // The shell makes the argument's bytes; QProcess would encode text.
        std::unique_ptr<QProcess> second =
            Start(QStringLiteral("/bin/sh"),
                  {QStringLiteral("-c"), QStringLiteral("exec \"$0\" \"$(printf 'caf\\351.jpg')\""),
                   QFile::decodeName(AppProgram().c_str())});
        QVERIFY(Ended(*second));
        QCOMPARE(second->exitCode(), 0);
        QCOMPARE(form1_->ListView1->Count(), 1);
        QCOMPARE(form1_->ListView1->Item(0)->CaptionBytes(), cafe);
        QVERIFY(ui_->Boxes.isEmpty());
        std::filesystem::remove(cafe);  // QTemporaryDir cannot name it
    }

    // The program that runs holds the lock but does not answer (hung): a
    // later start shows its names in a window of its own that remembers no
    // list, and leaves the list file as it was.
    void aStartThatCannotReachTheFirstLeavesTheListAlone()
    {
        const QByteArray lock = QFile::encodeName(runtime_ + QStringLiteral("/sortiva-%1.lock").arg(::getuid()));
        const int fd = ::open(lock.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        QVERIFY(fd >= 0);
        QCOMPARE(::flock(fd, LOCK_EX | LOCK_NB), 0);
        const QString kept = QStringLiteral("sortiva-list 1\nsort name ascending\n4\t/card/kept.jpg\n");
        WriteTestFile(ListFile(), kept.toUtf8());

        std::unique_ptr<QProcess> second = Start({Picture(QStringLiteral("a.jpg"))});
        QVERIFY(second->waitForStarted(60000));
        QElapsedTimer clock;
        clock.start();
        QByteArray errors;
        while (!errors.contains("does not remember its list") && second->state() == QProcess::Running &&
               clock.elapsed() < 60000) {
            second->waitForReadyRead(100);
            errors += second->readAllStandardError();
        }
        QVERIFY2(errors.contains("Sortiva runs already but did not answer"), errors.constData());
        ::kill(static_cast<pid_t>(second->processId()), SIGTERM);
        QVERIFY(Ended(*second));
        QCOMPARE(second->exitCode(), 128 + SIGTERM);
        QCOMPARE(ReadList(), kept);
        ::close(fd);
    }

    // A runtime folder of another user, or one open to others, is not used:
    // its lock and socket could be anybody's.
    void aRuntimeFolderThatIsNotTheUsersAloneIsNotUsed()
    {
        const QByteArray old = qgetenv("XDG_RUNTIME_DIR");
        const QByteArray folder = QFile::encodeName(runtime_);
        const QString fallback = dir_->filePath(QStringLiteral("fallback"));
        qputenv("XDG_RUNTIME_DIR", folder);
        QCOMPARE(SingleInstance::RuntimeFolder(fallback), runtime_);
        for (const mode_t mode : {0755, 0777, 01777, 0701}) {
            QCOMPARE(::chmod(folder.constData(), mode), 0);
            QCOMPARE(SingleInstance::RuntimeFolder(fallback), fallback);
        }
        QCOMPARE(::chmod(folder.constData(), 0700), 0);
        if (::getuid() == 0) {
            // Another user's, private to them.
            QCOMPARE(::chown(folder.constData(), 65534, 65534), 0);
            QCOMPARE(SingleInstance::RuntimeFolder(fallback), fallback);
            QCOMPARE(::chown(folder.constData(), 0, 0), 0);
        }
        const QString link = dir_->filePath(QStringLiteral("link"));
        QVERIFY(QFile::link(dir_->filePath(QStringLiteral("nothing")), link));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(link));
        QCOMPARE(SingleInstance::RuntimeFolder(fallback), fallback);
        qputenv("XDG_RUNTIME_DIR", old);
    }

    // A lock that cannot be opened tells nothing about another program: the
    // start does not keep the list, and says why; the real program so
    // started leaves the list file alone.
    void aLockThatCannotBeOpenedNeverMeansRunningAlone()
    {
        const QString lock = runtime_ + QStringLiteral("/sortiva-%1.lock").arg(::getuid());
        QVERIFY(QDir().mkpath(lock));
        SingleInstance start(runtime_);
        QCOMPARE(start.Start({}, std::chrono::milliseconds(200)), SingleInstance::Role::Unreachable);
        QVERIFY(!start.Listening());
        QVERIFY2(start.Problem().startsWith(QStringLiteral("cannot open %1: ").arg(lock)), qPrintable(start.Problem()));

        const QString kept = QStringLiteral("sortiva-list 1\nsort name ascending\n4\t/card/kept.jpg\n");
        WriteTestFile(ListFile(), kept.toUtf8());
        std::unique_ptr<QProcess> second = Start({Picture(QStringLiteral("a.jpg"))});
        QVERIFY(second->waitForStarted(60000));
        QElapsedTimer clock;
        clock.start();
        QByteArray errors;
        while (!errors.contains("does not remember its list") && second->state() == QProcess::Running &&
               clock.elapsed() < 60000) {
            second->waitForReadyRead(100);
            errors += second->readAllStandardError();
        }
        QVERIFY2(errors.contains("cannot open"), errors.constData());
        ::kill(static_cast<pid_t>(second->processId()), SIGTERM);
        QVERIFY(Ended(*second));
        QCOMPARE(ReadList(), kept);
    }

    // Connections that send nothing, more than the descriptors allow: they
    // time out, and the first program still takes a later start's names.
    void idleConnectionsPastTheDescriptorLimitDoNotEndTheServer()
    {
        SingleInstance first(runtime_);
        QCOMPARE(first.Start({}), SingleInstance::Role::First);
        rlimit old{};
        QCOMPARE(::getrlimit(RLIMIT_NOFILE, &old), 0);
        int open = 0;
        if (DIR* fds = ::opendir("/proc/self/fd")) {
            while (::readdir(fds) != nullptr) {
                ++open;
            }
            ::closedir(fds);
        }
        rlimit low = old;
        low.rlim_cur = static_cast<rlim_t>(open + 40);
        QCOMPARE(::setrlimit(RLIMIT_NOFILE, &low), 0);
        std::vector<int> idle;
        for (int i = 0; i < 200; ++i) {
            const int fd = Connect(first.ServerName());
            if (fd >= 0) {
                idle.push_back(fd);
            }
            if (i % 10 == 0) {
                QTest::qWait(10);
            }
        }
        // Accepting meets the limit meanwhile.
        QTest::qWait(500);
        QVERIFY(first.Listening());
        QVERIFY(idle.size() > 20);
        // None of them is served past the timeout: the server's ends close.
        QTest::qWait(static_cast<int>(SingleInstance::kIdleTimeout.count()) + 1500);
        QCOMPARE(::setrlimit(RLIMIT_NOFILE, &old), 0);
        int closedByServer = 0;
        for (const int fd : idle) {
            char byte = 0;
            closedByServer += ::recv(fd, &byte, 1, MSG_DONTWAIT) == 0 ? 1 : 0;
            ::close(fd);
        }
        QVERIFY(closedByServer > 0);
        ExpectAHandOverReaches(first);
    }

    // A name of 1 MiB (or a message over the limit) is refused as it comes,
    // not laid out in a box; the server goes on.
    void aNameLongerThanAPathIsRefusedAtTheSocket()
    {
        SingleInstance first(runtime_);
        QCOMPARE(first.Start({}), SingleInstance::Role::First);
        int arrived = 0;
        connect(&first, &SingleInstance::NamesArrived, this, [&] { ++arrived; });
        for (const QByteArray& message :
             {Message(QByteArray(1 << 20, 'a')), Message(QByteArray("/a.jpg\0", 7) + QByteArray(PATH_MAX, 'b')),
              Message(QByteArray()).left(8) + QByteArray::fromHex("00500000") + QByteArray(64, 'c')}) {
            const int fd = Connect(first.ServerName());
            QVERIFY(fd >= 0);
            qsizetype sent = 0;
            bool closed = false;
            QElapsedTimer clock;
            clock.start();
            while (!closed && clock.elapsed() < 30000) {
                if (sent < message.size()) {
                    const ssize_t n = ::send(fd, message.constData() + sent,
                                             static_cast<std::size_t>(message.size() - sent), MSG_NOSIGNAL);
                    if (n > 0) {
                        sent += n;
                    } else if (errno == EPIPE || errno == ECONNRESET) {
                        closed = true;
                    }
                }
                char byte = 0;
                const ssize_t got = ::recv(fd, &byte, 1, MSG_DONTWAIT);
                QVERIFY(got <= 0);
                closed = closed || got == 0 || (got < 0 && errno == ECONNRESET);
                QTest::qWait(5);
            }
            ::close(fd);
            QVERIFY(closed);
        }
        QCOMPARE(arrived, 0);
        ExpectAHandOverReaches(first);
    }

    void theMessageParserTakesOnlyWholeBoundedMessages()
    {
        using State = SingleInstance::Message::State;
        const QByteArray two = Message(QByteArray("/a.jpg\0/b c.jpg", 15));
        for (int cut = 0; cut < two.size(); ++cut) {
            QCOMPARE(SingleInstance::ParseMessage(two.left(cut)).What, State::Incomplete);
        }
        const SingleInstance::Message whole = SingleInstance::ParseMessage(two);
        QCOMPARE(whole.What, State::Complete);
        QCOMPARE(whole.Names, (std::vector<std::string>{"/a.jpg", "/b c.jpg"}));
        QCOMPARE(SingleInstance::ParseMessage(Message(QByteArray())).What, State::Complete);
        QVERIFY(SingleInstance::ParseMessage(Message(QByteArray())).Names.empty());
        const QByteArray longest(PATH_MAX - 1, 'x');
        QCOMPARE(SingleInstance::ParseMessage(Message(longest)).Names, std::vector<std::string>{longest.toStdString()});
        QByteArray badMagic = two;
        badMagic[0] = 'X';
        for (const QByteArray& refused :
             {badMagic, two + "more", Message(QByteArray(PATH_MAX, 'x')),
              Message(QByteArray(PATH_MAX + 10, 'x')).left(12 + PATH_MAX + 1),
              two.left(8) + QByteArray::fromHex("7fffffff")}) {
            QCOMPARE(SingleInstance::ParseMessage(refused).What, State::Refused);
        }
    }

    // The real program as the first: a second start's names reach its list,
    // and SIGTERM ends it with the list written.
    void theFirstProgramEndsOnSigtermWithItsListWritten()
    {
        const QString a = Picture(QStringLiteral("a.jpg"));
        const QString b = Picture(QStringLiteral("b.jpg"));
        std::unique_ptr<QProcess> first = Start({a});
        // Its event loop runs once it has written the list with its names:
        // a machine however busy does not make the hand-over wait for it.
        QTRY_VERIFY_WITH_TIMEOUT(ReadList().contains(a), 60000);
        std::unique_ptr<QProcess> second = Start({b, a});
        QVERIFY(Ended(*second));
        QCOMPARE(second->exitCode(), 0);
        QCOMPARE(first->state(), QProcess::Running);
        ::kill(static_cast<pid_t>(first->processId()), SIGTERM);
        QVERIFY(Ended(*first));
        QCOMPARE(first->exitStatus(), QProcess::NormalExit);
        QCOMPARE(first->exitCode(), 128 + SIGTERM);
        QCOMPARE(ReadList(), QStringLiteral("sortiva-list 1\nsort name ascending\n1\t%1\n1\t%2\n").arg(a, b));
    }
};

QTEST_MAIN(InstanceTest)
#include "instance_test.moc"
