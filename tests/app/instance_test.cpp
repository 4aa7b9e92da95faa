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

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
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
