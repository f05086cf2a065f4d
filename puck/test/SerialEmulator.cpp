/*
 * Emulates a serial 3-D mouse on a pseudo-terminal: the constructor opens the pair and starts a
 * thread that polls the master end, splits incoming bytes into carriage-return-terminated
 * commands, records each one and, unless silent, writes back an answer. One mutex guards the
 * descriptors, the command list and the after-modes text, which the test thread and the reader
 * thread share; unplug closes both ends so the reader sees a hang-up.
 */
#include "SerialEmulator.hpp"

#include <pty.h>
#include <poll.h>
#include <stdexcept>
#include <unistd.h>

namespace pucktest {

// openpty writes the slave's path into name; the thread starts last, so run already sees master_
// set.
SerialEmulator::SerialEmulator(Behaviour behaviour) : behaviour_(behaviour) {
    char name[256] = {};
    if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0) throw std::runtime_error("openpty failed");
    path_ = name;
    thread_ = std::thread([this] { run(); });
}

// The thread is joined before unplug closes the descriptors, so it cannot be inside a read when
// the master goes away.
SerialEmulator::~SerialEmulator() {
    stop_ = true;
    thread_.join();
    unplug();
    if (slave_ >= 0) ::close(slave_);
}

void SerialEmulator::send(const std::string& bytes) {
    std::lock_guard lock(mutex_);
    if (master_ >= 0) (void)!::write(master_, bytes.data(), bytes.size());
}

std::vector<std::string> SerialEmulator::commands() {
    std::lock_guard lock(mutex_);
    return commands_;
}

void SerialEmulator::sendAfterModes(const std::string& bytes) {
    std::lock_guard lock(mutex_);
    afterModes_ = bytes;
}

void SerialEmulator::unplug() {
    std::lock_guard lock(mutex_);
    if (master_ >= 0) ::close(master_);
    master_ = -1;
    if (slave_ >= 0) ::close(slave_);  // the test's own slave end, so the reader sees the hang-up
    slave_ = -1;
}

void SerialEmulator::run() {
    std::string pending;
    while (!stop_) {
        int fd;
        {
            std::lock_guard lock(mutex_);
            fd = master_;
        }
        if (fd < 0) return;
        pollfd p{fd, POLLIN, 0};
        // Polls for at most 10 ms without holding the mutex, so send and commands are not blocked
        // during the wait.
        if (poll(&p, 1, 10) <= 0 || (p.revents & POLLIN) == 0) continue;
        char bytes[256];
        std::lock_guard lock(mutex_);
        // unplug may have closed the master between the poll and taking the lock, so it is checked
        // again.
        if (master_ < 0) return;
        const ssize_t n = ::read(master_, bytes, sizeof bytes);
        if (n <= 0) continue;
        pending.append(bytes, static_cast<std::size_t>(n));
        // A command can span several reads; pending keeps the tail until its carriage return
        // arrives.
        for (std::size_t end; (end = pending.find('\r')) != std::string::npos;) {
            const std::string command = pending.substr(0, end + 1);
            pending.erase(0, end + 1);
            commands_.push_back(command);
            if (behaviour_ == Behaviour::Silent) continue;
            std::string answer;
            // Only the identification and the mode command get special answers; "b9\r" is answered
            // with "b\r" followed by whatever sendAfterModes set.
            if (command == "vQ\r")
                answer = "vQ  MAGELLAN  Version 6.60\r";
            else if (command == "b9\r")
                answer = "b\r" + afterModes_;
            else
                answer = command;  // the device echoes each configuration command
            (void)!::write(master_, answer.data(), answer.size());
        }
    }
}

}  // namespace pucktest
