// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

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
        // kHandOverWait; Problem() says so. This one must not touch the list.
        Unreachable,
    };

    // How long a second start tries to reach the first (which may itself be
    // starting).
    static constexpr std::chrono::milliseconds kHandOverWait{5000};

    // folder holds the lock and the socket; see RuntimeFolder.
    explicit SingleInstance(QString folder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // $XDG_RUNTIME_DIR (the user's own folder for this session); where it is
    // unset or not absolute, fallback (a folder private to the user).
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
    // Takes the lock without waiting; false when another process holds it.
    bool TryLock();
    void Listen();
    bool HandOver(const std::vector<std::string>& names, std::chrono::milliseconds wait);
    void Serve(QLocalSocket* socket);

    QString folder_;
    int lockFd_ = -1;
    QLocalServer* server_ = nullptr;
    QString problem_;
};
