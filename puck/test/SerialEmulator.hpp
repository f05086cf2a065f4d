// A serial 3-D mouse on the master side of a pseudo-terminal: it answers the identification,
// echoes the configuration commands and sends the lines a test gives it.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace pucktest {

class SerialEmulator {
public:
    enum class Behaviour { Answering, Silent };
    explicit SerialEmulator(Behaviour behaviour = Behaviour::Answering);
    ~SerialEmulator();
    SerialEmulator(const SerialEmulator&) = delete;
    SerialEmulator& operator=(const SerialEmulator&) = delete;

    const std::string& devicePath() const noexcept { return path_; }
    // Sends raw bytes to the reader.
    void send(const std::string& bytes);
    // The commands received so far, carriage returns included.
    std::vector<std::string> commands();
    // Lines the device sends right after its answer to the mode command.
    void sendAfterModes(const std::string& bytes);
    // Closes the master side: the device is unplugged.
    void unplug();

private:
    void run();
    int master_ = -1;
    int slave_ = -1;
    std::string path_;
    Behaviour behaviour_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<std::string> commands_;
    std::string afterModes_;
    std::thread thread_;
};

}  // namespace pucktest
