// hidraw: every /dev/hidraw<N>, in the order of N.
#include "HidBackend.hpp"

#include "ResultCodes.hpp"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fcntl.h>
#include <linux/hidraw.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace puck {

namespace {

class HidrawEndpoint final : public HidEndpoint {
public:
    explicit HidrawEndpoint(int fd) : fd_(fd) {}
    // Closes the descriptor it was given; copying is deleted so one descriptor is closed only
    // once.
    ~HidrawEndpoint() override { ::close(fd_); }
    HidrawEndpoint(const HidrawEndpoint&) = delete;
    HidrawEndpoint& operator=(const HidrawEndpoint&) = delete;

    std::string productString() override {
        hidraw_devinfo info{};
        // If either query fails the string is empty, which names no known model.
        if (ioctl(fd_, HIDIOCGRAWINFO, &info) < 0) return {};
        char name[256] = {};
        // Asks for one byte less than the buffer, so the final zero survives and the name stays
        // terminated.
        if (ioctl(fd_, HIDIOCGRAWNAME(sizeof name - 1), name) < 0) return {};
        return name;
    }

    std::vector<uint8_t> reportDescriptor() override {
        int size = 0;
        // Rejects sizes beyond HID_MAX_DESCRIPTOR_SIZE, the capacity of hidraw_report_descriptor's
        // value array that receives the copy.
        if (ioctl(fd_, HIDIOCGRDESCSIZE, &size) < 0 || size <= 0 || size > HID_MAX_DESCRIPTOR_SIZE) return {};
        hidraw_report_descriptor d{};
        d.size = static_cast<__u32>(size);
        if (ioctl(fd_, HIDIOCGRDESC, &d) < 0) return {};
        return {d.value, d.value + size};
    }

    int readReport(std::span<uint8_t> buffer, long& got) override {
        const ssize_t n = ::read(fd_, buffer.data(), buffer.size());
        if (n >= 0) {
            got = n;
            return kOk;
        }
        got = -1;
        // On the non-blocking descriptor EAGAIN means no report is waiting; an interrupted read is
        // treated the same, with got at -1.
        if (errno == EAGAIN || errno == EINTR) return kOk;
        return codeFromErrno(errno);
    }

    int writeReport(std::span<const uint8_t> report) override {
        const ssize_t n = ::write(fd_, report.data(), report.size());
        // A partial write counts as a failure and is reported with the EIO code.
        return n == static_cast<ssize_t>(report.size()) ? kOk : codeFromErrno(n < 0 ? errno : EIO);
    }

private:
    int fd_;
};

class HidrawBackend final : public HidBackend {
public:
    HidrawBackend() {
        std::error_code ec;
        std::vector<std::pair<long, std::string>> found;
        // The error_code form gives an empty listing instead of throwing when /dev cannot be read,
        // so no devices are found.
        for (const auto& entry : std::filesystem::directory_iterator("/dev", ec)) {
            const std::string name = entry.path().filename().string();
            // Takes only "hidraw" followed by one or more digits; the bare name is skipped.
            if (name.rfind("hidraw", 0) != 0 || name.size() == 6) continue;
            if (!std::all_of(name.begin() + 6, name.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
            found.emplace_back(std::stol(name.substr(6)), entry.path().string());
        }
        // Sorted by number, so hidraw10 comes after hidraw2, where string order would put it
        // first.
        std::sort(found.begin(), found.end());
        for (auto& f : found) paths_.push_back(std::move(f.second));
    }
    std::size_t deviceCount() override { return paths_.size(); }
    std::unique_ptr<HidEndpoint> open(std::size_t i) override {
        if (i >= paths_.size()) return nullptr;
        // O_NONBLOCK makes a read return at once when no report is waiting.
        const int fd = ::open(paths_[i].c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return nullptr;
        return std::make_unique<HidrawEndpoint>(fd);
    }

private:
    std::vector<std::string> paths_;
};

}  // namespace

std::unique_ptr<HidBackend> makeHidrawBackend() { return std::make_unique<HidrawBackend>(); }

}  // namespace puck
