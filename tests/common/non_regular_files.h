// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

// Names in a folder that lead to no regular file, for the readers that must
// refuse them before reading: a link to /dev/zero (endless), a named pipe and
// a bound socket. The pipe is held open at both ends with kPipeBytes waiting
// in it, so a reader that opened it could read them at once, and a test can
// tell afterwards that nothing was taken (PipeStillHolds). Names end in
// extension, so that a reader that picks by extension takes them.
class NonRegularFiles {
public:
    static constexpr const char* kPipeBytes = "bytes left in the pipe";

    NonRegularFiles(const std::string& folder, const std::string& extension = "")
        : Device(folder + "/zero" + extension), Pipe(folder + "/pipe" + extension),
          Socket(folder + "/socket" + extension)
    {
        if (::symlink("/dev/zero", Device.c_str()) != 0 || ::mkfifo(Pipe.c_str(), 0600) != 0)
            throw std::runtime_error("cannot make " + Device + " or " + Pipe);
        pipeFd_ = ::open(Pipe.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (pipeFd_ < 0 || ::write(pipeFd_, kPipeBytes, std::strlen(kPipeBytes)) < 0)
            throw std::runtime_error("cannot fill " + Pipe);
        socketFd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (Socket.size() >= sizeof address.sun_path)
            throw std::runtime_error("socket path too long: " + Socket);
        std::memcpy(address.sun_path, Socket.c_str(), Socket.size() + 1);
        if (socketFd_ < 0 || ::bind(socketFd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
            throw std::runtime_error("cannot bind " + Socket);
    }
    ~NonRegularFiles()
    {
        ::close(pipeFd_);
        ::close(socketFd_);
    }
    NonRegularFiles(const NonRegularFiles&) = delete;
    NonRegularFiles& operator=(const NonRegularFiles&) = delete;

    // Whether the bytes put in the pipe are all still there (read here, so
    // ask once).
    bool PipeStillHolds() const
    {
        char buffer[64] = {};
        const ssize_t got = ::read(pipeFd_, buffer, sizeof buffer);
        return got == static_cast<ssize_t>(std::strlen(kPipeBytes)) && std::string(buffer) == kPipeBytes;
    }

    // The three names with the reason each is refused for.
    struct Case {
        std::string Path;
        std::string Reason;
    };
    std::vector<Case> Cases() const
    {
        return {{Device, "It is a device, not a regular file"},
                {Pipe, "It is a named pipe, not a regular file"},
                {Socket, "It is a socket, not a regular file"}};
    }

    const std::string Device, Pipe, Socket;

private:
    int pipeFd_ = -1;
    int socketFd_ = -1;
};
