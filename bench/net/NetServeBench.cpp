// The network servers on loopback: HTTP GETs of a small world, one connection each, against the
// server waiting in the GLib main context (as at the host's prompt) and against two static servers
// that Debian ships, serving the same file; and the VR protocol's field change to acknowledgement.
#include "net/VrHttpServer.h"
#include "net/VrpServer.h"
#include "state/ModuleState.h"
#include "vrml/StreamReader.h"
#include "vrml/StreamWriter.h"
#include "vrml/VrmlScene.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <glib.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

std::string smallWorld() {
    const char* dir = std::getenv("LUMORA_SOURCE_DIR");
    return std::string(dir != nullptr ? dir : LUMORA_SOURCE_DIR_DEFAULT) + "/net/test/fixtures/world/small.wrl";
}

sockaddr_in loopback(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// One GET on a fresh connection, read until the server closes it. True for a 200 answer.
bool getOnce(std::uint16_t port, const std::string& request) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = loopback(port);
    bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
              ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size());
    std::string got;
    char buffer[8192];
    while (ok) {
        pollfd entry{fd, POLLIN, 0};
        if (::poll(&entry, 1, 2000) != 1) {
            ok = false;  // a stalled server counts as an error, not as a hung benchmark
            break;
        }
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        got.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    // Python's server answers as HTTP/1.0.
    return ok && got.compare(0, 7, "HTTP/1.") == 0 && got.compare(8, 4, " 200") == 0;
}

// One request per connection, as the module serves them; asked for, so that servers that keep
// connections open close this one too.
std::string requestFor(const std::string& path) {
    return "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
}

// Timed GETs: the benchmark's own figure, and the median, 99th percentile and errors as counters.
void runGets(benchmark::State& state, std::uint16_t port, const std::string& path) {
    const std::string request = requestFor(path);
    std::vector<double> micros;
    micros.reserve(static_cast<std::size_t>(state.max_iterations));
    long errors = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        if (!getOnce(port, request)) ++errors;
        micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    std::sort(micros.begin(), micros.end());
    if (!micros.empty()) {
        state.counters["median_us"] = micros[micros.size() / 2];
        state.counters["p99_us"] = micros[micros.size() * 99 / 100];
    }
    state.counters["errors"] = static_cast<double>(errors);
    state.counters["requests_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

std::uint16_t freePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = loopback(0);
    ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

bool answers(std::uint16_t port, const std::string& path) {
    for (int i = 0; i < 200; ++i) {
        if (getOnce(port, requestFor(path))) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return false;
}

// A static server in a child process of its own, stopped by its id when the benchmark ends.
class ChildServer {
public:
    explicit ChildServer(std::vector<std::string> arguments) {
        std::vector<char*> argv;
        for (std::string& a : arguments) argv.push_back(a.data());
        argv.push_back(nullptr);
        // Its request log would drown the figures.
        posix_spawn_file_actions_t quiet;
        posix_spawn_file_actions_init(&quiet);
        posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
        if (posix_spawnp(&pid_, argv[0], &quiet, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&quiet);
    }
    ~ChildServer() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    bool started() const { return pid_ > 0; }

private:
    pid_t pid_ = -1;
};

// A folder every user can read (nginx's workers drop to an unprivileged user) with world.wrl in it.
class ServedFolder {
public:
    ServedFolder() : path_(fs::temp_directory_path() / ("lumora-net-bench-" + std::to_string(getpid()))) {
        fs::create_directories(path_);
        fs::copy_file(smallWorld(), path_ / "world.wrl", fs::copy_options::overwrite_existing);
        fs::permissions(path_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                   fs::perms::others_read | fs::perms::others_exec);
    }
    ~ServedFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

void HttpGet_lumora(benchmark::State& state) {
    tarnview::ModuleState module;
    auto world = std::make_unique<tarnview::World>(smallWorld());
    world->scene().open();
    const auto identifier = module.worlds.add(std::move(world));
    auto server = std::make_unique<tarnview::VrHttpServer>(0, module);
    // The host at its prompt: asleep in the main context until a watch wakes it.
    std::atomic<bool> stop{false};
    std::thread host([&] {
        while (!stop.load()) g_main_context_iteration(nullptr, TRUE);
    });
    runGets(state, server->port(), "/worlds/" + std::to_string(identifier) + "/world.wrl");
    stop = true;
    g_main_context_wakeup(nullptr);
    host.join();
}
BENCHMARK(HttpGet_lumora)->Iterations(10000)->UseRealTime();

void HttpGet_python_http_server(benchmark::State& state) {
    ServedFolder folder;
    const std::uint16_t port = freePort();
    ChildServer server({"python3", "-m", "http.server", "--bind", "127.0.0.1", "--directory", folder.path().string(),
                        std::to_string(port)});
    if (!server.started() || !answers(port, "/world.wrl")) {
        state.SkipWithError("python3 -m http.server did not start");
        return;
    }
    runGets(state, port, "/world.wrl");
}
BENCHMARK(HttpGet_python_http_server)->Iterations(2000)->UseRealTime();

void HttpGet_nginx(benchmark::State& state) {
    if (!fs::exists("/usr/sbin/nginx")) {
        state.SkipWithError("nginx is not installed (tools/setup.sh installs nginx-light)");
        return;
    }
    ServedFolder folder;
    const std::uint16_t port = freePort();
    const fs::path config = folder.path() / "nginx.conf";
    {
        // One worker, as the module serves from one thread; no logging, as the module logs nothing.
        std::ofstream out(config);
        out << "worker_processes 1;\ndaemon off;\npid " << (folder.path() / "nginx.pid").string() << ";\n"
            << "error_log " << (folder.path() / "error.log").string() << ";\n"
            << "events { worker_connections 1024; }\n"
            << "http { access_log off; default_type model/vrml;\n"
            << "  server { listen 127.0.0.1:" << port << "; root " << folder.path().string() << "; } }\n";
    }
    ChildServer server({"/usr/sbin/nginx", "-p", folder.path().string(), "-e", (folder.path() / "error.log").string(),
                        "-c", config.string()});
    if (!server.started() || !answers(port, "/world.wrl")) {
        state.SkipWithError("nginx did not start");
        return;
    }
    runGets(state, port, "/world.wrl");
}
BENCHMARK(HttpGet_nginx)->Iterations(10000)->UseRealTime();

// A client that acknowledges every numbered message at once, in a thread of its own.
class AcknowledgingClient {
public:
    AcknowledgingClient(std::uint16_t serverPort, const std::string& worldText) : server_(loopback(serverPort)) {
        fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        const sockaddr_in any = loopback(0);
        ::bind(fd_, reinterpret_cast<const sockaddr*>(&any), sizeof any);
        StreamWriter hello;
        hello.WriteInt32(0);
        hello.WriteByte(tarnview::vrp::MsgHello);
        hello.WriteInt32(tarnview::vrp::clientWord);
        hello.WriteString(worldText.c_str());
        send(hello);
        thread_ = std::thread([this] { run(); });
    }
    ~AcknowledgingClient() {
        stop_ = true;
        thread_.join();
        ::close(fd_);
    }

private:
    void send(const StreamWriter& message) {
        ::sendto(fd_, message.data().data(), message.data().size(), 0, reinterpret_cast<const sockaddr*>(&server_),
                 sizeof server_);
    }
    void run() {
        std::vector<std::uint8_t> buffer(65536);
        while (!stop_) {
            pollfd entry{fd_, POLLIN, 0};
            if (::poll(&entry, 1, 50) != 1) continue;
            const ssize_t n = ::recv(fd_, buffer.data(), buffer.size(), 0);
            if (n < 5) continue;
            const std::vector<std::uint8_t> message(buffer.begin(), buffer.begin() + n);
            StreamReader in(message);
            StreamWriter ack;
            ack.WriteInt32(0);
            ack.WriteByte(tarnview::vrp::MsgAck);
            ack.WriteInt32(in.ReadInt32());
            send(ack);
        }
    }

    sockaddr_in server_;
    int fd_ = -1;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Each notification first waits for the acknowledgement of the one before (stop and wait), so one
// iteration is one field change out and its acknowledgement back.
void VrpRoundTrip(benchmark::State& state) {
    tarnview::ModuleState module;
    auto world = std::make_unique<tarnview::World>(smallWorld());
    world->scene().open();
    const auto identifier = module.worlds.add(std::move(world));
    tarnview::VrpServer server(0, module, std::chrono::milliseconds(100));
    AcknowledgingClient client(server.port(), std::to_string(identifier));
    tarnview::World& served = *module.worlds.find(identifier);
    for (int i = 0; i < 200 && server.remoteCount(served) == 0; ++i) {
        server.poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (server.remoteCount(served) == 0) {
        state.SkipWithError("the client did not register");
        return;
    }
    std::vector<double> micros;
    micros.reserve(static_cast<std::size_t>(state.max_iterations));
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        server.notifyFieldChanged(served, "Mover", "translation");
        micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["max_us"] = micros.back();
    // A client dropped for silence would make the figures meaningless.
    state.counters["clients"] = server.remoteCount(served);
}
BENCHMARK(VrpRoundTrip)->Iterations(5000)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
