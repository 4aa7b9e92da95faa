// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <QObject>
#include <QString>

class QLocalSocket;
class QSocketNotifier;

// One Sortiva per user session. The first program holds a lock file and
// listens on a local socket beside it (in $XDG_RUNTIME_DIR, both named with
// the user's id, the socket for the user alone); a later start finds the
// lock taken, hands its names to the first over the socket and ends. The
// lock goes with the process that held it, so a socket left by a crash is
// stale as soon as its lock is free: the next start takes both over.
//
// On the socket the second program sends a QDataStream of a magic word, a
// version and the names as the file system's bytes (absolute paths); the
// first answers one byte once it has taken them.
//
// Neither end trusts what is not the user's: a runtime folder of another
// user (or open to others) is not used, each end checks that the other is
// a process of the same user (SO_PEERCRED) before names are sent or taken,
// and a lock that cannot be had never makes a start the one that keeps the
// list. The first program keeps listening whatever one connection does: a
// connection that sends nothing for kIdleTimeout is closed, at most
// kMostConnections are served at once, running out of descriptors only
// pauses the accepting, and a message larger than kMostMessageBytes or with
// a name longer than PATH_MAX is refused as soon as its length is known.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Role {
        // This is the program: it listens for later starts (Listening() says
        // whether it could).
        First,
        // The names went to the program that runs; this one ends.
        HandedOver,
        // A program runs (it holds the lock) but took no names within
        // kHandOverWait, or the lock could not be opened or taken, or the
        // socket is another user's; Problem() says so. This one must not
        // touch the list.
        Unreachable,
    };

    static constexpr std::chrono::milliseconds kIdleTimeout{2000};
    static constexpr int kMostConnections = 16;
    static constexpr qint64 kMostMessageBytes = qint64{4} << 20;

    // What the first program makes of the bytes a connection sent so far.
    struct Message {
        enum class State { Incomplete, Refused, Complete };
        State What = State::Incomplete;
        std::vector<std::string> Names;
    };
    static Message ParseMessage(const QByteArray& bytes);

    // How long a second start tries to reach the first (which may itself be
    // starting).
    static constexpr std::chrono::milliseconds kHandOverWait{5000};

    // folder holds the lock and the socket; see RuntimeFolder.
    explicit SingleInstance(QString folder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // $XDG_RUNTIME_DIR (the user's own folder for this session); where it is
    // unset, not absolute, not a folder, not owned by the user or open to
    // others (not mode 0700), fallback (a folder private to the user).
    static QString RuntimeFolder(const QString& fallback);

    // Becomes the first program, or hands names (the file system's bytes,
    // made absolute against the current folder) to the one that runs.
    Role Start(const std::vector<std::string>& names, std::chrono::milliseconds wait = kHandOverWait);

    bool Listening() const;
    QString ServerName() const;
    QString Problem() const { return problem_; }

signals:
    // A later start handed these names over (absolute paths as the file
    // system's bytes; none for a plain start).
    void NamesArrived(const std::vector<std::string>& names);

private:
    enum class Lock { Taken, HeldElsewhere, Failed };
    // Takes the lock without waiting.
    Lock TryLock();
    void Listen();
    void Accept();
    enum class HandOverResult { Taken, NoAnswer, Foreign };
    HandOverResult HandOver(const std::vector<std::string>& names, std::chrono::milliseconds wait);
    void Serve(int fd);

    QString folder_;
    int lockFd_ = -1;
    int listenFd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    int connections_ = 0;
    QString problem_;
};
