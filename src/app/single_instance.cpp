// SPDX-License-Identifier: GPL-3.0-or-later
#include "single_instance.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDataStream>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

#include "text.h"

namespace {

constexpr quint32 kMagic = 0x53525456;  // "SRTV"
constexpr quint32 kVersion = 1;
// Names are paths: no hand-over comes near this, and no sender makes the
// first program hold more.
constexpr qint64 kMostBytes = 16 * 1024 * 1024;
constexpr char kTaken = 'Y';

QString UserStem()
{
    return QStringLiteral("sortiva-%1").arg(::getuid());
}

int Remaining(const QElapsedTimer& clock, std::chrono::milliseconds wait)
{
    return static_cast<int>(std::max<qint64>(0, wait.count() - clock.elapsed()));
}

// The current folder as the file system's bytes; empty where it cannot be
// told (then the names go as given).
std::string CurrentFolder()
{
    std::string folder(4096, '\0');
    while (::getcwd(folder.data(), folder.size()) == nullptr) {
        if (errno != ERANGE) {
            return {};
        }
        folder.resize(folder.size() * 2);
    }
    folder.resize(std::strlen(folder.c_str()));
    return folder;
}

std::string Absolute(const std::string& name, const std::string& current)
{
    if (name.empty() || name[0] == '/' || current.empty()) {
        return name;
    }
    return current.back() == '/' ? current + name : current + "/" + name;
}

}  // namespace

SingleInstance::SingleInstance(QString folder, QObject* parent) : QObject(parent), folder_(std::move(folder)) {}

SingleInstance::~SingleInstance()
{
    // The socket goes before the lock: a start that finds the lock free
    // finds no socket of this program either.
    if (server_ != nullptr) {
        server_->close();
    }
    if (lockFd_ >= 0) {
        ::close(lockFd_);
    }
}

QString SingleInstance::RuntimeFolder(const QString& fallback)
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/') {
        return QFile::decodeName(runtime);
    }
    return fallback;
}

QString SingleInstance::ServerName() const
{
    return folder_ + QLatin1Char('/') + UserStem() + QStringLiteral(".socket");
}

bool SingleInstance::Listening() const
{
    return server_ != nullptr && server_->isListening();
}

bool SingleInstance::TryLock()
{
    const std::string path = PathBytes(folder_ + QLatin1Char('/') + UserStem() + QStringLiteral(".lock"));
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        // Nothing to agree on with another start: this one runs alone.
        problem_ = tr("cannot open %1: %2").arg(PathFromBytes(path), QString::fromLocal8Bit(std::strerror(errno)));
        return true;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    lockFd_ = fd;
    return true;
}

void SingleInstance::Listen()
{
    if (lockFd_ < 0) {
        return;
    }
    // Whatever socket is there was left by a program that no longer holds
    // the lock.
    QLocalServer::removeServer(ServerName());
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            Serve(socket);
        }
    });
    if (!server_->listen(ServerName())) {
        problem_ = tr("cannot listen on %1: %2").arg(ServerName(), server_->errorString());
    }
}

SingleInstance::Role SingleInstance::Start(const std::vector<std::string>& names, std::chrono::milliseconds wait)
{
    if (TryLock()) {
        Listen();
        return Role::First;
    }
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        if (HandOver(names, std::chrono::milliseconds(Remaining(clock, wait)))) {
            return Role::HandedOver;
        }
        // The first program ended meanwhile: this one takes over.
        if (TryLock()) {
            Listen();
            return Role::First;
        }
        if (Remaining(clock, wait) == 0) {
            break;
        }
        QThread::msleep(100);
    }
    problem_ = tr("Sortiva runs already but did not answer within %1 s; the names were not handed over.")
                   .arg(wait.count() / 1000.0);
    return Role::Unreachable;
}

bool SingleInstance::HandOver(const std::vector<std::string>& names, std::chrono::milliseconds wait)
{
    QElapsedTimer clock;
    clock.start();
    QLocalSocket socket;
    socket.connectToServer(ServerName());
    if (!socket.waitForConnected(std::min(1000, Remaining(clock, wait)))) {
        return false;
    }
    // The first program has another current folder.
    const std::string current = CurrentFolder();
    QByteArray joined;
    for (const std::string& name : names) {
        if (!joined.isEmpty()) {
            joined.append('\0');
        }
        joined.append(QByteArray::fromStdString(Absolute(name, current)));
    }
    QByteArray message;
    QDataStream out(&message, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << kMagic << kVersion << joined;
    socket.write(message);
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(Remaining(clock, wait))) {
            return false;
        }
    }
    while (socket.bytesAvailable() < 1) {
        if (!socket.waitForReadyRead(Remaining(clock, wait))) {
            return false;
        }
    }
    char answer = 0;
    return socket.getChar(&answer) && answer == kTaken;
}

void SingleInstance::Serve(QLocalSocket* socket)
{
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
        if (socket->bytesAvailable() > kMostBytes) {
            socket->abort();
            return;
        }
        QDataStream in(socket);
        in.setVersion(QDataStream::Qt_6_0);
        in.startTransaction();
        quint32 magic = 0;
        quint32 version = 0;
        QByteArray joined;
        in >> magic >> version;
        if (in.status() == QDataStream::Ok && (magic != kMagic || version != kVersion)) {
            socket->abort();
            return;
        }
        in >> joined;
        if (!in.commitTransaction()) {
            return;  // more to come
        }
        std::vector<std::string> names;
        if (!joined.isEmpty()) {
            for (const QByteArray& name : joined.split('\0')) {
                names.push_back(name.toStdString());
            }
        }
        socket->putChar(kTaken);
        socket->flush();
        socket->disconnectFromServer();
        emit NamesArrived(names);
    });
}
