// SPDX-License-Identifier: GPL-3.0-or-later
#include "single_instance.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <climits>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDataStream>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include "text.h"

namespace {

constexpr quint32 kMagic = 0x53525456;  // "SRTV"
constexpr quint32 kVersion = 1;
constexpr char kTaken = 'Y';
// The magic word, the version and the names' length.
constexpr int kHeaderBytes = 12;
// Where accepting failed for want of descriptors: the connection waits in
// the queue while idle ones time out.
constexpr int kAcceptPauseMs = 100;

quint32 BigEndian32(const char* bytes)
{
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    return (quint32{b[0]} << 24) | (quint32{b[1]} << 16) | (quint32{b[2]} << 8) | quint32{b[3]};
}

// Whether the other end of the connected socket fd is a process of this
// user.
bool PeerIsUser(int fd)
{
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && size == sizeof peer &&
           peer.uid == ::getuid();
}

QString ErrnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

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
    if (listenFd_ >= 0) {
        delete notifier_;
        ::close(listenFd_);
        QLocalServer::removeServer(ServerName());
    }
    if (lockFd_ >= 0) {
        ::close(lockFd_);
    }
}

QString SingleInstance::RuntimeFolder(const QString& fallback)
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat info {};
    // Another user's folder (a session entered with su) or one others may
    // write in: their socket could take the names, their lock hold this
    // user's program back.
    if (runtime != nullptr && runtime[0] == '/' && ::stat(runtime, &info) == 0 && S_ISDIR(info.st_mode) &&
        info.st_uid == ::getuid() && (info.st_mode & 07777) == 0700) {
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
    return listenFd_ >= 0;
}

SingleInstance::Lock SingleInstance::TryLock()
{
    const std::string path = PathBytes(folder_ + QLatin1Char('/') + UserStem() + QStringLiteral(".lock"));
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0) {
        // Nothing to agree on with another start: never taken for running
        // alone, as two programs would then both keep the list.
        problem_ = tr("cannot open %1: %2").arg(PathFromBytes(path), ErrnoText(errno));
        return Lock::Failed;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK) {
            return Lock::HeldElsewhere;
        }
        problem_ = tr("cannot lock %1: %2").arg(PathFromBytes(path), ErrnoText(error));
        return Lock::Failed;
    }
    lockFd_ = fd;
    return Lock::Taken;
}

void SingleInstance::Listen()
{
    if (lockFd_ < 0) {
        return;
    }
    // Whatever socket is there was left by a program that no longer holds
    // the lock.
    QLocalServer::removeServer(ServerName());
    const std::string path = PathBytes(ServerName());
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) {
        problem_ = tr("cannot listen on %1: %2").arg(ServerName(), ErrnoText(ENAMETOOLONG));
        return;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    // The socket for the user alone (the folder is the user's as well, and
    // every peer's credentials are checked).
    if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::chmod(path.c_str(), 0600) != 0 || ::listen(fd, SOMAXCONN) != 0) {
        problem_ = tr("cannot listen on %1: %2").arg(ServerName(), ErrnoText(errno));
        if (fd >= 0) {
            ::close(fd);
        }
        return;
    }
    listenFd_ = fd;
    notifier_ = new QSocketNotifier(listenFd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { Accept(); });
}

void SingleInstance::Accept()
{
    for (;;) {
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) {
                continue;
            }
            if (errno != EAGAIN && errno != EWOULDBLOCK) {
                // Out of descriptors or memory for now: the server goes on
                // listening, only not at once, lest this loop spin.
                notifier_->setEnabled(false);
                QTimer::singleShot(kAcceptPauseMs, this, [this] { notifier_->setEnabled(true); });
            }
            return;
        }
        if (connections_ >= kMostConnections || !PeerIsUser(fd)) {
            ::close(fd);
            continue;
        }
        Serve(fd);
    }
}

SingleInstance::Role SingleInstance::Start(const std::vector<std::string>& names, std::chrono::milliseconds wait)
{
    const Lock lock = TryLock();
    if (lock == Lock::Taken) {
        Listen();
        return Role::First;
    }
    if (lock == Lock::Failed) {
        // A program that runs may still take the names; this one keeps no
        // list either way.
        const QString why = problem_;
        if (HandOver(names, std::min(wait, std::chrono::milliseconds(1000))) == HandOverResult::Taken) {
            return Role::HandedOver;
        }
        problem_ = why;
        return Role::Unreachable;
    }
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        const HandOverResult handed = HandOver(names, std::chrono::milliseconds(Remaining(clock, wait)));
        if (handed == HandOverResult::Taken) {
            return Role::HandedOver;
        }
        if (handed == HandOverResult::Foreign) {
            return Role::Unreachable;
        }
        // The first program ended meanwhile: this one takes over.
        const Lock again = TryLock();
        if (again == Lock::Taken) {
            Listen();
            return Role::First;
        }
        if (again == Lock::Failed) {
            return Role::Unreachable;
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

SingleInstance::HandOverResult SingleInstance::HandOver(const std::vector<std::string>& names,
                                                        std::chrono::milliseconds wait)
{
    QElapsedTimer clock;
    clock.start();
    QLocalSocket socket;
    socket.connectToServer(ServerName());
    if (!socket.waitForConnected(std::min(1000, Remaining(clock, wait)))) {
        return HandOverResult::NoAnswer;
    }
    if (!PeerIsUser(static_cast<int>(socket.socketDescriptor()))) {
        problem_ = tr("%1 belongs to another user; the names were not handed over.").arg(ServerName());
        return HandOverResult::Foreign;
    }
    // The first program has another current folder.
    const std::string current = CurrentFolder();
    QByteArray joined;
    for (const std::string& name : names) {
        const std::string path = Absolute(name, current);
        // No file has a longer name; the first program would refuse the
        // message.
        if (path.size() >= PATH_MAX) {
            continue;
        }
        if (!joined.isEmpty()) {
            joined.append('\0');
        }
        joined.append(QByteArray::fromStdString(path));
    }
    QByteArray message;
    QDataStream out(&message, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << kMagic << kVersion << joined;
    socket.write(message);
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(Remaining(clock, wait))) {
            return HandOverResult::NoAnswer;
        }
    }
    while (socket.bytesAvailable() < 1) {
        if (!socket.waitForReadyRead(Remaining(clock, wait))) {
            return HandOverResult::NoAnswer;
        }
    }
    char answer = 0;
    return socket.getChar(&answer) && answer == kTaken ? HandOverResult::Taken : HandOverResult::NoAnswer;
}

SingleInstance::Message SingleInstance::ParseMessage(const QByteArray& bytes)
{
    Message message;
    if (bytes.size() >= 8 && (BigEndian32(bytes.constData()) != kMagic || BigEndian32(bytes.constData() + 4) != kVersion)) {
        message.What = Message::State::Refused;
        return message;
    }
    if (bytes.size() < kHeaderBytes) {
        return message;
    }
    // QDataStream's null QByteArray: no names.
    const quint32 length = BigEndian32(bytes.constData() + 8);
    const qint64 size = length == 0xFFFFFFFFu ? 0 : qint64{length};
    if (size > kMostMessageBytes || bytes.size() > kHeaderBytes + size) {
        message.What = Message::State::Refused;
        return message;
    }
    if (bytes.size() < kHeaderBytes + size) {
        // A name that is too long already is refused before the rest
        // comes: no end of a name in the last PATH_MAX bytes (a longer one
        // ended earlier is found when the message is whole).
        const qint64 names = bytes.size() - kHeaderBytes;
        if (names >= PATH_MAX && bytes.lastIndexOf('\0') < bytes.size() - PATH_MAX) {
            message.What = Message::State::Refused;
        }
        return message;
    }
    if (size > 0) {
        for (const QByteArray& name : bytes.mid(kHeaderBytes).split('\0')) {
            if (name.size() >= PATH_MAX) {
                message.What = Message::State::Refused;
                message.Names.clear();
                return message;
            }
            message.Names.push_back(name.toStdString());
        }
    }
    message.What = Message::State::Complete;
    return message;
}

void SingleInstance::Serve(int fd)
{
    auto* socket = new QLocalSocket(this);
    if (!socket->setSocketDescriptor(fd)) {
        ::close(fd);
        delete socket;
        return;
    }
    // What is read is taken at once; the socket holds no more than this.
    socket->setReadBufferSize(64 * 1024);
    ++connections_;
    connect(socket, &QObject::destroyed, this, [this] { --connections_; });
    const auto drop = [socket] {
        socket->abort();
        socket->deleteLater();
    };
    // A connection that sends nothing for a while holds a descriptor and a
    // place for nothing.
    auto* idle = new QTimer(socket);
    idle->setSingleShot(true);
    connect(idle, &QTimer::timeout, socket, drop);
    idle->start(kIdleTimeout);
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    auto received = std::make_shared<QByteArray>();
    connect(socket, &QLocalSocket::readyRead, this, [this, socket, idle, received, drop] {
        idle->start(kIdleTimeout);
        // Never more than the largest message and one byte, which tells one
        // too long.
        received->append(socket->read(kHeaderBytes + kMostMessageBytes + 1 - received->size()));
        Message message = ParseMessage(*received);
        if (message.What == Message::State::Refused) {
            drop();
            return;
        }
        if (message.What == Message::State::Incomplete) {
            return;
        }
        idle->stop();
        received->clear();
        socket->putChar(kTaken);
        socket->flush();
        socket->disconnectFromServer();
        emit NamesArrived(message.Names);
    });
}
