/*
 * Opens a serial 3-D mouse and turns its line protocol into axis records. open resolves the COM
 * port to a path, opens it non-blocking and exclusive, and sets 9600 baud 8N2. It then sends
 * "vQ\r" until a reply names the device, followed by five configuration commands that must each be
 * echoed. read and setModes pull waiting bytes through fill into the LineBuffer and take complete
 * lines from it. fill closes the descriptor on hang-up, error or end of file, and every later call
 * reports kNotOpen.
 */
#include "SerialDevice.hpp"

#include "ResultCodes.hpp"
#include "SerialDecode.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace puck {

namespace {

using Clock = std::chrono::steady_clock;

// 9600 baud, 8 data bits, no parity, 2 stop bits, raw, no flow control, DTR and RTS on; reads
// return at once with what is waiting.
int configureLine(int fd) {
    // tcgetattr fills t first, so settings not touched below keep their current values.
    termios t{};
    if (tcgetattr(fd, &t) != 0) return codeFromErrno(errno);
    cfmakeraw(&t);
    cfsetispeed(&t, B9600);
    cfsetospeed(&t, B9600);
    // CSIZE is cleared before CS8 is set. CSTOPB gives the two stop bits and CLOCAL ignores modem
    // status. Clearing CRTSCTS and the IX flags turns off hardware and software flow control.
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CRTSCTS);
    t.c_cflag |= CS8 | CSTOPB | CLOCAL | CREAD;
    t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    // A read returns at once, with zero bytes when nothing waits.
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    if (tcsetattr(fd, TCSANOW, &t) != 0) return codeFromErrno(errno);
    int lines = TIOCM_DTR | TIOCM_RTS;
    (void)ioctl(fd, TIOCMBIS, &lines);  // pseudo-terminals and some adapters have no modem lines
    return kOk;
}

bool endsWith(const std::string& text, const char* suffix) {
    const std::size_t n = std::strlen(suffix);
    return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
}

}  // namespace

// Only ports 1 to 4 have a path, and a set, non-empty variable wins. Example: port 2 without
// LUMORA_COM2 gives /dev/ttyS1.
std::string serialDevicePath(int port) {
    if (port < 1 || port > 4) return {};
    const std::string variable = "LUMORA_COM" + std::to_string(port);
    if (const char* configured = std::getenv(variable.c_str()); configured != nullptr && *configured != '\0')
        return configured;
    return "/dev/ttyS" + std::to_string(port - 1);
}

std::unique_ptr<SerialDevice> SerialDevice::open(int port, int& code, const SerialTiming& timing) {
    const std::string path = serialDevicePath(port);
    if (path.empty()) {
        code = kFileNotFound;
        return nullptr;
    }
    // O_NONBLOCK keeps read and write from waiting; O_NOCTTY keeps the tty from becoming the
    // controlling terminal.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        code = codeFromErrno(errno);
        return nullptr;
    }
    // Once the device owns the descriptor, every later failure return closes it through the
    // destructor.
    std::unique_ptr<SerialDevice> device(new SerialDevice(fd, timing));
    // Exclusive mode makes later opens of the tty fail. ENOTTY, from a device file that is no
    // terminal, is not an error.
    if (ioctl(fd, TIOCEXCL) != 0 && errno != ENOTTY) {
        code = codeFromErrno(errno);
        return nullptr;
    }
    if ((code = configureLine(fd)) != kOk) return nullptr;
    // No identifying reply within all tries gives kNoDevice (20).
    if (!device->identify()) {
        code = kNoDevice;
        return nullptr;
    }
    // The first command that fails or is not echoed ends open with its code, and the remaining
    // commands are not sent.
    for (const char* command : {"z\r", "m3\r", "nM\r", "qBB\r", "p?B\r"}) {
        if ((code = device->sendAndAwait(command, command)) != kOk) return nullptr;
    }
    code = kOk;
    return device;
}

SerialDevice::~SerialDevice() { closePort(); }

// Setting fd_ to -1 makes isOpen false and every later fill or send fail; a second call does
// nothing.
void SerialDevice::closePort() noexcept {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

// Polls with a zero timeout, so it never waits. An interrupted poll still counts as the device
// being present.
bool SerialDevice::fill() {
    if (fd_ < 0) return false;
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, 0) < 0) return errno == EINTR;
    // With no readable data, hang-up, error or an invalid descriptor close the port; otherwise
    // nothing is added.
    if ((p.revents & POLLIN) == 0) {
        if ((p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
            closePort();
            return false;
        }
        return true;
    }
    buffer_.dropIfStuck();
    char bytes[LineBuffer::kSize];
    // At most room() bytes are read, and room() must not exceed LineBuffer::kSize, the size of
    // bytes.
    const ssize_t n = ::read(fd_, bytes, buffer_.room());
    if (n > 0) {
        buffer_.append({bytes, static_cast<std::size_t>(n)});
        return true;
    }
    // EAGAIN or EINTR means no bytes this time; a return of 0 counts as end of file.
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return true;
    closePort();  // end of file or an I/O error: the device went away
    return false;
}

// Loops over partial writes, waiting up to 10 ms for room while the port is busy. The echo wait
// bounds the whole command and then gives kTimeout.
int SerialDevice::send(const char* command) {
    if (fd_ < 0) return kNotOpen;
    const std::size_t length = std::strlen(command);
    std::size_t done = 0;
    const auto deadline = Clock::now() + timing_.echoWait;
    while (done < length) {
        const ssize_t n = ::write(fd_, command + done, length - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
            return codeFromErrno(errno);
        } else if (Clock::now() > deadline) {
            return kTimeout;
        } else {
            pollfd p{fd_, POLLOUT, 0};
            (void)poll(&p, 1, 10);
        }
    }
    return kOk;
}

// Lines that do not match are consumed and lost. A line also matches when echo follows a newline
// inside it. The wait is polled in slices of at most 50 ms.
int SerialDevice::sendAndAwait(const char* command, const std::string& echo) {
    if (const int code = send(command); code != kOk) return code;
    const auto deadline = Clock::now() + timing_.echoWait;
    for (;;) {
        if (!fill()) return kNotOpen;
        while (auto line = buffer_.takeLine())
            if (*line == echo || endsWith(*line, ("\n" + echo).c_str())) return kOk;
        // The cast truncates, so less than a millisecond left counts as the deadline reached.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return kTimeout;
        pollfd p{fd_, POLLIN, 0};
        (void)poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 50)));
    }
}

// Sends "vQ\r" up to identifyTries times, waiting identifyWait after each, so at most 5 × 500 ms
// with the defaults. A failed send or a vanished device ends the search at once.
bool SerialDevice::identify() {
    for (int attempt = 0; attempt < timing_.identifyTries; ++attempt) {
        if (send("vQ\r") != kOk) return false;
        const auto deadline = Clock::now() + timing_.identifyWait;
        for (;;) {
            if (!fill()) return false;
            while (auto line = buffer_.takeLine())
                if (line->find("MAGELLAN") != std::string::npos || line->find("SPACE CONTROL") != std::string::npos)
                    return true;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0) break;
            pollfd p{fd_, POLLIN, 0};
            (void)poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 50)));
        }
    }
    return false;
}

// Decodes every complete line in order, so later lines overwrite earlier values. A partial line
// stays buffered; with nothing waiting the record is unchanged.
int SerialDevice::read(AxisRecord& record) {
    if (!fill()) return kNotOpen;
    while (auto line = buffer_.takeLine()) decodeSerialLine(*line, record);
    return kOk;
}

// The flags are ignored: "b9\r" is sent every time and the line "b\r" awaited.
int SerialDevice::setModes(bool, bool, bool) { return sendAndAwait("b9\r", "b\r"); }

}  // namespace puck
